/*
 * Builds sound clips from files or ready samples. Load checks the file, opens a decoder and either
 * probes the start of a clip to be streamed or decodes the whole of it into memory as stereo
 * floats. LoadFromFolder puts a path check in front of Load, and FromSamples needs no file.
 * Failures while loading go through one helper that logs, fills the caller's error text and
 * returns null.
 */
#include "engine/audio/AudioClip.h"

#include "engine/audio/AudioDecoder.h"
#include "engine/audio/AudioFormat.h"
#include "engine/kernel/Log.h"

#include <cmath>
#include <system_error>

namespace Engine {

namespace {
std::shared_ptr<AudioClip> Failed(const std::string& name, const std::string& reason, std::string* error) {
  Log::Error("Audio clip '{}': {}", name, reason);
  if (error) *error = reason;
  return nullptr;
}

// The normalised file below `folder`, or empty when the name leaves it.
std::filesystem::path InsideFolder(const std::filesystem::path& folder, std::string_view relative) {
  const std::filesystem::path rel = std::filesystem::path(relative).lexically_normal();
  // Joining an absolute path to the root would replace the root altogether, so such names are
  // refused before the join.
  if (relative.empty() || rel.is_absolute() || rel.has_root_name()) return {};
  // Normalising first means "a/../b.ogg" passes as "b.ogg", while "a/../../b.ogg" becomes
  // "../b.ogg" and is refused.
  if (!rel.empty() && *rel.begin() == "..") return {};
  std::error_code ec;
  const auto root = std::filesystem::weakly_canonical(folder, ec);
  if (ec) return {};
  // The weak form accepts a path whose last parts do not exist, so a missing file gets through
  // here and is reported by Load.
  const auto full = std::filesystem::weakly_canonical(root / rel, ec);
  if (ec) return {};
  // Symbolic links inside the folder must not lead out of it either.
  const auto inside = full.lexically_relative(root);
  if (inside.empty() || *inside.begin() == "..") return {};
  return full;
}
}  // namespace

double AudioClip::Length() const { return AudioFormat::FramesToSeconds(_frames); }

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name,
                                           const AudioClipOptions& options, std::string* error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return Failed(name, "no such file: " + file.string(), error);
  if (options.Mode == AudioClipLoadMode::Stream && options.OpenWhenPlayed) {
    // The constructor is private, which rules out std::make_shared; hence the plain new here and
    // below.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->_name = std::move(name);
    clip->_file = file;
    clip->_streamed = true;
    return clip;
  }
  std::string reason;
  auto decoder = AudioDecoder::Open(file, reason);
  if (!decoder) return Failed(name, reason + " (" + file.string() + ")", error);

  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->_name = std::move(name);
  clip->_file = file;
  clip->_channels = decoder->SourceChannels();
  clip->_frequency = decoder->SourceSampleRate();
  const double duration = decoder->DurationSeconds();
  // A negative duration means the length is unknown. With the default limit, Auto decodes a clip
  // of exactly 10 seconds whole and streams one of 10.5.
  clip->_streamed = options.Mode == AudioClipLoadMode::Stream ||
                    (options.Mode == AudioClipLoadMode::Auto && (duration < 0 || duration > options.StreamLongerThanSeconds));
  if (clip->_streamed) {
    // Check the first samples decode, so a broken file fails here and not while playing.
    float probe[2 * 256];
    const std::int64_t n = decoder->Read(probe, 256);
    if (n < 0) return Failed(clip->_name, decoder->Error() + " (" + file.string() + ")", error);
    if (n == 0) return Failed(clip->_name, "no audio samples (" + file.string() + ")", error);
    clip->_frames = AudioFormat::SecondsToFrames(duration);
    return clip;
  }

  constexpr std::int64_t chunk = 4096;
  std::vector<float>& samples = clip->_samples;
  // The spare chunk is there because the loop grows the buffer before it reads. A clip of 8192
  // frames fills two chunks and needs room for a third, which reads nothing and ends the loop.
  if (duration > 0) samples.reserve(static_cast<std::size_t>(AudioFormat::SecondsToFrames(duration) + chunk) * 2);
  while (true) {
    const std::size_t base = samples.size();
    samples.resize(base + chunk * 2);
    const std::int64_t n = decoder->Read(samples.data() + base, chunk);
    // This must come before the resize below, where a negative count cast to an unsigned size
    // would become enormous.
    if (n < 0) return Failed(clip->_name, decoder->Error() + " (" + file.string() + ")", error);
    // Cuts off the part the read did not fill, so no padding silence stays at the clip's end.
    samples.resize(base + static_cast<std::size_t>(n) * 2);
    if (n < chunk) break;
  }
  if (samples.empty()) return Failed(clip->_name, "no audio samples (" + file.string() + ")", error);
  samples.shrink_to_fit();
  clip->_frames = static_cast<std::int64_t>(samples.size() / 2);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadFromFolder(const std::filesystem::path& folder, std::string_view relative,
                                                     const AudioClipOptions& options, std::string* error) {
  const auto file = InsideFolder(folder, relative);
  if (file.empty()) return Failed(std::string(relative), "the name leaves its folder or is empty", error);
  // The clip is named after the file alone: "music/theme.ogg" gives "theme".
  return Load(file, std::filesystem::path(relative).stem().string(), options, error);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> interleavedStereo) {
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->_name = std::move(name);
  // A frame is a left and right pair, so an odd last sample is dropped: five floats become four,
  // or two frames.
  if (interleavedStereo.size() % 2) interleavedStereo.pop_back();
  clip->_samples = std::move(interleavedStereo);
  clip->_frames = static_cast<std::int64_t>(clip->_samples.size() / 2);
  clip->_frequency = AudioFormat::SampleRate;
  return clip;
}

}  // namespace Engine
