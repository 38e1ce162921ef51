// The video timeline editor's budgets, each beside a reference run in the same process:
//  - a thumbnail every 10 s of a 10-minute 1080p30 H.264 clip (keyframes 2 s apart) through
//    ThumbnailCreator on the frame loop, against `ffmpeg -ss T -i clip -frames:v 1` at the same
//    size for each (targets: wall at most 1.0x, CPU at most 1.2x; a single `-vf fps=1/10` pass is
//    reported beside), the longest main-thread frame (under 16.7 ms) and the peak memory (under
//    200 MB);
//  - scrubbing that clip: the director's time moved every frame, the main thread's frame (under
//    2 ms), and the time until the frame sought last is shown against ffmpeg's own seek to it
//    (at most 1.5x);
//  - one editor frame with 50 clips on a 60-minute track, on the null renderer (under 1.5 ms).
#include "authoring/editor/ClipTrack.h"
#include "authoring/editor/RenderTextureResource.h"
#include "authoring/editor/ThumbnailCreator.h"
#include "authoring/editor/TimeBar.h"
#include "authoring/editor/ToolEvents.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/content/BuiltinResources.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TrackType.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "engine/video/VideoCamera.h"
#include "story/playback/PlaybackRegistration.h"
#include "story/playback/VideoPlayableAsset.h"
#include "tools/halfday-editor/EditorRun.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// Length in seconds of the generated clip, used for the encode, the number of thumbnails (600 / 10
// = 60) and the timeline clip that is scrubbed.
constexpr double ClipSeconds = 600;
constexpr int ThumbnailStep = 10;  // seconds

// The clip is made on first use and left in the temporary directory, so both video benchmarks and
// later runs share one encode. Existence is the only check: after changing the length or an
// encoder setting, delete the old file or rename it, or the old clip is measured. An empty path
// means the encode failed.
std::filesystem::path LongClip() {
  const auto file = std::filesystem::temp_directory_path() / "halfday-editor-bench-1080p30-10min.mp4";
  if (!std::filesystem::exists(file)) {
    // The encode goes to a ".part" name and is moved into place only if ffmpeg succeeds, so an
    // interrupted run leaves nothing that the existence check would accept. The container is given
    // with "-f mp4" because ffmpeg cannot tell it from that suffix. "-g 60" at 30 frames a second
    // puts keyframes at most 2 s apart.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -t " +
        std::to_string(int(ClipSeconds)) + " -c:v libx264 -preset ultrafast -crf 32 -g 60 -pix_fmt yuv420p -f mp4 \"" +
        file.string() + ".part\" && mv \"" + file.string() + ".part\" \"" + file.string() + "\"";
    if (std::system(command.c_str()) != 0) return {};
  }
  return file;
}

// User plus system time. RUSAGE_SELF covers all threads of this process, RUSAGE_CHILDREN only the
// child processes that have ended and been waited for.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Wall and CPU seconds of shell commands run one after another.
std::pair<double, double> Run(const std::vector<std::string>& commands) {
  // std::system waits for its shell, so by the second reading the finished commands are in the
  // children's total and the difference is theirs alone.
  const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  // The first command that fails ends the run with -1 for both values; the callers' "> 0" checks
  // then report a ratio of -1 instead of dividing by it.
  for (const auto& command : commands)
    if (std::system(command.c_str()) != 0) return {-1, -1};
  return {std::chrono::duration<double>(Clock::now() - start).count(), CpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
}

// The last argument, 0, keeps a HALFDAY_ASSETS_DIR already set in the environment.
void UseShippedAssets() { setenv("HALFDAY_ASSETS_DIR", HALFDAY_BENCH_ASSETS_DIR, 0); }

void BM_ThumbnailEvery10sOf10MinuteClip(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  UseShippedAssets();
  const auto file = LongClip();
  if (file.empty()) {
    state.SkipWithError("ffmpeg could not make the 10-minute clip");
    return;
  }
  for (auto _ : state) {
    Engine::RuntimeOptions options;
    options.VirtualClock = false;
    Engine::Runtime runtime(options);
    Engine::NullRenderer renderer;
    renderer.SetRecording(false);
    Engine::UISystem ui(runtime, &renderer);
    Engine::Content::BuiltinResources resources;
    const auto size = Halfday::Editor::LoadVideoRenderTextureSize();

    const int count = int(ClipSeconds) / ThumbnailStep;
    // Counts only the callbacks that brought a sprite, so a "thumbnails" counter under 60 shows
    // that some requests gave no picture. The callbacks hold this variable by reference.
    int done = 0;
    double longestFrame = 0;
    const double cpuBefore = CpuSeconds(RUSAGE_SELF);
    const auto start = Clock::now();
    // The last argument is a frame number at the clip's 30 frames a second: request 3 asks for 3 *
    // 10 * 30 = frame 900, which is 30 s in. The reference seeks below use the same positions in
    // seconds.
    for (int i = 0; i < count; ++i)
      Halfday::Editor::ThumbnailCreator::GetThumbnailFromVideo(
          file.string(), [&](std::shared_ptr<Engine::Sprite> sprite) { done += sprite ? 1 : 0; },
          i * ThumbnailStep * 30);
    // The requests are served while the runtime ticks, until the creator reports no job left; the
    // loop has no time limit of its own. The 1 ms sleep counts in the wall time but not in the
    // longest frame, which spans the tick alone.
    while (Halfday::Editor::ThumbnailCreator::ThumbnailJobRunning()) {
      const auto frameStart = Clock::now();
      runtime.Tick();
      longestFrame = std::max(longestFrame, std::chrono::duration<double>(Clock::now() - frameStart).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds(RUSAGE_SELF) - cpuBefore;
    // Both readings are taken by now, so the teardown is not charged to the thumbnails, and the
    // ffmpeg references start only after it.
    runtime.Shutdown();

    // Starts with " -vf " so that it can be appended to a seek command as it is; the single pass
    // drops those five characters with substr(5) and joins the bare "scale=W:H" to its own fps
    // filter.
    const std::string scale = " -vf scale=" + std::to_string(size.Width) + ":" + std::to_string(size.Height);
    std::vector<std::string> seeks;
    // One ffmpeg process for each thumbnail, so process start-up is part of the reference. With
    // "-ss" before "-i" ffmpeg seeks in the input instead of decoding from the beginning.
    for (int i = 0; i < count; ++i)
      seeks.push_back("ffmpeg -nostdin -hide_banner -loglevel error -ss " + std::to_string(i * ThumbnailStep) +
                      " -i \"" + file.string() + "\" -frames:v 1" + scale + " -f rawvideo -pix_fmt rgba -y /dev/null");
    const auto [ffmpegWall, ffmpegCpu] = Run(seeks);
    const auto [passWall, passCpu] =
        Run({"ffmpeg -nostdin -hide_banner -loglevel error -i \"" + file.string() + "\" -vf fps=1/" +
             std::to_string(ThumbnailStep) + "," + scale.substr(5) + " -f rawvideo -pix_fmt rgba -y /dev/null"});

    // With UseManualTime the benchmark reports this value, which leaves out the ffmpeg runs made
    // in the same iteration.
    state.SetIterationTime(wall);
    state.counters["thumbnails"] = done;
    state.counters["wall_s"] = wall;
    state.counters["ffmpeg_seeks_wall_s"] = ffmpegWall;
    state.counters["wall_ratio_to_ffmpeg"] = ffmpegWall > 0 ? wall / ffmpegWall : -1;
    state.counters["cpu_ratio_to_ffmpeg"] = ffmpegCpu > 0 ? cpu / ffmpegCpu : -1;
    state.counters["fps_pass_wall_s"] = passWall;
    state.counters["fps_pass_cpu_s"] = passCpu;
    state.counters["longest_frame_ms"] = longestFrame * 1000;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is in KiB on Linux, so 204800 reads as 200. It is the high-water mark of the whole
  // process: whatever ran earlier in it counts too, but the ffmpeg children do not.
  state.counters["peak_rss_mb"] = double(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_ThumbnailEvery10sOf10MinuteClip)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ScrubTheDirectorOverThe10MinuteClip(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  const auto file = LongClip();
  if (file.empty()) {
    state.SkipWithError("ffmpeg could not make the 10-minute clip");
    return;
  }
  Halfday::RegisterPlaybackTypes();
  for (auto _ : state) {
    Engine::RuntimeOptions options;
    options.VirtualClock = false;
    Engine::Runtime runtime(options);
    Engine::NullRenderer screen(1920, 1080);
    screen.SetRecording(false);
    Engine::VideoCamera camera(screen);
    Halfday::VideoPlayableAsset::Scene().MainCamera = &camera;
    Engine::Ref<Engine::VideoPlayer> player;
    // Subscribed before Play so that the player's creation is not missed. The handler keeps a
    // shared reference in a local variable, hence the Dispose before that variable goes out of
    // scope.
    auto made = Halfday::VideoPlayableAsset::OnVideoPlayerCreated().Subscribe(
        [&](Engine::VideoPlayer* p) { player = std::static_pointer_cast<Engine::VideoPlayer>(p->shared_from_this()); });
    auto timeline = std::make_shared<Engine::TimelineAsset>("scrub");
    timeline->AddTrack(std::string(Halfday::VideoPlayableAsset::Kind), "VideoTrack");
    auto asset = std::make_shared<Halfday::VideoPlayableAsset>();
    asset->videoMode = Halfday::VideoMode::URL;
    asset->url = file.string();
    asset->mute = true;
    timeline->AddClip(0, 0, ClipSeconds, asset);
    auto director = Engine::GameObject::Create("director")->AddComponent<Engine::TimelineDirector>();
    director->SetAsset(timeline);
    director->Play();
    const Engine::DrawList none;
    // One timed frame in seconds: the tick, then the camera's frame with an empty draw list, so no
    // interface drawing is in the figure.
    auto frame = [&] {
      const auto begin = Clock::now();
      runtime.Tick();
      camera.BeginFrame({0, 0, 0, 1});
      camera.Submit(none);
      return std::chrono::duration<double>(Clock::now() - begin).count();
    };
    // Prepared first, as a clip is before it is scrubbed.
    const auto prepareBy = Clock::now() + std::chrono::seconds(20);
    // Waits at most 20 s, and the scrub goes on even if the player never got ready;
    // "sought_frame_reached" tells whether the end position was met.
    while ((!player || !player->IsPrepared()) && Clock::now() < prepareBy) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    double longest = 0, total = 0;
    constexpr int Moves = 120;
    double target = 0;
    for (int i = 0; i < Moves; ++i) {
      // Each move goes 93.59 s forward, wrapping at 590 s to stay clear of the clip's end: move 5
      // lands on 561.54 s, move 6 on 65.13 s. The last one, i = 119, lands on 20.8 s.
      target = std::fmod(13.37 * (i + 1) * 7, ClipSeconds - 10);
      director->SetTime(target);
      const double spent = frame();
      longest = std::max(longest, spent);
      total += spent;
      // Sleeps for the rest of a 60 Hz frame: after a 2 ms frame, about 14.7 ms. A frame longer
      // than that puts the deadline in the past, and the call returns at once.
      std::this_thread::sleep_until(Clock::now() + std::chrono::microseconds(16667) -
                                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(spent)));
    }
    // The last position held (set again each frame, the director playing on from it): how long
    // until its frame, or one within the frame's own time, is on screen.
    const auto sought = std::int64_t(std::floor(target * 30 + 1e-6));
    const auto start = Clock::now();
    // Frames 622 to 626 count as arrived for a target of 624. The wait gives up after 10 s and is
    // skipped if no player was created.
    while (player && std::llabs(player->Frame() - sought) > 2 && Clock::now() - start < std::chrono::seconds(10)) {
      director->SetTime(target);
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double shownAfter = std::chrono::duration<double>(Clock::now() - start).count();
    const auto [ffmpegWall, ffmpegCpu] =
        Run({"ffmpeg -nostdin -hide_banner -loglevel error -ss " + std::to_string(target) + " -i \"" + file.string() +
             "\" -frames:v 1 -f null -"});
    (void)ffmpegCpu;
    // The sum of the 120 frame times, without the pauses between them or the final wait.
    state.SetIterationTime(total);
    state.counters["frame_ms_mean"] = total / Moves * 1000;
    state.counters["frame_ms_longest"] = longest * 1000;
    state.counters["sought_frame_shown_s"] = shownAfter;
    state.counters["ffmpeg_seek_s"] = ffmpegWall;
    state.counters["shown_ratio_to_ffmpeg"] = ffmpegWall > 0 ? shownAfter / ffmpegWall : -1;
    // Checked again because the wait may have ended on its time limit, which
    // "sought_frame_shown_s" alone does not show.
    state.counters["sought_frame_reached"] = player && std::llabs(player->Frame() - sought) <= 2 ? 1 : 0;
    made.Dispose();
    runtime.Shutdown();
    // The scene object outlives this iteration while the camera is a local, so the pointer is
    // cleared before the camera is destroyed.
    Halfday::VideoPlayableAsset::Scene().MainCamera = nullptr;
  }
}
BENCHMARK(BM_ScrubTheDirectorOverThe10MinuteClip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EditorFrameWith50ClipsOn60Minutes(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  UseShippedAssets();
  const auto data = std::filesystem::temp_directory_path() / "halfday-editor-bench-data";
  std::filesystem::create_directories(data / "EditorProject");
  Engine::RuntimeOptions options;
  options.Application.DataDir = data.string();
  Engine::Runtime runtime(options);
  Engine::RegisterUIComponents();
  Engine::HeadlessBackend backend(runtime);
  std::string error;
  backend.Open(error);
  {
    // Lives in an inner scope because it holds a pointer to the backend's camera: it is destroyed
    // before the backend, and before the data directory is removed.
    Tools::EditorRun editor(&backend.Camera());
    if (!editor.Open()) {
      state.SkipWithError("the editor's scene did not open");
      return;
    }
    runtime.TickFrames(3);
    auto track = runtime.Scenes().FindFirst<Halfday::Editor::MovieTrackController>();
    // 50 clips of 72 s (720 px) each: 36000 px of track, a 60-minute time bar.
    for (int i = 0; i < 50; ++i) {
      auto clip = track->CreateClip({"/nonexistent/clip" + std::to_string(i) + ".mp4", "clip.mp4", nullptr});
      auto rect = clip->GetComponent<Engine::RectTransform>();
      rect->SetSizeDelta({720, rect->SizeDelta().y});
      // 72 s at 30 frames a second make the 2160 frames. The clips lie end to end: clip 2 spans
      // 144 to 216 s, and clip 49 ends at 3600 s.
      auto clipData = std::make_shared<Halfday::Editor::VideoClipUIContentData>(
          Halfday::Editor::VideoFileContentData{"/nonexistent/clip.mp4", "clip.mp4", nullptr},
          Halfday::Editor::TimingInfo{2160, 30, 72, 72.0 * i, 72.0 * (i + 1)});
      Halfday::Editor::ToolEvents::OnCreateVideoClipUIContentData().OnNext(clipData);
    }
    // Lets the frames right after the clips were added pass untimed, so the loop measures the
    // editor with its track already filled.
    runtime.TickFrames(10);
    for (auto _ : state) backend.Frame();
    // Counted before the shutdown, while the scene's objects are still there.
    state.counters["time_bar_segments"] = double(runtime.Scenes().CountAll<Halfday::Editor::TimebarUIContent>());
    runtime.Shutdown();
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_EditorFrameWith50ClipsOn60Minutes)->Unit(benchmark::kMicrosecond);

}  // namespace
