/*
 * Finds the operation that the first two arguments name, gathers its input in a TimelineRun, runs
 * it and saves the timelines it changed. Help and unknown names are settled first; then come the
 * options, the CSV text, the folder and the --only list, each ending the run with exit 2 on
 * failure. The operation edits the loaded timelines in memory, and SaveChanged writes them only
 * after it has returned true. The exit code then joins the save result with the problems noted in
 * the shared ToolReport.
 */
#include "tools/halfday-timeline/TimelineCommand.h"

#include "authoring/timeline/StoryTrackKinds.h"
#include "engine/files/FileSystem.h"

#include <unistd.h>

#include <iostream>

namespace Halfday::Tools {

namespace {

// kRefused is returned only on paths that end before SaveChanged; kProblem can follow a run that
// did save files.
constexpr int kClean = 0;
constexpr int kProblem = 1;
constexpr int kRefused = 2;

std::vector<TimelineOperation> AllOperations() {
  std::vector<TimelineOperation> all;
  // The elements of a braced list are const, so each vector is copied into `list` by value, and
  // its entries can then be moved out.
  for (auto list : {AudioOperations(), VideoOperations(), DialogueOperations(), SubtitleOperations()})
    for (auto& op : list) all.push_back(std::move(op));
  return all;
}

// An empty verb lists the operations of all verbs.
void PrintUsage(std::ostream& out, const std::vector<TimelineOperation>& ops, std::string_view verb) {
  out << "usage: halfday-timeline VERB OPERATION --timelines DIR [options]\n"
         "Edits the story timelines (*.json) of DIR in place; changed files are replaced atomically.\n"
         "Exit 0 clean, 1 when the run reported a problem, 2 on bad arguments or input (nothing written).\n\n";
  for (const auto& op : ops)
    if (verb.empty() || op.Verb == verb) out << "  " << op.Verb << ' ' << op.Name << "  " << op.Help << '\n';
}

void PrintOperationHelp(std::ostream& out, const TimelineOperation& op) {
  out << "usage: halfday-timeline " << op.Verb << ' ' << op.Name << " --timelines DIR";
  if (op.OwnList) out << " [--only A,B]";
  if (op.NeedsCsv) out << " --csv FILE";
  // The name is skipped here because NeedsCsv has already printed it as FILE.
  for (const auto& v : op.Options.Values)
    if (v != "--csv") out << ' ' << v << " VALUE";
  for (const auto& f : op.Options.Flags) out << ' ' << f;
  out << "\n" << op.Help << '\n';
}

bool WantsHelp(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--help" || a == "-h") return true;
  return false;
}

}  // namespace

int RunTimelineTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto ops = AllOperations();
  // The same text serves two cases: no arguments is an error (stderr, exit 2), a lone --help is a
  // request (stdout, exit 0). The size check lets `audio --help` through to the listing for that
  // verb.
  if (args.empty() || (args.size() == 1 && WantsHelp(args))) {
    PrintUsage(args.empty() ? err : out, ops, {});
    return args.empty() ? kRefused : kClean;
  }
  const std::string& verb = args[0];
  const bool verbKnown = std::any_of(ops.begin(), ops.end(), [&](const auto& op) { return op.Verb == verb; });
  if (!verbKnown) {
    err << "halfday-timeline: unknown verb '" << verb << "'\n";
    PrintUsage(err, ops, {});
    return kRefused;
  }
  // A second argument with a leading dash is an option, so the operation name is missing: `audio
  // --timelines d` shows the audio operations and exits with 2.
  if (args.size() < 2 || args[1].starts_with("-")) {
    const bool help = WantsHelp(args);
    PrintUsage(help ? out : err, ops, verb);
    return help ? kClean : kRefused;
  }
  auto op = std::find_if(ops.begin(), ops.end(), [&](const auto& o) { return o.Verb == verb && o.Name == args[1]; });
  if (op == ops.end()) {
    err << "halfday-timeline: " << verb << " has no operation '" << args[1] << "'\n";
    PrintUsage(err, ops, verb);
    return kRefused;
  }
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  if (WantsHelp(rest)) {
    PrintOperationHelp(out, *op);
    return kClean;
  }

  // A copy, as the table is const. Options are added only where the operation uses them, so --only
  // or --csv elsewhere is refused as a bad argument.
  OptionSpec spec = op->Options;
  spec.Values.insert("--timelines");
  if (op->OwnList) spec.Values.insert("--only");
  if (op->NeedsCsv) spec.Values.insert("--csv");
  // isatty looks at the process's stdout, which says nothing about another stream passed as `out`;
  // hence the second test.
  ToolReport report(out, isatty(STDOUT_FILENO) && &out == &std::cout);
  // The values follow the field order of TimelineRun: five empty members, then the three
  // references. The report is declared first so that it outlives the run that refers to it.
  TimelineRun run{{}, {}, {}, {}, {}, out, err, report};
  std::string error;
  if (!run.Args.Parse(rest, spec, error)) {
    err << "halfday-timeline: " << error << '\n';
    PrintOperationHelp(err, *op);
    return kRefused;
  }
  const auto folder = run.Args.Value("--timelines");
  if (!folder) {
    err << "halfday-timeline: --timelines DIR is needed\n";
    return kRefused;
  }
  if (op->NeedsCsv) {
    const auto csv = run.Args.Value("--csv");
    if (!csv) {
      err << "halfday-timeline: --csv FILE is needed\n";
      return kRefused;
    }
    if (!Engine::Files::ReadText(*csv, run.CsvText, &error)) {
      err << "halfday-timeline: " << error << '\n';
      return kRefused;
    }
    run.CsvName = *csv;
  }

  std::vector<std::string> errors;
  // The whole folder loads before the operation starts, so one bad file stops the run before any
  // edit.
  if (!run.Folder.Load(*folder, StoryTrackKinds(), errors)) {
    for (const auto& e : errors) err << "halfday-timeline: " << e << '\n';
    err << "halfday-timeline: nothing written\n";
    return kRefused;
  }
  if (auto only = run.Args.Value("--only")) {
    if (!run.Folder.Select(SplitNameList(*only), run.Only, errors)) {
      for (const auto& e : errors) err << "halfday-timeline: " << e << '\n';
      return kRefused;
    }
  } else {
    // This copies the list, not the timelines: its shared pointers lead to the same objects, so an
    // edit made through Only is seen in the folder too.
    run.Only = run.Folder.Timelines();
  }

  // Edits made before a refusal exist only in memory and are dropped with the run.
  if (!op->Run(run)) {
    err << "halfday-timeline: nothing written\n";
    return kRefused;
  }
  std::vector<std::string> saved;
  // Saving can succeed for some files and fail for others, so both lists are printed. `errors` is
  // still empty before this call, because each earlier step that failed has returned.
  const bool savedAll = run.Folder.SaveChanged(saved, errors);
  for (const auto& name : saved) out << "saved " << name << '\n';
  for (const auto& e : errors) err << "halfday-timeline: " << e << '\n';
  return !savedAll || report.HadProblem() ? kProblem : kClean;
}

}  // namespace Halfday::Tools
