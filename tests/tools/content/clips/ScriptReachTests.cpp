// What a conversation's script chooses, as the loader data check reads it: a Clip write plays the
// node written before it, so a Clip written first chooses nothing.
#include "tools/halfday-content/ClipChecks.h"

#include <gtest/gtest.h>

using namespace Tools::Content;

TEST(ScriptReach, AClipWriteChoosesTheNodeWrittenBeforeIt) {
  struct Case {
    const char* script;
    std::vector<std::string> chosen;
  } cases[] = {
      {"Actor['Teyra'].DayNode = 'Teyra_Prologue_S2'; Variable['Clip'] = 'Teyra_Prologue_S2'", {"Teyra_Prologue_S2"}},
      {R"(Actor["Volmarin"].NightNode = "V_S2"; Variable["Clip"] = "anything")", {"V_S2"}},
      {"Variable['Clip'] = 'Teyra_Event1_S1'; Actor['Teyra'].DayNode = 'Teyra_Event1_S1'", {}},
      {"Actor['Teyra'].DayNode = 'A'; Actor['Teyra'].DayNode = 'B'; Variable['Clip'] = 'B'", {"B"}},
      {"Actor['Teyra'].DayNode = 'Teyra_Event1_S1'; Actor['Teyra'].DayConversation = 'Teyra_Day2'", {}},
      {"Variable['IsContinueScene'] = false", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipsChosenBy(c.script), c.chosen) << c.script;
}
