// A 1 GiB download from the test server to a file, beside `curl -o` fetching the same file from
// the same server, while the frame loop ticks at 60 Hz. Counters: curl_speed_ratio (our speed
// over curl's; the target is at least 0.9) and the longest frame's own work in milliseconds.
// A second run fetches the same bytes as ranges of 5 MiB chunks, four at a time, each to its own
// file, refilled once per frame as the pack download does.
#include "engine/http/HttpClient.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/http/TestHttpServer.h"
#include "tests/support/ProcessId.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kFileSize = 1ll << 30;
constexpr std::int64_t kChunk = 5 * 1024 * 1024;
constexpr int kRuns = 3;

Engine::RuntimeOptions RealClock() {
  Engine::RuntimeOptions options;
  options.VirtualClock = false;
  return options;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The 1 GiB file lives in a temp folder that is removed when the benchmark ends.
struct Served {
  fs::path dir = fs::temp_directory_path() / fmt::format("halfday-http-bench-{}", TestSupport::ThisProcessId());
  std::unique_ptr<TestSupport::TestHttpServer> server;

  Served() {
    fs::create_directories(dir / "served");
    std::ofstream out(dir / "served" / "big.bin", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 131 + 17) % 251);
    for (std::int64_t written = 0; written < kFileSize; written += static_cast<std::int64_t>(block.size())) {
      block[0] = static_cast<char>(written >> 20);  // no two blocks alike
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out.close();
    server = std::make_unique<TestSupport::TestHttpServer>(dir / "served");
  }
  ~Served() {
    server.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path Out(const std::string& name) const { return dir / name; }
};

double CurlSeconds(const Served& s) {
  fs::path out = s.Out("curl.bin");
  std::string command = fmt::format("curl -s -f -o '{}' '{}'", out.string(), s.server->Url("big.bin"));
  auto start = Clock::now();
  int status = std::system(command.c_str());
  double seconds = Seconds(Clock::now() - start);
  bool ok = status == 0 && fs::file_size(out) == static_cast<std::uintmax_t>(kFileSize);
  fs::remove(out);
  return ok ? seconds : -1;
}

// Runs frames at 60 Hz until done() holds; gives the wall time and the longest frame's work.
template <typename Done>
std::pair<double, double> TickUntil(Engine::Runtime& runtime, Done done) {
  const auto frame = std::chrono::microseconds(16667);
  double longest = 0;
  auto start = Clock::now();
  auto next = start;
  while (!done()) {
    auto begin = Clock::now();
    runtime.Tick();
    longest = std::max(longest, Seconds(Clock::now() - begin));
    next += frame;
    std::this_thread::sleep_until(next);
  }
  return {Seconds(Clock::now() - start), longest};
}

std::pair<double, double> SingleDownload(Engine::HttpClient& client, const Served& s) {
  Engine::Runtime runtime(RealClock());
  Engine::HttpRequestOptions o;
  o.Url = s.server->Url("big.bin");
  o.File = s.Out("client.bin");
  o.SyncFile = false;  // curl -o does not sync either
  auto start = Clock::now();
  auto request = client.Send(o);
  auto [wall, longest] = TickUntil(runtime, [&] { return request.IsDone(); });
  double seconds = Seconds(Clock::now() - start);
  bool ok = request.Response().Succeeded() && fs::file_size(o.File) == static_cast<std::uintmax_t>(kFileSize);
  fs::remove(o.File);
  return {ok ? seconds : -1, longest};
}

std::pair<double, double> RangedDownload(Engine::HttpClient& client, const Served& s, int parallel, std::int64_t run) {
  Engine::Runtime runtime(RealClock());
  std::int64_t nextOffset = 0;
  std::deque<std::pair<Engine::HttpRequest, fs::path>> inFlight;
  bool failed = false;
  int serial = 0;
  auto refill = [&] {
    while (!inFlight.empty() && inFlight.front().first.IsDone()) {
      failed = failed || inFlight.front().first.StatusCode() != 206;
      inFlight.pop_front();  // its file is overwritten by a later chunk (on the transfer thread)
    }
    while (static_cast<int>(inFlight.size()) < parallel && nextOffset < kFileSize) {
      Engine::HttpRequestOptions o;
      o.Url = s.server->Url("big.bin");
      o.Headers.Add("Range", fmt::format("bytes={}-{}", nextOffset, std::min(nextOffset + run, kFileSize) - 1));
      o.Headers.Add("Accept-Encoding", "identity");
      o.File = s.Out(fmt::format("chunk{}.tmp", serial++ % (parallel * 2)));
      o.SyncFile = false;
      o.Timeout = std::chrono::seconds(120);
      inFlight.emplace_back(client.Send(o), o.File);
      nextOffset += run;
    }
    return inFlight.empty();
  };
  int hook = runtime.AddHook(Engine::FrameHook::Early, [&] { refill(); });
  auto start = Clock::now();
  refill();
  auto [wall, longest] = TickUntil(runtime, [&] { return inFlight.empty() && nextOffset >= kFileSize; });
  runtime.RemoveHook(hook);
  double seconds = Seconds(Clock::now() - start);
  for (int i = 0; i < parallel * 2; ++i) fs::remove(s.Out(fmt::format("chunk{}.tmp", i)));
  return {failed ? -1 : seconds, longest};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <typename Run>
void Compare(benchmark::State& state, Run run) {
  Engine::Log::SetStderrEnabled(false);
  Served served;
  Engine::HttpClient client;
  std::vector<double> ours, curl;
  double longest = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      curl.push_back(CurlSeconds(served));
      auto [seconds, frame] = run(client, served);
      ours.push_back(seconds);
      longest = std::max(longest, frame);
    }
    if (*std::min_element(ours.begin(), ours.end()) < 0 || *std::min_element(curl.begin(), curl.end()) < 0) {
      state.SkipWithError("a download failed");
      break;
    }
    state.SetIterationTime(Median(ours));
  }
  state.counters["curl_seconds"] = Median(curl);
  state.counters["client_seconds"] = Median(ours);
  state.counters["curl_speed_ratio"] = Median(curl) / Median(ours);
  state.counters["client_GBps"] = static_cast<double>(kFileSize) / 1e9 / Median(ours);
  state.counters["longest_frame_ms"] = longest * 1000;
}

void BM_Download1GiBToFile(benchmark::State& state) {
  Compare(state, [](Engine::HttpClient& c, const Served& s) { return SingleDownload(c, s); });
}
BENCHMARK(BM_Download1GiBToFile)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Download1GiBAsRanges(benchmark::State& state) {
  int parallel = static_cast<int>(state.range(0));
  std::int64_t run = kChunk * state.range(1);
  Compare(state, [=](Engine::HttpClient& c, const Served& s) { return RangedDownload(c, s, parallel, run); });
}
// Requests of one chunk (the most frame-bound case) and of ten chunks (the longest run).
BENCHMARK(BM_Download1GiBAsRanges)
    ->ArgNames({"parallel", "chunks"})
    ->Args({4, 1})
    ->Args({4, 10})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
