// Extracting a 200 MB stored zip against copying the same bytes in the same process. Each
// iteration copies the archive file and extracts it with the same block size and the same
// flush to disk (or none); "vs_copy" is copy time / extraction time (1.0: as fast as a plain
// copy). The copy reads the archive itself, not the raw file it was made of: a file written in
// one go sits in the page cache in larger pieces than one written in small writes (as libzip
// writes), and reads of it alone run about a quarter faster. Runs flushed to disk depend on the
// disk and vary more.
#include "core/qor/QorUtils.h"
#include "engine/kernel/Log.h"
#include "engine/zip/ZipExtract.h"
#include "engine/zip/ZipReader.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

namespace {
namespace fs = std::filesystem;
constexpr std::size_t kBytes = 200u << 20;

struct Fixture {
  fs::path dir, raw, zip;
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "halfday-zip-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    raw = dir / "video.bin";
    zip = dir / "video.zip";
    std::vector<std::uint64_t> data(kBytes / 8);
    std::mt19937_64 random(7);
    for (auto& word : data) word = random();
    int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, data.data(), kBytes) != static_cast<ssize_t>(kBytes)) std::abort();
    ::close(fd);
    int code = 0;
    zip_t* archive = zip_open(zip.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    zip_source_t* source = zip_source_file(archive, raw.c_str(), 0, -1);
    zip_int64_t index = zip_file_add(archive, "video.mp4", source, 0);
    zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
    if (zip_close(archive) != 0) std::abort();
  }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& Files() {
  static Fixture fixture;
  return fixture;
}

void CopyFile(const fs::path& from, const fs::path& to, std::size_t block, bool sync) {
  int in = ::open(from.c_str(), O_RDONLY);
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buffer(block);
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) std::abort();
  if (sync) ::fsync(out);
  ::close(out);
  ::close(in);
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

template <typename Extract>
void RunAgainstCopy(benchmark::State& state, bool sync, const Extract& extract) {
  const std::size_t block = Engine::ZipReader::DefaultBlockSize;
  Engine::Log::SetStderrEnabled(false);
  auto& f = Files();
  // Medians: a stall of the page cache's writeback (other processes write too) weighs on the
  // one part it falls in, not on the whole ratio.
  std::vector<double> copyTimes, extractTimes;
  bool copyFirst = true;
  for (auto _ : state) {
    // Each timed part starts with nothing left to write back from the one before, and the two
    // take turns going first.
    auto copy = [&] {
      fs::remove(f.dir / "copy.bin");
      ::sync();
      auto start = Clock::now();
      CopyFile(f.zip, f.dir / "copy.bin", block, sync);
      copyTimes.push_back(Seconds(start));
    };
    auto extractOnce = [&] {
      fs::remove(f.dir / "out.mp4");
      fs::remove_all(f.dir / "target");
      ::sync();
      auto start = Clock::now();
      extract(f);
      double took = Seconds(start);
      extractTimes.push_back(took);
      state.SetIterationTime(took);
    };
    if (copyFirst) copy();
    extractOnce();
    if (!copyFirst) copy();
    copyFirst = !copyFirst;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  state.counters["vs_copy"] = Median(copyTimes) / Median(extractTimes);
  fs::remove(f.dir / "copy.bin");
}

void BM_ZipReaderExtract(benchmark::State& state) {
  const bool sync = state.range(0) != 0;
  RunAgainstCopy(state, sync, [sync](Fixture& f) {
    auto zip = Engine::ZipReader::Open(f.zip);
    if (!zip || !zip->ExtractTo(0, f.dir / "out.mp4", nullptr, sync)) std::abort();
  });
  state.SetLabel(sync ? "flushed to disk" : "page cache only");
}
BENCHMARK(BM_ZipReaderExtract)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The one archive extraction (a temporary per file, renamed), unflushed and flushed.
void BM_ExtractArchive(benchmark::State& state) {
  const bool sync = state.range(0) != 0;
  RunAgainstCopy(state, sync, [sync](Fixture& f) {
    auto zip = Engine::ZipReader::Open(f.zip);
    Engine::ExtractOptions options;
    options.Sync = sync;
    if (!zip || !Engine::ExtractArchive(*zip, f.dir / "target", options).Ok()) std::abort();
  });
  state.SetLabel(sync ? "flushed to disk" : "page cache only");
}
BENCHMARK(BM_ExtractArchive)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The game's extraction: temporary name, flush, rename.
void BM_UnzipFile(benchmark::State& state) {
  RunAgainstCopy(state, true, [](Fixture& f) {
    if (!Qor::QorUtils::UnzipFile(f.zip, f.dir / "target", true)) std::abort();
  });
}
BENCHMARK(BM_UnzipFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
