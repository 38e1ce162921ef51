/*
 * Runs one of three data tools chosen by the first argument and turns the outcome into an exit
 * code. RunDataTool finds the verb in a table, parses the remaining arguments against that verb's
 * options and checks the required ones before calling its function. The verb functions therefore
 * read required options without testing them. Each gives its tool a ToolReport, which prints
 * messages and remembers whether there was a problem.
 */
#include "tools/halfday-data/DataCommand.h"

#include "authoring/common/ToolArguments.h"
#include "authoring/common/ToolReport.h"
#include "authoring/data/DialogueEntriesGenerator.h"
#include "authoring/data/FileNameList.h"
#include "authoring/data/NodeUpdateSaveSlot.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/FileSystem.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace Halfday::Tools {

namespace {

// These values are the process-level contract stated in kUsage, so the two must change together.
constexpr int kClean = 0;
constexpr int kProblem = 1;
constexpr int kRefused = 2;

constexpr const char* kUsage =
    "usage: halfday-data VERB [options]\n"
    "  questions --database FILE --out FILE\n"
    "      the dialogue database's questions and their answers as CSV (UTF-8 with a byte-order mark)\n"
    "  node-slots --csv FILE --template FILE\n"
    "      sets _gameSlot of every flowchart node whose id contains a CSV line's id part; nothing else changes\n"
    "  file-list --root DIR [--extensions LIST] [--paths] [--with-extension] [--include-hidden] [--out FILE]\n"
    "      the file names under DIR, one per line (names without type unless asked)\n"
    "Exit 0 clean, 1 when the run reported a problem, 2 on bad arguments or input (nothing written).\n";

// Options lists what the parser accepts, Needed the options that must be present. An option that
// is in Options only has to be tested by the Run function.
struct Verb {
  const char* Name;
  OptionSpec Options;
  std::vector<std::string> Needed;
  int (*Run)(const ToolArguments&, std::ostream& out, std::ostream& err);
};

int Questions(const ToolArguments& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto database = Engine::DialogueDatabase::LoadFile(*args.Value("--database"), &error);
  // The comma operator writes the message first and then yields the exit code; the other early
  // returns use the same form.
  if (!database) return err << "halfday-data: " << error << '\n', kRefused;
  ToolReport report(out);
  DialogueEntriesGenerator generator(report);
  generator.GetMessage(*database);
  generator.ConvertToCSV(*args.Value("--out"));
  return report.HadProblem() ? kProblem : kClean;
}

// Patches the template in memory and replaces the file only at the end, so a failure before that
// leaves it as it was.
int NodeSlots(const ToolArguments& args, std::ostream& out, std::ostream& err) {
  std::string csv, text, error;
  const std::string templateFile = *args.Value("--template");
  if (!Engine::Files::ReadText(*args.Value("--csv"), csv, &error) ||
      !Engine::Files::ReadBytes(templateFile, text, &error))
    return err << "halfday-data: " << error << '\n', kRefused;
  ToolReport report(out);
  NodeUpdateSaveSlot tool(report);
  // The CSV has to be loaded into the tool before the template is patched.
  tool.ReadCSV(csv);
  std::string patched;
  try {
    patched = tool.UpdateSaveSlot(text);
  } catch (const std::exception& e) {
    return err << "halfday-data: " << templateFile << ": " << e.what() << "; nothing written\n", kRefused;
  }
  // An unchanged result is not written back, so a run with nothing to do leaves the file
  // untouched. A failed replacement counts as a problem, not as refused input.
  if (patched != text && !Engine::Files::ReplaceFile(templateFile, patched, &error))
    return err << "halfday-data: " << error << '\n', kProblem;
  return report.HadProblem() ? kProblem : kClean;
}

// Without --out the list itself goes to stdout, which keeps it usable in a pipe.
int FileList(const ToolArguments& args, std::ostream& out, std::ostream& err) {
  const auto file = args.Value("--out");
  // With the list on stdout, the tool's own lines go to stderr.
  ToolReport report(file ? out : err);
  FileNameList list(report);
  list.rootPath = *args.Value("--root");
  list.extensionsCsv = args.Value("--extensions").value_or("");
  // --paths and --include-hidden switch off settings of the list, hence the negations.
  list.namesOnly = !args.Flag("--paths");
  list.includeExtension = args.Flag("--with-extension");
  list.ignoreHiddenAndSystem = !args.Flag("--include-hidden");
  // A failed Generate is treated as bad input and exits 2, while a failed save exits 1.
  if (!list.Generate()) return kRefused;
  if (!file) {
    out << list.preview;
    return kClean;
  }
  if (!list.SaveToPath(*file)) return kProblem;
  return report.HadProblem() ? kProblem : kClean;
}

}  // namespace

int RunDataTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const Verb verbs[] = {
      {"questions", {{"--database", "--out"}, {}}, {"--database", "--out"}, Questions},
      {"node-slots", {{"--csv", "--template"}, {}}, {"--csv", "--template"}, NodeSlots},
      {"file-list", {{"--root", "--extensions", "--out"}, {"--paths", "--with-extension", "--include-hidden"}},
       {"--root"}, FileList},
  };
  // This test also protects the use of args[0] and args.begin() + 1 below.
  if (args.empty()) return err << kUsage, kRefused;
  // --help is looked for in any position and before the verb, so it works with an unknown verb or
  // missing options, prints to out and exits 0.
  const bool help = std::find(args.begin(), args.end(), std::string("--help")) != args.end();
  if (help) return out << kUsage, kClean;
  for (const auto& verb : verbs) {
    if (args[0] != verb.Name) continue;
    ToolArguments parsed;
    std::string error;
    if (!parsed.Parse({args.begin() + 1, args.end()}, verb.Options, error))
      return err << "halfday-data: " << error << '\n' << kUsage, kRefused;
    // Stops at the first required option that is absent: file-list without --root prints
    // "halfday-data: file-list needs --root" and exits 2.
    for (const auto& needed : verb.Needed)
      if (!parsed.Value(needed)) return err << "halfday-data: " << verb.Name << " needs " << needed << '\n', kRefused;
    return verb.Run(parsed, out, err);
  }
  return err << "halfday-data: unknown verb '" << args[0] << "'\n" << kUsage, kRefused;
}

}  // namespace Halfday::Tools
