#pragma once
// Stateless file, zip, scene-object and number helpers of the game.
//  - Text is UTF-8: reads drop a byte-order mark, writes never add one.
//  - WriteText and WriteVideo return at once; the shared ordered writer replaces the file
//    atomically (a failure is logged with the path and leaves the old file).
//  - UnzipFile keeps every entry inside its target folder and writes regular files only.
#include "engine/kernel/Math.h"
#include "engine/kernel/Ref.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Engine {
class AudioClip;
class GameObject;
class RectTransform;
struct BaseEventData;
struct PixelImage;
enum class EventTriggerType;
}

namespace Qor {

class QorUtils {
 public:
  // ---- files and text
  // The whole file as text; "" with a logged error when it cannot be read.
  static std::string GetTextFromFile(const std::filesystem::path& path);
  static void WriteText(const std::filesystem::path& path, std::string text);
  static void WriteVideo(const std::filesystem::path& path, std::string bytes);
  static void TrySetDirectory(const std::filesystem::path& path);
  static bool GetFileExist(const std::filesystem::path& path);
  // Files ending in ".txt" directly in the folder, as paths under it.
  static std::vector<std::filesystem::path> GetTextFilesInDirectory(const std::filesystem::path& path);
  // Names without their last extension of the ".mp4" files in the folder and below (folder
  // symlinks are not followed), each name once, in listing order.
  static std::vector<std::string> AddFilesToListFormDirectory(const std::filesystem::path& folder);
  // Gives nothing for every path.
  static std::optional<std::filesystem::directory_entry> GetFileInfo(const std::filesystem::path& path);

  using UnzipProgress = std::function<void(int handled, int total)>;
  // Extracts the archive into target. Entries whose names leave the target are skipped with
  // a warning; each file is written under a temporary name and renamed once complete, so a
  // failed entry leaves nothing behind. False (logged) on any error; files done so far stay.
  static bool UnzipFile(const std::filesystem::path& zipPath, const std::filesystem::path& target, bool overwrite,
                        const UnzipProgress& progress = nullptr);

  // Logs every ` "key" ... number ` pair found in text.
  static void ParseConditions(std::string_view text);

  // ---- scene objects
  // Destroys every child of transform at the end of the frame.
  static void ClearScrollviewContent(Engine::GameObject& transform);
  // The named layer on object and on every active object below it.
  static void SetChildsLayer(Engine::GameObject& object, std::string_view layerName);
  static void SetChildsLayer(const std::vector<Engine::Ref<Engine::GameObject>>& objects, std::string_view layerName);
  // tag on every active object of each hierarchy, the object itself included.
  static void SetAllTag(const std::vector<Engine::Ref<Engine::GameObject>>& objects, std::string_view tag);
  static Engine::Vector3 Get1PersonDirection(const Engine::GameObject& transform, Engine::Vector3 input);
  static Engine::Vector3 Get3PersonDirection(const Engine::GameObject& camera, Engine::Vector3 input);
  // UI members, in halfday_core_qor_ui.
  // Logs the steps and gives (0.9 × size-delta width − x, 0).
  static Engine::Vector2 GetPositonFormRectTransform(const Engine::RectTransform& rect, Engine::Vector2 position);
  // Adds callback for the event type to the object's event trigger (added when missing).
  static void AddEventTrigger(Engine::GameObject& object, Engine::EventTriggerType type,
                              std::function<void(Engine::BaseEventData&)> callback);
  // The clip's loudness as columns in colour on opaque black, mirrored about the middle row,
  // one column per pack of samples; saturation is not used. An empty image for a size of 0.
  static Engine::PixelImage PaintWaveformSpectrum(const Engine::AudioClip& clip, float saturation, int width,
                                                  int height, Engine::Color color);

  // ---- numbers, time and conversion
  static double RoundDown(double value, double places);
  static double RoundUp(double value, double places);
  static std::chrono::system_clock::duration GetTimeLeft(std::chrono::system_clock::time_point end);
  static std::chrono::system_clock::duration GetTimeFromStart(std::chrono::system_clock::time_point start);
  // Seconds (unsigned 32-bit, as text) after 1 January of year 1, as a local long date such as
  // "Monday, January 1, 0001"; "" for text that is not such a number.
  static std::string ConvertToDatetime(std::string_view seconds);

  // A new map with the source's size as its bucket count and the source's hash and equality,
  // holding a Clone() of every value.
  template <typename Map>
  static Map CloneDictionaryCloningValues(const Map& source) {
    Map copy(source.size(), source.hash_function(), source.key_eq());
    for (const auto& [key, value] : source) copy.emplace(key, value.Clone());
    return copy;
  }
};

}  // namespace Qor
