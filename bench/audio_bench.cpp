// The audio layer's budget: mixing cost as a fraction of real time, and how long a Play call
// takes to be heard through the SDL device (dummy driver unless SDL_AUDIODRIVER says otherwise).
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/backends/sdl-audio/SdlAudioOutput.h"
#include "engine/kernel/Runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

std::shared_ptr<Engine::AudioClip> Tone(float frequency, double seconds) {
  const int frames = int(seconds * 48000);
  std::vector<float> samples(std::size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    samples[2 * i] = samples[2 * i + 1] = 0.1f * std::sin(6.2831853f * frequency * float(i) / 48000.0f);
  }
  return Engine::AudioClip::FromSamples("tone", std::move(samples));
}

// One iteration mixes one second of 48 kHz stereo from 32 sources in device-sized buffers;
// "real_time_fraction" is the time that takes over one second (the budget is 0.02).
void BM_Mix32SourcesForOneSecond(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Engine::Runtime runtime;
  auto mixer = Engine::AudioMixer::CreateGameMixer();
  Engine::NullAudioOutput output(*mixer);
  const char* groups[] = {"Music", "SFX", "VoiceOver", "Video"};
  std::vector<Engine::Ref<Engine::AudioSource>> sources;
  for (int i = 0; i < 32; ++i) {
    auto source = Engine::GameObject::Create("s")->AddComponent<Engine::AudioSource>();
    source->SetOutputGroup(mixer->FindGroup(groups[i % 4]));
    source->SetClip(Tone(220.0f + 10.0f * float(i), 0.75 + 0.1 * i));
    source->SetLoop(true);
    source->SetVolume(0.5f);
    source->Play();
    sources.push_back(source);
  }
  std::vector<float> buffer(512 * 2);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (int done = 0; done < 48000; done += 512) output.Pull(buffer.data(), std::min(512, 48000 - done));
    benchmark::DoNotOptimize(buffer.data());
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["real_time_fraction"] = seconds / double(state.iterations());
}
BENCHMARK(BM_Mix32SourcesForOneSecond)->Unit(benchmark::kMillisecond);

// From Play to the device thread having mixed the clip's first (non-silent) frames; the budget
// is 50 ms.
void BM_SdlPlayToFirstMixedSample(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  Engine::Runtime runtime;
  auto mixer = Engine::AudioMixer::CreateGameMixer();
  std::string error;
  auto output = Engine::SdlAudioOutput::Open(*mixer, error);
  if (!output) {
    state.SkipWithError(("no SDL audio device: " + error).c_str());
    return;
  }
  auto source = Engine::GameObject::Create("s")->AddComponent<Engine::AudioSource>();
  source->SetOutputGroup(mixer->FindGroup("SFX"));
  source->SetClip(Engine::AudioClip::FromSamples("dc", std::vector<float>(2 * 48000, 0.5f)));
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    source->Play();
    while (source->Time() == 0.0) std::this_thread::yield();
    const auto heard = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(heard - start).count());
    source->Stop();
  }
  state.SetLabel(output->DriverName() + ", " + std::to_string(output->BufferFrames()) + "-frame buffer");
}
BENCHMARK(BM_SdlPlayToFirstMixedSample)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
