// The authoring tools at story scale, each against a reference run in the same process:
// - the subtitle sheet (6,000 lines) mapped onto 300 story-sized timelines and saved, against
//   loading and saving the same timelines alone (ratio), with the process's peak memory;
// - a 10 MB and a 20 MB spreadsheet export turned into JSON rows (seconds, and their ratio);
// - 20 video files measured by the video tool, against an ffprobe run per file (ratio).
#include "authoring/common/TimelineFolder.h"
#include "authoring/common/ToolReport.h"
#include "authoring/sheet/SheetCsv.h"
#include "authoring/timeline/StoryTrackKinds.h"
#include "authoring/timeline/TimelineLocalizeMapping.h"
#include "authoring/timeline/TimelineVideoTrack.h"
#include "engine/kernel/Log.h"
#include "engine/timeline/TimelineFile.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The kernel gives the value in kB, so 204800 becomes 200. It is the peak of the whole process
// since it started, including benchmarks that ran earlier; 0 when the line is not found.
double PeakMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// Owns one temporary folder for its lifetime. The tag and process id in the name keep benchmarks
// and parallel runs apart.
class Scratch {
 public:
  explicit Scratch(const std::string& tag)
      : _path(fs::temp_directory_path() / fmt::format("halfday-authoring-bench-{}-{}", tag, getpid())) {
    // Process ids are reused, so a folder left by a run that was cut short could still be here.
    fs::remove_all(_path);
    fs::create_directories(_path);
  }
  ~Scratch() { fs::remove_all(_path); }
  const fs::path& Path() const { return _path; }

 private:
  fs::path _path;
};

// 300 copies of a shipped story timeline, each under its own name, and a sheet of 20 lines each.
void MakeStory(const fs::path& folder, const fs::path& sheet) {
  fs::create_directories(folder);
  std::ifstream in(fs::path(HALFDAY_BENCH_ASSETS_DIR) / "timelines" / "Teyra_Prologue_S1.json");
  std::stringstream text;
  text << in.rdbuf();
  std::ofstream csv(sheet);
  csv << "Key,Speaker,Message,a,b,Timeline,Start,c,Duration\n";
  for (int t = 0; t < 300; ++t) {
    const std::string name = fmt::format("Story_{:03}", t);
    std::string copy = text.str();
    // 17 is the length of the replaced name, and only its first occurrence changes. If the text
    // lacks it, as when the asset did not open, replace throws and the benchmark does not run on
    // empty files.
    copy.replace(copy.find("Teyra_Prologue_S1"), 17, name);
    std::ofstream(folder / (name + ".json")) << copy;
    // Lines start 0.4 s apart and last 0.35 s, so they never overlap; the last one runs from 7.6
    // to 7.95. The comma inside the quoted message makes the reader handle quoting.
    for (int l = 0; l < 20; ++l)
      csv << fmt::format("{}_L{},x,\"Line {}, said\",,,{},{},,{}\n", name, l, l, name, l * 0.4, 0.35);
  }
}

// Each round times a plain load and save first, then the same load with the mapping and save, both
// on the same files. Sums over all rounds are divided at the end, so one slow round weighs less.
void SubtitlesMapAgainstLoadAndSave(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Scratch scratch("subtitles");
  const fs::path folder = scratch.Path() / "timelines", sheetFile = scratch.Path() / "sheet.csv";
  // Written once before the loop to read the sheet into memory. Later rounds write the same text
  // again, so this copy stays valid and the tool's time holds parsing but no sheet read.
  MakeStory(folder, sheetFile);
  std::ifstream in(sheetFile);
  std::stringstream sheet;
  sheet << in.rdbuf();
  double reference = 0, tool = 0, savedCount = 0;
  for (auto _ : state) {
    // Fresh files each round, so every round's mapping changes and saves all 300.
    state.PauseTiming();
    MakeStory(folder, sheetFile);
    state.ResumeTiming();
    auto start = Clock::now();
    {
      // The inner block frees the timelines before the clock is read, so their release counts, and
      // the two loads are never in memory together.
      Halfday::TimelineFolder timelines;
      std::vector<std::string> errors;
      if (!timelines.Load(folder, Halfday::StoryTrackKinds(), errors) || timelines.Timelines().size() != 300) {
        state.SkipWithError(errors.empty() ? "the timelines did not load" : errors.front().c_str());
        return;
      }
      for (const auto& t : timelines.Timelines()) Engine::SaveTimelineFile(*t, folder / (t->Name() + ".json"));
    }
    reference += Seconds(start);
    start = Clock::now();
    {
      Halfday::TimelineFolder timelines;
      std::vector<std::string> errors, saved;
      timelines.Load(folder, Halfday::StoryTrackKinds(), errors);
      std::ostringstream lines;
      Halfday::ToolReport report(lines);
      Halfday::TimelineLocalizeMapping mapping(timelines.Timelines(), report);
      // The mapping works on its own list. The list shares its pointers with the folder, so the
      // edits land on the very timelines SaveChanged looks at.
      mapping.playableAssets = timelines.Timelines();
      mapping.ReadCSV(sheet.str(), "sheet.csv");
      mapping.MapCSVDataToPlayableAssets();
      timelines.SaveChanged(saved, errors);
      savedCount = double(saved.size());
    }
    tool += Seconds(start);
  }
  state.counters["ratio_to_load_save"] = tool / reference;
  state.counters["timelines_saved"] = savedCount;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(SubtitlesMapAgainstLoadAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

// Stops with the first row that reaches the size, so it overshoots by less than one row. The size
// counts bytes, and the Thai letters take several each.
std::string SheetOfBytes(std::size_t bytes) {
  std::string csv = "Key,English,Thai,Notes\n";
  for (int row = 0; csv.size() < bytes; ++row)
    csv += fmt::format("key_{},\"Hello, friend number {}\",สวัสดี {},plain note {}\n", row, row, row, row);
  return csv;
}

// Both sheets are built before timing starts. The ratio shows how the cost grows: about 2 when
// time is linear in size, about 4 when it is quadratic.
void SheetToJson(benchmark::State& state) {
  const std::string ten = SheetOfBytes(10 << 20), twenty = SheetOfBytes(20 << 20);
  double tenSeconds = 0, twentySeconds = 0;
  for (auto _ : state) {
    std::string error;
    auto start = Clock::now();
    benchmark::DoNotOptimize(Halfday::Sheet::ToJson(ten, error));
    tenSeconds += Seconds(start);
    start = Clock::now();
    benchmark::DoNotOptimize(Halfday::Sheet::ToJson(twenty, error));
    twentySeconds += Seconds(start);
  }
  state.counters["10MB_s"] = tenSeconds / double(state.iterations());
  state.counters["20MB_over_10MB"] = twentySeconds / tenSeconds;
}
BENCHMARK(SheetToJson)->Unit(benchmark::kMillisecond)->Iterations(3);

void MeasureClipsAgainstFfprobe(benchmark::State& state) {
  Engine::Log::SetStderrEnabled(false);
  Scratch scratch("videos");
  // The tool keeps a reference to this list, so it is declared first and outlives the tool. It can
  // be empty because measuring touches only the files.
  Halfday::TimelineVideoTrack::TimelineList none;
  std::ostringstream lines;
  Halfday::ToolReport report(lines);
  Halfday::TimelineVideoTrack tool(none, report);
  for (int i = 0; i < 20; ++i) {
    const fs::path file = scratch.Path() / fmt::format("Clip_{:02}.mp4", i);
    // Clip i gets 30 + i frames at 30 per second, so lengths run from 1 second to about 1.63.
    // Making them happens outside the timed loop.
    const std::string make = fmt::format(
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=gray:size=64x64:rate=30 -frames:v {} "
        "-c:v mpeg4 '{}'",
        30 + i, file.string());
    if (std::system(make.c_str()) != 0) {
      state.SkipWithError("ffmpeg could not make the clips");
      return;
    }
    tool._videoFileDatas.push_back({file.string(), file.stem().string()});
  }
  double probe = 0, measured = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    for (const auto& data : tool._videoFileDatas) {
      const std::string command = "ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                                  "stream=nb_read_packets,r_frame_rate -of csv=p=0 '" + data.Path + "' >/dev/null";
      // The reference time includes starting a shell and an ffprobe process for each file, while
      // the tool decodes inside this process.
      benchmark::DoNotOptimize(std::system(command.c_str()));
    }
    probe += Seconds(start);
    start = Clock::now();
    // ProcessAllVideos appends, so without this the list would grow by 20 entries each round.
    tool.VideoClipInfoList.clear();
    tool.ProcessAllVideos();
    measured += Seconds(start);
  }
  state.counters["ratio_to_ffprobe"] = measured / probe;
}
BENCHMARK(MeasureClipsAgainstFfprobe)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
