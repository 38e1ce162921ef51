// The video player's budget: decoding and presenting a 1080p H.264 clip at 30 fps in real
// time, as a fraction of one core, beside `ffmpeg -benchmark -i clip -f null -` decoding the same
// file (the target is at most 1.2 times ffmpeg's CPU), and the peak memory while playing (the
// budget is 250 MB). The player hands the decoder's YUV planes to the camera's texture; a second
// reference has ffmpeg also convert to RGBA, the work a video in another pixel format costs.
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/video/VideoCamera.h"
#include "engine/video/VideoPlayer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr double ClipSeconds = 10.0;

std::filesystem::path Clip1080p() {
  const auto file = std::filesystem::temp_directory_path() / "halfday-video-bench-1080p30.mp4";
  if (!std::filesystem::exists(file)) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000 -t " + std::to_string(ClipSeconds) +
        " -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -f mp4 \"" + file.string() + ".part\" && mv \"" +
        file.string() + ".part\" \"" + file.string() + "\"";
    if (std::system(command.c_str()) != 0) return {};
  }
  return file;
}

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// ffmpeg's own report: "bench: utime=1.234s stime=0.056s rtime=0.789s".
double FfmpegDecodeCpuSeconds(const std::filesystem::path& file, const std::string& output = "") {
  const std::string command =
      "ffmpeg -nostdin -hide_banner -benchmark -i \"" + file.string() + "\" -an " + output + " -f null - 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  char line[512];
  double utime = -1, stime = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    double u = 0, s = 0, r = 0;
    if (std::sscanf(line, "bench: utime=%lfs stime=%lfs rtime=%lfs", &u, &s, &r) == 3) {
      utime = u;
      stime = s;
    }
  }
  pclose(pipe);
  return utime < 0 ? -1 : utime + stime;
}

void BM_Play1080pAt30Fps(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  const auto file = Clip1080p();
  if (file.empty()) {
    state.SkipWithError("ffmpeg could not make the 1080p clip");
    return;
  }
  const double ffmpegCpu = FfmpegDecodeCpuSeconds(file);
  const double ffmpegRgbaCpu = FfmpegDecodeCpuSeconds(file, "-pix_fmt rgba");
  for (auto _ : state) {
    Engine::RuntimeOptions options;
    options.VirtualClock = false;
    Engine::Runtime runtime(options);
    // The null renderer keeps each uploaded picture's planes, as a texture upload copies them.
    Engine::NullRenderer screen(1920, 1080);
    Engine::VideoCamera camera(screen);
    const Engine::DrawList scene;
    auto player = Engine::GameObject::Create("video")->AddComponent<Engine::VideoPlayer>();
    player->SetSource(Engine::VideoSource::Url);
    player->SetUrl(file.string());
    player->SetAudioOutputMode(Engine::VideoAudioOutputMode::None);
    player->SetTargetCamera(&camera);
    std::int64_t shown = 0;
    player->FrameReady().Subscribe([&](const Engine::VideoFrameReady&) { ++shown; });

    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const auto start = std::chrono::steady_clock::now();
    player->Play();
    // A 60 Hz frame loop, presenting through the camera each frame.
    auto next = start;
    while ((player->IsPlaying() || !player->IsPrepared()) &&
           std::chrono::steady_clock::now() - start < std::chrono::duration<double>(ClipSeconds + 5)) {
      runtime.Tick();
      camera.BeginFrame({0, 0, 0, 1});
      camera.Submit(scene);
      next += std::chrono::microseconds(16667);
      std::this_thread::sleep_until(next);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    state.SetIterationTime(wall);
    state.counters["core_fraction"] = cpu / wall;
    state.counters["ffmpeg_core_fraction"] = ffmpegCpu / ClipSeconds;
    state.counters["ratio_to_ffmpeg"] = ffmpegCpu > 0 ? cpu / ffmpegCpu : -1;
    state.counters["ratio_to_ffmpeg_rgba"] = ffmpegRgbaCpu > 0 ? cpu / ffmpegRgbaCpu : -1;
    state.counters["frames_shown"] = double(shown);
    state.counters["frames_skipped"] = double(player->SkippedFrames());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_Play1080pAt30Fps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
