// halfday-content --source DIR --out DIR: builds the demo story's data (the assets folder) from
// its text sources. Every source is read and checked before anything is written; a refusal
// writes nothing, lists each fault as FILE:LINE on stderr and exits 1.
#include "tools/halfday-content/ClipStage.h"
#include "tools/halfday-content/ContentBuild.h"
#include "tools/halfday-content/DialogueDatabaseWriter.h"
#include "tools/halfday-content/FlowchartStage.h"
#include "tools/halfday-content/StoryChecks.h"
#include "tools/halfday-content/StoryStage.h"
#include "tools/halfday-content/TableStage.h"

#include <iostream>
#include <string>

namespace {

using namespace Tools::Content;

// The stages in order: readers first, then the writers, which may read all that was read.
// Each side adds its own lines here; a stage lives in its own file.
constexpr ContentStage kStages[] = {
    {"localization tables (read)", ReadTables},
    {"story (read)", ReadStory},
    {"story rules", CheckStory},
    {"localization tables", WriteTables},
    {"dialogue database", WriteDialogueDatabase},
    {"clips, slots and loader data", RunClipStage},
    {"flowchart tables and pictures", RunFlowchartStage},
};

}  // namespace

int main(int argc, char** argv) {
  std::string source;
  std::string out;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--source") source = argv[i + 1];
    else if (option == "--out") out = argv[i + 1];
    else source.clear(), out.clear(), i = argc;
  }
  if (argc != 5 || source.empty() || out.empty()) {
    std::cerr << "usage: halfday-content --source DIR --out DIR\n";
    return 64;
  }
  return RunContentBuild(kStages, source, out, std::cout, std::cerr);
}
