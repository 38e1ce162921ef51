// The download scene's pack downloader fetching and extracting a 512 MiB resolution group (one
// stored zip of four entries) from a local nginx, in this process on a real frame loop paced at
// 60 Hz, beside curl then unzip of the same zip in the same run. Counters: speed_vs_curl (their
// wall time over ours; the target is at least 1), longest_frame_ms (the main thread's longest
// frame; target under 16.7), frames (the frames the download and extraction took), peak_rss_MB
// (this process; target under 100).
// And one frame of the UI helpers at scale: 200 slider tints, 50 tiled backgrounds and 100
// running focus tweens (target under 0.1 ms a frame), beside an empty frame.
#include "content/downloaders/VideoDownloader.h"
#include "core/ui/UIFocusAnimation.h"
#include "core/uihelpers/SliderColorChanger.h"
#include "core/uihelpers/TiledBackgroundFollowsScroll.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "tests/content/videopacks/NginxServer.h"
#include "tests/support/ProcessId.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kEntries = 4;
// 512 MiB is 536,870,912 bytes, or 128 MiB for each of the four entries. An entry's share should
// stay a whole number of MiB, because the files are written in blocks of that size.
constexpr std::int64_t kGroupBytes = 512ll << 20;

// Owns the served folder, the nginx process and the zip that both download benchmarks fetch. The
// initializer of "served" uses "dir", so their order of declaration matters.
struct Group {
  fs::path dir = fs::temp_directory_path() / fmt::format("halfday-downloaders-bench-{}", TestSupport::ThisProcessId());
  fs::path served = dir / "served";
  std::unique_ptr<PackTests::NginxServer> nginx;
  std::int64_t zipSize = 0;

  Group() {
    fs::create_directories(served / "720");
    const fs::path work = dir / "pack";
    fs::create_directories(work / "pack");
    // The fixed seed gives the same content in each run.
    std::mt19937_64 rng(11);
    // One block is 1 MiB held as 131,072 words of 8 bytes, refilled before each write so the files
    // are never in memory whole.
    std::vector<std::uint64_t> block((1 << 20) / 8);
    for (int e = 0; e < kEntries; ++e) {
      std::ofstream out(work / "pack" / fmt::format("clip{}.mp4", e), std::ios::binary);
      for (std::int64_t written = 0; written < kGroupBytes / kEntries; written += 1 << 20) {
        for (auto& v : block) v = rng();
        out.write(reinterpret_cast<const char*>(block.data()), 1 << 20);
      }
    }
    const std::string zip = (served / "720" / "pack.zip").string();
    // Changing into the work folder first makes the names in the archive relative, such as
    // pack/clip0.mp4. With -0 the entries are stored uncompressed. The benchmarks mean nothing
    // without the zip, so a failure ends the process.
    if (std::system(fmt::format("cd '{}' && zip -q -0 -r '{}' pack", work.string(), zip).c_str()) != 0) std::abort();
    fs::remove_all(work);
    zipSize = static_cast<std::int64_t>(fs::file_size(zip));
    // Doubled braces are fmt's escape for literal ones. {0} appears twice because the group has a
    // single file, whose size is also the total. The stream closes with the statement, so the
    // manifest is complete before nginx starts.
    std::ofstream(served / "videos_zip_manifest.json") << fmt::format(
        R"({{"generated_at":"bench","videos":{{"r720":{{"resolution":720,"total_size":{0},"files":[{{"name":"pack.zip","path":"720/pack.zip","size":{0}}}]}}}}}})",
        zipSize);
    nginx = std::make_unique<PackTests::NginxServer>(served, dir / "nginx");
  }
  ~Group() {
    // The server stops before the files it serves are deleted.
    nginx.reset();
    fs::remove_all(dir);
  }
  // Clears the output of both benchmarks, not just the one named, so that each starts with the
  // same room on the disk.
  fs::path FreshTarget(const std::string& name) {
    fs::remove_all(dir / "curl");
    fs::remove_all(dir / "data");
    fs::path target = dir / name;
    fs::create_directories(target);
    std::system("sync");  // the previous run's dirty pages are not this run's cost
    return target;
  }
};

// Built on first use and shared, so the zip is made once and not at all if neither download
// benchmark runs. The static is destroyed when the process exits.
Group& TheGroup() {
  static Group group;
  return group;
}

// Seconds of the last curl run, left here for BM_VideoDownloader to compare itself with. It stays
// 0 when the curl benchmark is filtered out, and the comparison is then not reported.
double curlWall = 0;

void BM_CurlThenUnzip(benchmark::State& state) {
  Group& g = TheGroup();
  if (g.nginx->Port() == 0) {
    state.SkipWithError("nginx did not start");
    return;
  }
  for (auto _ : state) {
    const fs::path target = g.FreshTarget("curl");
    // The steps are joined by &&, so the status is nonzero if one of them fails. Deleting the zip
    // counts towards the time.
    const std::string script =
        fmt::format("curl -sf -o '{0}/pack.zip' '{1}' && unzip -q -o '{0}/pack.zip' -d '{0}/pack' && rm '{0}/pack.zip'",
                    target.string(), g.nginx->Url("720/pack.zip"));
    const auto start = Clock::now();
    const int status = std::system(script.c_str());
    curlWall = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0) state.SkipWithError("curl or unzip failed");
    // Only the measured span is reported; clearing the target and the sync before it are left out.
    state.SetIterationTime(curlWall);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kGroupBytes);
}

void BM_VideoDownloader(benchmark::State& state) {
  Group& g = TheGroup();
  if (g.nginx->Port() == 0) {
    state.SkipWithError("nginx did not start");
    return;
  }
  double longestFrame = 0;
  double wall = 0;
  int frames = 0;
  for (auto _ : state) {
    const fs::path data = g.FreshTarget("data");
    {
      Engine::RuntimeOptions options;
      options.Application.DataDir = data;
      Engine::Runtime runtime(options);
      auto object = Engine::GameObject::Create("VideoDownloader");
      // Kept inactive until the manifest address and the status label are set, since the component
      // starts working once the object is active.
      object->SetActive(false);
      auto downloader = object->AddComponent<Halfday::VideoDownloader>();
      downloader->manifestUrl = g.nginx->Url("videos_zip_manifest.json");
      downloader->statusText = Engine::GameObject::Create("Status", object)->AddComponent<Engine::Text>();
      object->SetActive(true);
      const auto slot = std::chrono::microseconds(16667);
      const auto start = Clock::now();
      auto last = start, next = start;
      bool chosen = false;
      for (;;) {
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        runtime.Tick(dt);
        ++frames;
        // Covers the tick alone. The dt passed to it is the whole time since the previous frame,
        // including the sleep, as a real loop would pass.
        longestFrame = std::max(longestFrame, std::chrono::duration<double, std::milli>(Clock::now() - now).count());
        const std::string status = downloader->statusText->GetText();
        // The exact text is the signal that a resolution can be chosen, and the flag makes the
        // choice happen once. If the downloader's wording changes, the choice is never made and
        // the loop runs into its five-minute limit.
        if (!chosen && status == "Please select the video resolution to download.") {
          downloader->Download720p();
          chosen = true;
        }
        if (downloader->IsCompletedAll()) break;
        if (status.find("failed") != std::string::npos || Clock::now() - start > std::chrono::minutes(5)) {
          state.SkipWithError(("the download did not complete: " + status).c_str());
          break;
        }
        next += slot;
        // Frames are due at fixed steps from the start, so small sleep errors don't add up. After
        // an overrun the schedule restarts from now instead of running a burst of late frames: a
        // first tick of 40 ms passes the slot at 16.7 ms, so the next frame starts at 40 ms.
        if (next < Clock::now()) next = Clock::now();
        std::this_thread::sleep_until(next);
      }
      wall = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The runtime is gone by here, and the remaining background writes finish before the result is
    // checked on disk.
    Engine::FileWriter::Shared().WaitIdle();
    // The last "pack" in the path is the folder stored inside the zip.
    if (!fs::exists(data / "Videos" / "pack" / "pack" / "clip0.mp4")) state.SkipWithError("nothing was extracted");
    state.SetIterationTime(wall);
  }
  // ru_maxrss is in KiB on Linux, so dividing by 1,024 gives MiB. It is the peak over the life of
  // the process, which includes building the group, but not the memory of child processes such as
  // curl or nginx.
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["longest_frame_ms"] = longestFrame;
  state.counters["frames"] = frames;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // Above 1 means the downloader was faster: 2 s for curl and unzip against 1.6 s here gives 1.25.
  if (curlWall > 0) state.counters["speed_vs_curl"] = curlWall / wall;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kGroupBytes);
  fs::remove_all(TheGroup().dir / "data");
}

// ---- the helpers' frame

struct HelpersWorld {
  Engine::Runtime runtime;
  // Builds the requested number of each helper with the references it needs. The runtime is a
  // member, so it exists before the body creates the first object.
  HelpersWorld(int sliders, int backgrounds, int tweens) {
    for (int i = 0; i < sliders; ++i) {
      auto object = Engine::GameObject::Create("Slider");
      object->AddComponent<Engine::RectTransform>();
      auto slider = object->AddComponent<Engine::Slider>();
      // Spreads the values evenly from 0 up to just under 1 (0.995 for the last of 200), so the
      // tints work at different points between their two colors.
      slider->SetValue(static_cast<float>(i) / static_cast<float>(sliders));
      auto fill = Engine::GameObject::Create("Fill", object);
      fill->AddComponent<Engine::RectTransform>();
      auto tint = object->AddComponent<Halfday::SliderColorChanger>();
      tint->slider = slider;
      tint->fillImage = fill->AddComponent<Engine::Image>();
      tint->_colorStart = {0.2f, 0.85f, 0.35f, 1};
      tint->_colorEnd = {0.9f, 0.2f, 0.2f, 1};
    }
    for (int i = 0; i < backgrounds; ++i) {
      auto object = Engine::GameObject::Create("Background");
      object->SetActive(false);
      object->AddComponent<Engine::RectTransform>();
      auto content = Engine::GameObject::Create("Content", object);
      auto follower = object->AddComponent<Halfday::TiledBackgroundFollowsScroll>();
      follower->zoomContentRectTransform = content->AddComponent<Engine::RectTransform>();
      follower->rawImage = Engine::GameObject::Create("Tiles", object)->AddComponent<Engine::RawImage>();
      follower->scrollRect = object->AddComponent<Engine::ScrollRect>();
      object->SetActive(true);
    }
    for (int i = 0; i < tweens; ++i) {
      auto object = Engine::GameObject::Create("Button");
      object->SetActive(false);
      auto focus = object->AddComponent<Halfday::UIFocusAnimation>();
      focus->_image = object->AddComponent<Engine::RectTransform>();
      focus->_tweenDuration = 1e7f;  // runs for the whole benchmark
      object->SetActive(true);
    }
    runtime.Tick(1.0 / 60);
    // Focus is called after a first tick, once the components are active, so the tweens are
    // already running when the measuring starts.
    runtime.Scenes().ForEachActiveObject([](Engine::GameObject& o) {
      if (auto focus = o.GetComponent<Halfday::UIFocusAnimation>()) focus->Focus();
      return true;
    });
  }
};

// The world is built before the loop, so only ticks are timed. With three zeros nothing is
// created, which gives the cost of a bare frame to subtract.
void HelpersFrame(benchmark::State& state, int sliders, int backgrounds, int tweens) {
  HelpersWorld world(sliders, backgrounds, tweens);
  for (auto _ : state) world.runtime.Tick(1.0 / 60);
}

void BM_EmptyFrame(benchmark::State& state) { HelpersFrame(state, 0, 0, 0); }
void BM_HelpersFrame(benchmark::State& state) { HelpersFrame(state, 200, 50, 100); }

}  // namespace

// Registered ahead of the downloader so that its time is known when speed_vs_curl is worked out.
// Both take their time from SetIterationTime and run once, as one pass already moves 512 MiB.
BENCHMARK(BM_CurlThenUnzip)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VideoDownloader)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HelpersFrame)->Unit(benchmark::kMicrosecond);
