// halfday-packs: downloads and extracts the video packs of one resolution group, headless, on
// the real frame loop, as the game would; confirms the resolution itself. Exits 0 only when
// every pack of the group is extracted.
#include "content/videopacks/DownloadProgressData.h"
#include "content/videopacks/DownloadVideoHandle.h"
#include "engine/backends/headless/HeadlessBackend.h"
#include "engine/files/FileSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Object.h"
#include "engine/kernel/Runtime.h"
#include "engine/net/NetworkReachability.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Halfday::DownloadVideo::DownloadVideoHandle;

constexpr const char* kUsage =
    "usage: halfday-packs --manifest URL --data-dir DIR --resolution 360p|480p|720p|1080p|1440p|2160p\n"
    "                     [--workers N] [--retry-delay SECONDS] [--max-retries N] [--fps N]\n";

struct Options {
  std::string manifest;
  std::string dataDir;
  std::string key;  // "r720"
  int workers = 3;
  int retryDelay = 5;
  int maxRetries = 999;
  int fps = 60;
};

// Reads the whole text as an integer of at least low. "3x" fails on the used count, and text that
// is no number or does not fit an int makes stoi throw; both give nothing.
std::optional<int> ParseInt(const std::string& text, int low) {
  try {
    std::size_t used = 0;
    int value = std::stoi(text, &used);
    if (used != text.size() || value < low) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Options> Parse(int argc, char** argv, std::string& error) {
  Options o;
  std::string resolution;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Options come strictly in pairs here, so a name in last place is an error even before it is
    // known to be an option.
    if (i + 1 >= argc) {
      error = "missing value for " + arg;
      return std::nullopt;
    }
    std::string value = argv[++i];
    // Filled inside the conditions below. When ParseInt refuses a value, the condition is false
    // and the chain runs on to the last else, so "--workers 0" is reported as a bad value.
    std::optional<int> number;
    if (arg == "--manifest") o.manifest = value;
    else if (arg == "--data-dir") o.dataDir = value;
    else if (arg == "--resolution") resolution = value;
    else if (arg == "--workers" && (number = ParseInt(value, 1))) o.workers = *number;
    else if (arg == "--retry-delay" && (number = ParseInt(value, 0))) o.retryDelay = *number;
    else if (arg == "--max-retries" && (number = ParseInt(value, 1))) o.maxRetries = *number;
    else if (arg == "--fps" && (number = ParseInt(value, 0))) o.fps = *number;
    else {
      error = "unknown option or bad value: " + arg + " " + value;
      return std::nullopt;
    }
  }
  if (o.manifest.empty() || o.dataDir.empty() || resolution.empty()) {
    error = "--manifest, --data-dir and --resolution are required";
    return std::nullopt;
  }
  if (resolution.size() < 2 || resolution.back() != 'p') {
    error = "resolution must look like 720p";
    return std::nullopt;
  }
  // Turns the typed form into the group key: "720p" loses its last letter and gains the prefix,
  // giving "r720". The lookup below then decides whether such a group exists.
  o.key = "r" + resolution.substr(0, resolution.size() - 1);
  const auto& keys = Halfday::DownloadVideo::ResolutionKeys();
  if (std::find(keys.begin(), keys.end(), o.key) == keys.end()) {
    error = "resolution must be one of 360p, 480p, 720p, 1080p, 1440p, 2160p";
    return std::nullopt;
  }
  return o;
}

// The key saved by an earlier run, so that a run of the same group resumes it.
std::string SavedKey(const std::filesystem::path& dataDir) {
  std::string text;
  // A file that cannot be read, like one that cannot be parsed, yields an empty key. That never
  // equals the requested key, which starts with "r", so main takes the path of a new selection.
  if (!Engine::Files::ReadText(dataDir / "downloaded_files.json", text)) return {};
  auto data = Halfday::DownloadVideo::ParseProgress(text);
  return data ? data->selected_resolution : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto options = Parse(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "halfday-packs: %s\n%s", error.c_str(), kUsage);
    return 2;
  }

  Engine::RuntimeOptions runtimeOptions;
  runtimeOptions.VirtualClock = false;
  runtimeOptions.Application.DataDir = options->dataDir;
  Engine::Runtime runtime(runtimeOptions);
  runtime.App().SetTargetFrameRate(options->fps);
  Engine::Network::SetConfiguredServer(options->manifest);

  auto handle = Engine::GameObject::Create("Downloads")->AddComponent<DownloadVideoHandle>();
  handle->manifestUrl = options->manifest;
  handle->maxConcurrentDownloads = options->workers;
  handle->retryDelaySeconds = options->retryDelay;
  handle->maxRetryPerFile = options->maxRetries;

  // The outcome of the run, shared by the callbacks below: they set completed or failure and then
  // call Quit, which ends the frame loop. The callbacks hold these locals by reference, so they
  // must not run after main returns.
  bool completed = false;
  std::string failure;
  const std::string key = options->key;
  auto select = DownloadVideoHandle::OnSelectResolution.Subscribe([&](Engine::Unit) {
    std::printf("manifest loaded; confirming %s\n", key.c_str());
    // The manifest may lack a group even though its key passed the check in Parse, which only
    // knows the possible keys.
    if (!handle->ConfirmResolution(key)) {
      failure = "the manifest has no group " + key;
      runtime.Quit();
    }
  });
  auto start = DownloadVideoHandle::OnStartDownload.Subscribe([&](Engine::Unit) { std::printf("download started\n"); });
  auto downloaded = DownloadVideoHandle::OnDownloadComplete.Subscribe(
      [&](Engine::Unit) { std::printf("every pack downloaded; extracting\n"); });
  auto done = DownloadVideoHandle::OnProgressCompleted.Subscribe([&](Engine::Unit) {
    completed = true;
    runtime.Quit();
  });
  // Set one second back so that the first progress report passes the 500 ms limit and is printed
  // at once.
  auto lastPrint = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  handle->OnDownloadProgress().Add([&](std::uint64_t bytes, std::uint64_t total) {
    auto now = std::chrono::steady_clock::now();
    if (now - lastPrint < std::chrono::milliseconds(500)) return;
    lastPrint = now;
    std::printf("downloaded %llu of %llu bytes\n", static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(total));
    // Flushed so that progress shows immediately when stdout is a pipe or a file, where output is
    // otherwise held in a buffer.
    std::fflush(stdout);
  });
  // Starts at -1 so that the report for 0 counts as a change and prints "extracting pack 1".
  int lastExtracted = -1;
  handle->OnExtreactProgress().Add([&](int extracted, float, int count) {
    // Reports that repeat the same pack number are dropped, so a pack gets one line however often
    // its progress moves.
    if (extracted == lastExtracted) return;
    lastExtracted = extracted;
    std::printf("extracting pack %d of %d\n", extracted + 1, count);
    std::fflush(stdout);
  });
  handle->OnUpdateSpeed().Add([](const std::string& text) {
    std::printf("status: %s\n", text.c_str());
    std::fflush(stdout);
  });
  // The longest frame's work (input poll to render, without the pacing wait): the download
  // must never hold up the main thread.
  auto frameStart = std::chrono::steady_clock::now();
  double longestFrameMs = 0;
  // Together with the Render hook below this brackets one frame: the start is noted at input poll,
  // and the time since then is compared with the longest so far.
  runtime.AddHook(Engine::FrameHook::InputPoll, [&] { frameStart = std::chrono::steady_clock::now(); });
  runtime.AddHook(Engine::FrameHook::Render, [&] {
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart).count();
    longestFrameMs = std::max(longestFrameMs, ms);
  });
  // A pass that stops ends the run: nothing retries within a run.
  runtime.AddHook(Engine::FrameHook::Render, [&] {
    // Checked at each rendered frame. completed rules out a handle that is idle because it has
    // finished, and a failure already recorded, such as a missing group, is kept instead of being
    // replaced by the general stop reason.
    if (!completed && failure.empty() && !handle->IsProcessing()) {
      failure = handle->LastStopReason().empty() ? "the download stopped" : handle->LastStopReason();
      runtime.Quit();
    }
  });

  // Done only now that the subscriptions and hooks are in place, so nothing raised by these calls
  // is missed. If the data folder already holds progress for this group, it is checked and
  // resumed; otherwise the selection starts afresh and is confirmed in the OnSelectResolution
  // handler above.
  if (SavedKey(options->dataDir) == key) handle->CheckVideoProgress();
  else handle->SelectVideoResolution();

  Engine::HeadlessBackend backend(runtime);
  backend.Open(error);  // never fails without a window
  // No frame limit: the loop ends through one of the Quit calls above.
  backend.Run(0);
  // The subscriptions are made on static events, so they are disposed before the locals they refer
  // to go out of scope.
  select.Dispose();
  start.Dispose();
  downloaded.Dispose();
  done.Dispose();
  runtime.Shutdown();

  std::printf("longest frame: %.2f ms\n", longestFrameMs);
  // completed alone decides the exit code; a run that ends in any other way counts as failed.
  if (!completed) {
    std::fprintf(stderr, "halfday-packs: failed: %s\n", failure.c_str());
    return 1;
  }
  std::printf("every pack of %s is extracted in %s\n", key.c_str(), (std::filesystem::path(options->dataDir) / "Videos").c_str());
  return 0;
}
