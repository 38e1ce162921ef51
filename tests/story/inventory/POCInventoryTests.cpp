// The prototype inventory on the demo database with real Lua and real save slots: its save
// traces, their silence after a disable, its money popup, its slot-0 load and the protected
// reads of its localized money text.
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "story/inventory/POCInventorySystem.h"
#include "story/inventory/PopupTargets.h"
#include "story/state/StoryStore.h"
#include "story/subtitles/LocalizedManager.h"
#include "tests/story/state/StoryFixture.h"

namespace {

using namespace Halfday;
using Engine::LogLevel;
using Engine::LuaValue;
using TestSupport::StoryRun;

class PocMessagePopup : public Engine::Component, public MessagePopupTarget {
  HALFDAY_COMPONENT(PocMessagePopup, "Tests.PocMessagePopup")
 public:
  std::string message;
  void SetMessage(const std::string& m) override { message = m; }
};

class POCInventoryTest : public TestSupport::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    Engine::ComponentRegistry::Global().Register<PocMessagePopup>();
    run = std::make_unique<StoryRun>(_data);
    run->StartDialogue();
  }
  void TearDown() override {
    for (const auto& templ : templates) Engine::GameObject::DestroyImmediate(templ);
    templates.clear();
    poc.reset();
    run.reset();
    StoryTest::TearDown();
  }
  void Place() {
    poc = Engine::GameObject::Create("POC")->AddComponent<POCInventorySystem>();
    run->Runtime().Tick();
  }
  // The lines written since the last call, colour tags and all.
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const auto& line : _log.Lines()) out.push_back(line.text);
    _log.Clear();
    return out;
  }
  static int Money() { return StoryStore::ItemField("Money", "Amount").AsInt(); }

  std::unique_ptr<StoryRun> run;
  Engine::Ref<POCInventorySystem> poc;
  std::vector<Engine::Ref<Engine::GameObject>> templates;
};

TEST_F(POCInventoryTest, ASaveIsTracedWhileEnabledAndSilentAfterADisableThenEnable) {
  Place();
  _log.Clear();
  ASSERT_TRUE(run->Save->Saves().SaveToSlot(1));
  auto lines = Lines();
  const std::string saveData = run->Dialogue().GetSaveData();
  std::vector<std::string> traced;
  for (const auto& l : lines)
    if (l.starts_with("<color=#00FF00FF>OnSave") || l.starts_with("Monety") || l.starts_with("saveData"))
      traced.push_back(l);
  EXPECT_EQ(traced,
            (std::vector<std::string>{"<color=#00FF00FF>OnSaveStarted </color>", "<color=#00FF00FF>OnSaveEnd </color>",
                                      "Monety Amount 100", "saveData " + saveData}));

  poc->Owner().SetActive(false);
  poc->Owner().SetActive(true);  // the handlers are added only when it wakes
  ASSERT_TRUE(run->Save->Saves().SaveToSlot(1));
  ASSERT_TRUE(run->Save->Saves().LoadFromSlot(1));
  for (const auto& l : Lines()) {
    EXPECT_FALSE(l.starts_with("<color=#00FF00FF>OnSave")) << l;
    EXPECT_FALSE(l.starts_with("<color=#00FF00FF>OnLoad")) << l;
  }
}

TEST_F(POCInventoryTest, UpdateMoneyAddsToTheStoreAndShowsTheAmount) {
  auto templ = Engine::GameObject::CreateDetached(std::string(CanvasKeys::MESSAGE_POPUP));
  templ->AddComponent<PocMessagePopup>();
  ObjectPoolManager::Instance()->CreateAssetToPool(templ, std::string(CanvasKeys::MESSAGE_POPUP));
  templates.push_back(templ);
  Place();
  poc->SetMoney(5);
  poc->UpdateMoney(10);
  EXPECT_EQ(Money(), 15);
  int shown = 0;
  for (const auto& child : ObjectPoolManager::Instance()->Root(RootName::GameObject)->Children())
    if (auto popup = child->GetComponent<PocMessagePopup>(); popup && child->ActiveSelf()) {
      EXPECT_EQ(popup->message, "10");
      ++shown;
    }
  EXPECT_EQ(shown, 1);
  // Without an HP pool the popup is missed, never the change.
  poc->SetHP(3);
  poc->UpdateHP(-1);
  EXPECT_EQ(StoryStore::ItemField("HP", "Amount").AsInt(), 2);
}

TEST_F(POCInventoryTest, LoadAppliesSlotZeroOnlyWhenTheDialogueSystemAcceptsIt) {
  Place();
  poc->SetMoney(7);
  poc->Save();
  poc->SetMoney(50);
  poc->Load();
  ASSERT_TRUE(poc->SaveGameData().has_value());
  EXPECT_EQ(Money(), 7);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "OnLoadEnd "));

  // A slot whose store data is not data is refused and changes nothing.
  Engine::SavedGame broken = *poc->SaveGameData();
  broken.List[0].Data = "os.exit()";
  run->Save->Storer().Store(0, broken);
  poc->SetMoney(50);
  poc->Load();
  EXPECT_EQ(Money(), 50);
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "refused"));
}

TEST_F(POCInventoryTest, TheLocalizedMoneyTraceReadsItsLuaTableProtected) {
  Place();
  poc->GetAllItem();
  EXPECT_FALSE(poc->Items().empty());
  _log.Clear();
  // No "POCTextTable" in Lua and no text table set: warnings, and the trace goes on.
  LocalizedManager::OnSelectedLanguage().OnNext(LanguageEnum::TH);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "Localization field :  language : TH"));
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "could not be read"));
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "langInt 1"));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);

  ASSERT_TRUE(run->Dialogue().Store().Run("POCTextTable = {[\"\"] = {l_Money = \"Baht\"}}", "test"));
  LocalizedManager::OnSelectedLanguage().OnNext(LanguageEnum::EN);
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "Result Baht"));

  // The money watch fires on the next update with the new value.
  _log.Clear();
  poc->SetMoney(42);
  run->Runtime().Tick();
  EXPECT_TRUE(_log.Contains(LogLevel::Info, "New Value 42"));
}

TEST_F(POCInventoryTest, WithoutADialogueSystemItWarnsAndGoesOn) {
  run->StopDialogue();
  Place();
  poc->GetAllItem();
  poc->GetItem();
  LocalizedManager::OnSelectedLanguage().OnNext(LanguageEnum::EN);
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "no dialogue system"));
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

}  // namespace
