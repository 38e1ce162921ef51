#pragma once
// Timeline files: one JSON file per story clip, named after it, under assets/timelines/.
//   {"name": "...", "frameRate": 60, "tracks": [{"name": "...", "kind": "Audio", "muted": false,
//     "clips": [{"start": 0, "duration": 1.5, "clipIn": 0, "timeScale": 1, "easeIn": 0,
//                "easeOut": 0, "displayName": "...", "asset": {...the kind's clip data...}}]}]}
// Missing fields take their defaults; an unknown field, a wrong type, a negative duration or an
// unknown track kind refuse the whole file. Times are written with enough digits to read back
// as the same doubles.
#include "engine/timeline/TimelineAsset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class TrackTypeRegistry;

// Throws TimelineFormatError. `fallbackName` names a timeline whose text has no "name".
std::shared_ptr<TimelineAsset> ParseTimeline(std::string_view text, const std::string& fallbackName,
                                             const TrackTypeRegistry& registry);
nlohmann::json TimelineToJson(const TimelineAsset& asset);

// Null when the file is missing, does not parse, or is refused; the error (logged, and given
// in `error`) names the file. The timeline's "name" must match the file's name.
std::shared_ptr<TimelineAsset> LoadTimelineFile(const std::filesystem::path& file, std::string* error = nullptr,
                                                const TrackTypeRegistry* registry = nullptr);
// The folder's "timelines/<name>.json" (the assets folder when none is given); a name that is
// not a plain file name is refused.
std::shared_ptr<TimelineAsset> LoadTimelineFromAssets(std::string_view name, std::string* error = nullptr,
                                                      const std::filesystem::path& assetsFolder = {});
// Replaces the file atomically; false with the error (logged) naming the file.
bool SaveTimelineFile(const TimelineAsset& asset, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace Engine
