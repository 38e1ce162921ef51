// The dialogue test scene: TestDialog logs what the dialogue system reports while a
// conversation runs, SelectID as each entry finds it changed.
#include "authoring/harness/TestDialog.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/UIComponents.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>

namespace {

TEST(TestDialogScene, LogsTheConversationAsItRuns) {
  Engine::RuntimeOptions options;
  options.Application.AssetsDir = std::filesystem::path(std::getenv("HALFDAY_TEST_FIXTURES")) / "authoring" / "testdialog";
  options.Application.DataDir = std::filesystem::temp_directory_path() /
                                ("halfday-testdialog-" + std::to_string(TestSupport::ThisProcessId()));
  TestSupport::LogCapture log;
  Engine::Runtime runtime(options);
  Engine::RegisterUIComponents();
  Halfday::RegisterHarnessComponents();
  Engine::ComponentRegistry::Global().Register<Engine::DialogueManager>();
  auto scene = Engine::LoadSceneFromAssets("TestDialog", Engine::LoadSceneMode::Single);
  ASSERT_TRUE(scene.IsValid());
  runtime.Tick();
  auto* system = Engine::DialogueManager::Instance();
  ASSERT_TRUE(system);
  // What scene data would bind: the chosen response to the handler.
  auto dialog = runtime.Scenes().FindFirst<Halfday::TestDialog>();
  ASSERT_TRUE(dialog);
  system->Conversations().ResponseSelected.Add(
      [&](const Engine::DialogueResponse& r) { dialog->OnSelectResponseHandler("Menu", r); });
  system->Start();
  runtime.Tick();
  system->StartConversation("Pick");
  runtime.TickFrames(30, 1.0 / 60);
  ASSERT_TRUE(system->Conversations().IsMenuOpen());
  ASSERT_TRUE(system->Conversations().ChooseResponse(0));
  runtime.TickFrames(5, 1.0 / 60);

  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "OnConversationStarted"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "OnReceivedUpdateTrigger"));
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "OnSelectResponseHandler Menue : 1:2"));
  // The handler reads SelectID before the chosen entry's script runs.
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Info, "ID 3"));
  // The watch logs SelectID on each entry that finds it changed: 0, 3, then 5.
  std::vector<std::string> ids;
  for (const auto& line : log.Lines())
    if (line.text.size() == 1 && std::isdigit(static_cast<unsigned char>(line.text[0]))) ids.push_back(line.text);
  EXPECT_EQ(ids, (std::vector<std::string>{"0", "3", "5"}));
  ASSERT_TRUE(dialog->_response);
  EXPECT_EQ(dialog->_response->EntryId, 2);
  EXPECT_EQ(dialog->_subtitle, "Dusk Ward");
  runtime.Shutdown();
  std::filesystem::remove_all(options.Application.DataDir);
}

}  // namespace
