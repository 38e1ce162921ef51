/*
 * Sums the voices of the registered sources into stereo blocks and keeps the group levels that
 * scale them. The main thread changes groups, parameters and the source list under one lock; Mix
 * takes the same lock for its whole call and works block by block. For each source that is not
 * paused, the gain is its volume times every group level up to the master. Voices that run out are
 * only marked finished here; they stay in their source's lists, so mixing never destroys one.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/audio/AudioFormat.h"
#include "engine/audio/VolumeLaw.h"
#include "engine/kernel/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {
// When the front mixer is destroyed, the next oldest becomes current.
std::vector<AudioMixer*> g_live;  // in creation order; the first is the current one
constexpr std::int64_t MixBlockFrames = AudioStream::BlockFrames;
constexpr float MaxDecibels = 20.0f;
}  // namespace

AudioMixer::AudioMixer() {
  _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, "Master", nullptr)));
  ExposeVolume(std::string(MasterVolume), Master());
  // Room up front keeps Register from reallocating under the lock until there are more than 256
  // sources.
  _sources.reserve(256);
  _scratch.resize(MixBlockFrames * 2);
  g_live.push_back(this);
}

AudioMixer::~AudioMixer() {
  // Walks a copy, because an output may call DetachOutput while it detaches. This comes before the
  // lock is taken: an output thread still inside Mix needs that lock to finish.
  for (AudioOutput* output : std::vector<AudioOutput*>(_outputs)) output->DetachFromMixer();
  auto lock = Lock();
  // Sources can outlive the mixer. Clearing both pointers makes them act as unattached instead of
  // reaching into freed groups.
  for (AudioDetail::SourceVoices* voices : _sources) {
    voices->Mixer = nullptr;
    voices->Group = nullptr;
  }
  std::erase(g_live, this);
}

std::unique_ptr<AudioMixer> AudioMixer::CreateGameMixer() {
  auto mixer = std::make_unique<AudioMixer>();
  const std::pair<std::string_view, std::string_view> groups[] = {
      {"Music", MusicVolume}, {"SFX", SFXVolume}, {"VoiceOver", VoiceOverVolume}, {"Video", VideoVolume}};
  for (auto [name, parameter] : groups) {
    mixer->ExposeVolume(std::string(parameter), mixer->AddGroup(std::string(name), mixer->Master()));
  }
  return mixer;
}

AudioMixer* AudioMixer::Current() { return g_live.empty() ? nullptr : g_live.front(); }

AudioMixerGroup& AudioMixer::AddGroup(std::string name, AudioMixerGroup& parent) {
  auto lock = Lock();
  // Each group has its own allocation, so references and parent pointers stay valid when the
  // vector grows.
  _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, std::move(name), &parent)));
  return *_groups.back();
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (const auto& group : _groups) {
    if (group->Name() == name) return group.get();
  }
  return nullptr;
}

void AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
  auto lock = Lock();
  // A name that is already exposed is redirected to the new group.
  _parameters[std::move(parameter)] = &group;
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
  auto lock = Lock();
  auto it = _parameters.find(parameter);
  if (it == _parameters.end()) {
    // Logging happens after the unlock, so the mixing thread does not wait for it.
    lock.unlock();
    Log::Error("Audio mixer: no exposed parameter '{}'", parameter);
    return false;
  }
  if (std::isnan(decibels)) {
    lock.unlock();
    Log::Error("Audio mixer: '{}' set to NaN; the level is kept", parameter);
    return false;
  }
  AudioMixerGroup& group = *it->second;
  group._decibels = std::clamp(decibels, SilentDecibels, MaxDecibels);
  // The linear gain is worked out here once, so mixing only multiplies. The clamped level is what
  // GetFloat returns: setting 30 reads back as 20.
  group._gain = DecibelsToGain(group._decibels);
  return true;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
  auto lock = Lock();
  auto it = _parameters.find(parameter);
  if (it == _parameters.end()) return false;
  decibels = it->second->_decibels;
  return true;
}

double AudioMixer::DspTime() const { return AudioFormat::FramesToSeconds(FramesMixed()); }

void AudioMixer::AttachOutput(AudioOutput& output) {
  if (std::find(_outputs.begin(), _outputs.end(), &output) == _outputs.end()) _outputs.push_back(&output);
}

void AudioMixer::DetachOutput(AudioOutput& output) { std::erase(_outputs, &output); }

void AudioMixer::Register(AudioDetail::SourceVoices& voices) {
  if (voices.Mixer == this) return;
  _sources.push_back(&voices);
  voices.Mixer = this;
}

void AudioMixer::Unregister(AudioDetail::SourceVoices& voices) {
  std::erase(_sources, &voices);
  voices.Mixer = nullptr;
  voices.Group = nullptr;
}

void AudioMixer::Mix(float* out, std::int64_t frames, Timing timing) {
  auto lock = Lock();
  while (frames > 0) {
    // The cap keeps a stream's block within _scratch, which holds MixBlockFrames stereo frames.
    const std::int64_t n = std::min(frames, MixBlockFrames);
    MixBlock(out, n, timing);
    out += n * 2;
    frames -= n;
    // The clock moves after each block is written, so a long Mix call advances it in steps.
    _framesMixed.fetch_add(n, std::memory_order_release);
  }
}

// Multiplies the gains from the group up to the root: 0.5 on a group under a master at 0.5 gives
// 0.25. Null stands for the master.
float AudioMixer::GainOf(const AudioMixerGroup* group) const {
  float gain = 1.0f;
  for (const AudioMixerGroup* g = group ? group : _groups.front().get(); g; g = g->_parent) gain *= g->_gain;
  return gain;
}

void AudioMixer::MixBlock(float* out, std::int64_t frames, Timing timing) {
  std::memset(out, 0, static_cast<std::size_t>(frames) * 2 * sizeof(float));
  for (AudioDetail::SourceVoices* source : _sources) {
    // A paused source is skipped whole, one-shots included, and its clip positions stay where they
    // are.
    if (source->Paused) continue;
    const float gain = source->Volume * GainOf(source->Group);
    if (source->Main && !source->Main->Finished) MixVoice(*source->Main, out, frames, gain, timing);
    for (auto& shot : source->OneShots) {
      if (!shot->Finished) MixVoice(*shot, out, frames, gain * shot->VolumeScale, timing);
    }
  }
}

void AudioMixer::MixVoice(AudioDetail::Voice& voice, float* out, std::int64_t frames, float gain, Timing timing) {
  if (voice.Stream) {
    bool ended = false;
    // A stream may return fewer frames than asked; the rest of the block gets nothing from this
    // voice.
    const std::int64_t n = voice.Stream->Read(_scratch.data(), frames, ended, timing == Timing::Offline);
    for (std::int64_t i = 0; i < n * 2; ++i) out[i] += _scratch[static_cast<std::size_t>(i)] * gain;
    if (ended) voice.Finished = true;
    return;
  }
  const std::int64_t total = voice.Clip->Frames();
  const float* samples = voice.Clip->Samples().data();
  std::int64_t done = 0;
  // Copies up to the clip's end, then wraps or finishes. A looping clip of 1000 frames at position
  // 900, asked for 256, gives 100, wraps, gives 156 and stops at 156.
  while (done < frames) {
    if (voice.Position >= total) {
      // An empty clip finishes even when looping; otherwise this loop would never advance.
      if (!voice.Loop || total == 0) {
        voice.Finished = true;
        return;
      }
      voice.Position = 0;
    }
    const std::int64_t n = std::min(frames - done, total - voice.Position);
    const float* src = samples + voice.Position * 2;
    float* dst = out + done * 2;
    for (std::int64_t i = 0; i < n * 2; ++i) dst[i] += src[i] * gain;
    done += n;
    voice.Position += n;
  }
  // A clip that ends exactly at the block's end is over now, not one block later.
  if (!voice.Loop && voice.Position >= total) voice.Finished = true;
}

}  // namespace Engine
