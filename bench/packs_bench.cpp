// A 1 GiB resolution group (three stored packs) from a local nginx, downloaded and extracted by
// halfday-packs (a child process, real frame loop at 60 Hz), beside what a player would do
// instead on the same disk: curl fetching the packs one after another then unzip, and
// aria2c -x4 -k5M then unzip. Every run ends with the extracted files and no zip.
// Counters: cpu_s (user + system of the whole run), peak_rss_MB (largest process of the run),
// longest_frame_ms (the harness's main thread), and speed_vs_curl / speed_vs_aria2 (their wall
// time over ours; the target against curl is at least 1.5). Build halfday-packs first.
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
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Makes the packs once, serves them locally and times three ways of fetching and unpacking them,
// each as a child process. The benchmarks share one Group for the input; every iteration empties
// the target folder, calls Run and hands the child's wall time to the benchmark library, and
// Report turns the collected runs into counters. The curl and aria2 benchmarks leave their medians
// in two globals that BM_HalfdayPacks divides by its own, so they have to run before it.
constexpr int kPacks = 3;
constexpr int kEntriesPerPack = 3;
constexpr std::int64_t kGroupBytes = 1ll << 30;
constexpr int kRuns = 3;

struct RunResult {
  double wall = 0;
  double cpu = 0;
  double peakMb = 0;
  std::string out;
  // Stays -1 when the child could not be started or did not exit normally; callers take anything
  // but 0 as a failure.
  int status = -1;
};

RunResult Run(const std::vector<std::string>& args, const fs::path& outFile) {
  // argv needs writable, null-terminated strings, so it points into this copy, which must live
  // until the spawn.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard output goes to the file, which is emptied for each run; errors still reach the
  // bench's own stderr.
  posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  RunResult r;
  auto start = Clock::now();
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return r;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // wait4 fills this for the child and the descendants it waited for, so a shell's run includes
  // its curl, aria2c and unzip processes.
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  r.wall = std::chrono::duration<double>(Clock::now() - start).count();
  r.cpu = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  // Linux gives ru_maxrss in KiB.
  r.peakMb = usage.ru_maxrss / 1024.0;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(outFile);
  std::stringstream text;
  text << in.rdbuf();
  r.out = text.str();
  return r;
}

struct Group {
  fs::path dir = fs::temp_directory_path() / fmt::format("halfday-packs-bench-{}", TestSupport::ThisProcessId());
  fs::path served = dir / "served";
  std::vector<std::string> packs;
  std::unique_ptr<PackTests::NginxServer> nginx;
  std::string manifestUrl;

  Group() {
    fs::create_directories(served / "r720");
    // The fixed seed gives the same bytes on every run.
    std::mt19937_64 rng(7);
    std::vector<std::uint64_t> block((1 << 20) / 8);
    // Integer division: 2^30 / 9 is 119304647 bytes an entry, so the nine entries hold one byte
    // less than kGroupBytes.
    const std::int64_t entryBytes = kGroupBytes / (kPacks * kEntriesPerPack);
    std::string files;
    std::int64_t total = 0;
    for (int p = 0; p < kPacks; ++p) {
      fs::path work = dir / fmt::format("pack{}", p);
      fs::create_directories(work);
      for (int e = 0; e < kEntriesPerPack; ++e) {
        std::ofstream out(work / fmt::format("clip{}.mp4", e), std::ios::binary);
        // Writes 1 MiB blocks and cuts the last to what remains: 113 full blocks and one of 815559
        // bytes for each entry.
        for (std::int64_t written = 0; written < entryBytes; written += 1 << 20) {
          for (auto& v : block) v = rng();
          out.write(reinterpret_cast<const char*>(block.data()), std::min<std::int64_t>(1 << 20, entryBytes - written));
        }
      }
      std::string name = fmt::format("ep{}.zip", p + 1);
      // Zipping from inside the work folder keeps its path out of the entry names, and -0 stores
      // the data without compression.
      std::string command = fmt::format("cd '{}' && zip -q -0 -r '{}' .", work.string(), (served / "r720" / name).string());
      if (std::system(command.c_str()) != 0) std::abort();
      fs::remove_all(work);
      // The manifest gets the size of the finished zip, which is larger than its entries because
      // of the headers.
      std::int64_t size = static_cast<std::int64_t>(fs::file_size(served / "r720" / name));
      total += size;
      files += fmt::format("{}{{\"name\":\"{}\",\"path\":\"r720/{}\",\"size\":{}}}", p ? "," : "", name, name, size);
      packs.push_back("r720/" + name);
    }
    std::ofstream(served / "videos_zip_manifest.json")
        << fmt::format("{{\"generated_at\":\"bench\",\"videos\":{{\"r720\":{{\"resolution\":720,\"total_size\":{},\"files\":[{}]}}}}}}",
                       total, files);
    nginx = std::make_unique<PackTests::NginxServer>(served, dir / "nginx");
    manifestUrl = nginx->Url("videos_zip_manifest.json");
  }
  ~Group() {
    // The server is stopped before the folder it serves from is removed.
    nginx.reset();
    fs::remove_all(dir);
  }
  // Called before Run, so neither the clearing nor the sync counts in the wall time.
  fs::path FreshTarget() {
    fs::path target = dir / "target";
    fs::remove_all(target);
    fs::create_directories(target);
    std::system("sync");  // the previous run's dirty pages are not this run's cost
    return target;
  }
};

// Built on first use, so the cost of making the packs is paid once and only when a benchmark needs
// them.
Group& TheGroup() {
  static Group group;
  return group;
}

// The harness of the same build: <build>/tools/halfday-packs/halfday-packs beside <build>/bench.
std::string HarnessPath() {
  return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tools/halfday-packs/halfday-packs").string();
}

// 0 means not measured, and BM_HalfdayPacks then leaves out the matching speed counter.
double curlMedian = 0;
double aria2Median = 0;

// Sorts its own copy; an even count gives the upper of the two middle values, and an empty list
// gives 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void Report(benchmark::State& state, const std::vector<RunResult>& runs) {
  std::vector<double> wall, cpu, peak;
  for (auto& r : runs) wall.push_back(r.wall), cpu.push_back(r.cpu), peak.push_back(r.peakMb);
  state.counters["cpu_s"] = Median(cpu);
  // The peak is the worst run, not the median, and needs at least one run in the list.
  state.counters["peak_rss_MB"] = *std::max_element(peak.begin(), peak.end());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kGroupBytes);
}

// unzip of every pack into its folder, deleting the zip, as the game does.
std::string UnzipAll(const Group& g, const fs::path& target) {
  std::string s;
  for (auto& p : g.packs) {
    std::string name = fs::path(p).stem().string();
    // Each zip is removed as soon as its own extraction succeeds; the leading && lets the first
    // failure stop the rest of the script.
    s += fmt::format(" && unzip -q -o '{0}/{1}.zip' -d '{0}/{1}' && rm '{0}/{1}.zip'", target.string(), name);
  }
  return s;
}

void BM_CurlThenUnzip(benchmark::State& state) {
  Group& g = TheGroup();
  std::vector<RunResult> runs;
  for (auto _ : state) {
    fs::path target = g.FreshTarget();
    // A command that always succeeds, so every later step can begin with &&.
    std::string script = "true";
    for (auto& p : g.packs)
      script += fmt::format(" && curl -sf -o '{}/{}' '{}'", target.string(), fs::path(p).filename().string(),
                            g.nginx->Url(p));
    script += UnzipAll(g, target);
    RunResult r = Run({"sh", "-c", script}, g.dir / "out.txt");
    if (r.status != 0) state.SkipWithError("curl or unzip failed");
    state.SetIterationTime(r.wall);
    runs.push_back(r);
  }
  Report(state, runs);
  std::vector<double> wall;
  for (auto& r : runs) wall.push_back(r.wall);
  curlMedian = Median(wall);
}

void BM_Aria2ThenUnzip(benchmark::State& state) {
  Group& g = TheGroup();
  std::vector<RunResult> runs;
  for (auto _ : state) {
    fs::path target = g.FreshTarget();
    std::string script = "true";
    for (auto& p : g.packs)
      script += fmt::format(" && aria2c -q -x4 -s4 -k5M --file-allocation=none --allow-overwrite=true -d '{}' -o '{}' '{}'",
                            target.string(), fs::path(p).filename().string(), g.nginx->Url(p));
    script += UnzipAll(g, target);
    RunResult r = Run({"sh", "-c", script}, g.dir / "out.txt");
    if (r.status != 0) state.SkipWithError("aria2c or unzip failed");
    state.SetIterationTime(r.wall);
    runs.push_back(r);
  }
  Report(state, runs);
  std::vector<double> wall;
  for (auto& r : runs) wall.push_back(r.wall);
  aria2Median = Median(wall);
}

void BM_HalfdayPacks(benchmark::State& state) {
  Group& g = TheGroup();
  std::vector<RunResult> runs;
  double longestFrame = 0;
  for (auto _ : state) {
    fs::path target = g.FreshTarget();
    RunResult r = Run({HarnessPath(), "--manifest", g.manifestUrl, "--data-dir", target.string(), "--resolution",
                       "720p"},
                      g.dir / "out.txt");
    if (r.status != 0) state.SkipWithError(("halfday-packs failed: " + r.out).c_str());
    auto at = r.out.find("longest frame: ");
    // 15 is the length of the searched text, so atof starts at the number after it; the largest
    // value over all runs is kept.
    if (at != std::string::npos) longestFrame = std::max(longestFrame, std::atof(r.out.c_str() + at + 15));
    state.SetIterationTime(r.wall);
    runs.push_back(r);
  }
  Report(state, runs);
  std::vector<double> wall;
  for (auto& r : runs) wall.push_back(r.wall);
  state.counters["longest_frame_ms"] = longestFrame;
  // Above 1 means this run was faster: a curl median of 12 s over 8 s here gives 1.5.
  if (curlMedian > 0) state.counters["speed_vs_curl"] = curlMedian / Median(wall);
  if (aria2Median > 0) state.counters["speed_vs_aria2"] = aria2Median / Median(wall);
}

// Registration order matters here: both baselines come before the benchmark that reads their
// medians.
BENCHMARK(BM_CurlThenUnzip)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Aria2ThenUnzip)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HalfdayPacks)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
