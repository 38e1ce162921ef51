// The HUD, the status panel and the dial on the demo database with real Lua, the shipped
// templates and a null renderer, on the virtual clock.
#include "core/ui/UIFocusAnimation.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "screens/hud/ApplicationDetail.h"
#include "screens/hud/SmallScreens.h"
#include "screens/hud/UIPlayerHUD.h"
#include "screens/hud/UIPlayerStatus.h"
#include "screens/hud/UIRelationship.h"
#include "story/inventory/PlayerInventory.h"
#include "story/state/StoryStore.h"
#include "tests/story/state/StoryFixture.h"

#include <cmath>

namespace {

using namespace Halfday;
using Engine::LuaValue;
using TestSupport::StoryRun;

class HudTest : public TestSupport::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    Engine::RegisterUIComponents();
    RegisterUIHelperComponents();
    RegisterHudScreenComponents();
    run = std::make_unique<StoryRun>(_data, std::vector<std::string>{"0", "1", "2", "3", "7", "11"},
                                     HALFDAY_TEST_ASSETS_DIR);
    ui = std::make_unique<Engine::UISystem>(run->Runtime(), &renderer);
    run->StartDialogue();
  }
  void TearDown() override {
    for (const auto& t : templates) Engine::GameObject::DestroyImmediate(t);
    templates.clear();
    ui.reset();
    run.reset();
    StoryTest::TearDown();
  }
  Engine::Ref<Engine::GameObject> Open(const std::string& name) {
    auto templ = Engine::LoadTemplate(name);
    EXPECT_TRUE(templ) << name;
    if (!templ) return nullptr;
    templates.push_back(templ);
    return Engine::Instantiate(templ);
  }
  static void SetItem(const char* item, int amount) { StoryStore::SetItemField(item, "Amount", LuaValue(amount)); }
  static int Item(const char* item) { return StoryStore::ItemField(item, "Amount").AsInt(); }
  std::size_t Watches() { return run->Dialogue().Watchers().Count(); }
  int SavesLogged() const {
    int saves = 0;
    for (const auto& line : _log.Lines()) saves += line.text.find("SAVE currenSlotIndex") != std::string::npos;
    return saves;
  }

  // A HUD screen with its two texts and its controller, as the gameplay scene places them.
  struct Hud {
    Engine::Ref<UIPlayerHUD> screen;
    Engine::Ref<PlayerHUDController> controller;
  };
  Hud MakeHud() {
    auto object = Engine::GameObject::Create("UIPlayerHUD");
    object->SetActive(false);
    object->AddComponent<Engine::Canvas>();
    object->AddComponent<Engine::CanvasGroup>();
    Hud hud;
    hud.screen = object->AddComponent<UIPlayerHUD>();
    hud.screen->_hpTxt = Engine::GameObject::Create("HP", object)->AddComponent<Engine::Text>();
    hud.screen->_moneyTxt = Engine::GameObject::Create("Money", object)->AddComponent<Engine::Text>();
    hud.controller = object->AddComponent<PlayerHUDController>();
    hud.controller->_playerHUD = hud.screen;
    object->SetActive(true);
    return hud;
  }

  Engine::NullRenderer renderer{1280, 720};
  std::unique_ptr<StoryRun> run;
  std::unique_ptr<Engine::UISystem> ui;
  std::vector<Engine::Ref<Engine::GameObject>> templates;
};

TEST_F(HudTest, TheHudShowsTheAmountsAtOnceFollowsTheStoreAndStopsWithItsController) {
  SetItem("Money", 0);
  SetItem("HP", 100);
  const std::size_t before = Watches();
  Hud hud = MakeHud();
  run->Runtime().Tick();  // first frame
  EXPECT_EQ(hud.screen->_hpTxt->GetText(), "100");
  EXPECT_EQ(hud.screen->_moneyTxt->GetText(), "0");
  EXPECT_EQ(Watches(), before + 2);

  SetItem("Money", 50);
  EXPECT_EQ(hud.screen->_moneyTxt->GetText(), "0");
  run->Runtime().Tick();
  EXPECT_EQ(hud.screen->_moneyTxt->GetText(), "50");
  SetItem("HP", 7);
  run->Runtime().Tick();
  EXPECT_EQ(hud.screen->_hpTxt->GetText(), "7");

  // Destroyed, its watches end and the texts it wrote are left alone.
  Engine::GameObject::Destroy(std::static_pointer_cast<Engine::Component>(hud.controller));
  run->Runtime().Tick();
  EXPECT_EQ(Watches(), before);
  SetItem("Money", 80);
  run->Runtime().Tick();
  EXPECT_EQ(hud.screen->_moneyTxt->GetText(), "50");
}

// The dialogue system may end and a new one start while the HUD lives (a reload): the HUD's
// end then takes none of the new system's watchers with it.
TEST_F(HudTest, AHudOutlivingItsDialogueSystemEndsWithoutTouchingTheNextOne) {
  Hud hud = MakeHud();
  run->Runtime().Tick();
  run->StopDialogue();
  run->StartDialogue();
  const std::size_t fresh = Watches();
  ASSERT_GT(fresh, 0u);  // the save component watches the slot
  SetItem("Money", 3);
  run->Runtime().Tick();
  EXPECT_NE(hud.screen->_moneyTxt->GetText(), "3");  // its watches went with the old system
  auto money = hud.screen->_moneyTxt;
  Engine::GameObject::Destroy(hud.screen->Owner().shared_from_this());
  run->Runtime().Tick();
  EXPECT_EQ(Watches(), fresh);
  SetItem("Money", 4);
  run->Runtime().Tick();
  EXPECT_NE(money->GetText(), "4");
}

TEST_F(HudTest, TheStatusPanelFillsOnShowFollowsTheStoreAndItsButtonsAddAndSave) {
  for (auto [item, amount] : {std::pair{"Body", 3}, {"Brain", 4}, {"Heart", 5}, {"Sense", 6}}) SetItem(item, amount);
  run->Save->SetSlotIndex(1);
  PlayerInventory::Instance();
  const std::size_t before = Watches();
  auto object = Open("UIPlayerStatus");
  ASSERT_TRUE(object);
  auto controller = object->GetComponent<UIPlayerStatusController>();
  auto view = object->GetComponent<UIPlayerStatus>();
  ASSERT_TRUE(controller && view && view->BodyText && view->BrainText && view->HeartText && view->SenseText);
  run->Runtime().Tick();  // first frame: shown, filled, watching
  EXPECT_EQ(view->BodyText->GetText(), "3");
  EXPECT_EQ(view->BrainText->GetText(), "4");
  EXPECT_EQ(view->HeartText->GetText(), "5");
  EXPECT_EQ(view->SenseText->GetText(), "6");
  EXPECT_EQ(Watches(), before + 4);

  SetItem("Heart", 9);
  run->Runtime().Tick();
  EXPECT_EQ(view->HeartText->GetText(), "9");
  EXPECT_TRUE(_log.Contains(Engine::LogLevel::Info, "OnHeartStatusChanged"));

  // The brain button, pressed twice through its binding in the template.
  Engine::Ref<Engine::Button> brain;
  for (const auto& row : controller->Panel->Owner().Children())
    if (row->Name() == "BrainRow")
      for (const auto& child : row->Children())
        if (auto b = child->GetComponent<Engine::Button>()) brain = b;
  ASSERT_TRUE(brain);
  _log.Clear();
  brain->onClick.Invoke();
  brain->onClick.Invoke();
  EXPECT_EQ(Item("Brain"), 6);
  EXPECT_EQ(SavesLogged(), 2);
  run->Runtime().Tick();
  EXPECT_EQ(view->BrainText->GetText(), "6");

  auto brainText = view->BrainText;
  Engine::GameObject::Destroy(object);
  run->Runtime().Tick();
  EXPECT_EQ(Watches(), before);
  SetItem("Brain", 1);
  run->Runtime().Tick();
  EXPECT_EQ(brainText->GetText(), "6");  // nothing is written to the destroyed panel
}

// The needle's tip in screen pixels, from the draw list (the needle is the last quad drawn).
Engine::Vector2 NeedleTip(const Engine::NullRenderer& renderer) {
  const auto& v = renderer.Frame().back().Vertices();
  const auto& quad = std::vector<Engine::RenderVertex>(v.end() - 4, v.end());
  // Top left and top right corners of the needle rectangle (pivot at its foot).
  return {(quad[1].position.x + quad[2].position.x) / 2, (quad[1].position.y + quad[2].position.y) / 2};
}

TEST_F(HudTest, TheDialTurnsClockwiseToItsPercentOverTheAngleValueNotTheShortWay) {
  auto object = Open("UIRelationship");
  ASSERT_TRUE(object);
  auto dial = object->GetComponent<UIRelationship>();
  ASSERT_TRUE(dial);
  dial->_ease = Engine::Ease::Linear;
  run->Runtime().Tick();  // shown: 0 % is the min offset, 45° clockwise from rest
  EXPECT_NEAR(dial->DialAngle(), 315, 1e-3);

  dial->_offsetMinAngle = 0;
  dial->UpdatePercent(100.0f / 3, 0);  // 90° clockwise: the needle points right on screen
  run->Runtime().Tick();
  Engine::Vector2 centre{640, 360};
  Engine::Vector2 tip = NeedleTip(renderer);
  EXPECT_NEAR(tip.x - centre.x, 100, 0.5);
  EXPECT_NEAR(tip.y - centre.y, 0, 0.5);

  // 50 % of 270 with the 45° offset: 180° clockwise, reached in the second given.
  dial->_offsetMinAngle = 45;
  dial->UpdatePercent(50, 1);
  run->Runtime().TickFrames(10, 0.05);
  EXPECT_NEAR(dial->DialAngle(), 270 + (180 - 270) * 0.5f, 0.5);  // from 270 down to 180, by value
  run->Runtime().TickFrames(12, 0.05);
  EXPECT_NEAR(dial->DialAngle(), 180, 1e-3);
  EXPECT_FLOAT_EQ(dial->_currentAngle, 135);

  // From 10° counterclockwise to 10° clockwise of rest the value runs 10 → 350 through 180.
  dial->_maxAngle = 10;
  dial->_offsetMinAngle = -20;
  dial->UpdatePercent(100, 0);
  run->Runtime().Tick();
  ASSERT_NEAR(dial->DialAngle(), 10, 1e-3);
  dial->_offsetMinAngle = 0;
  dial->UpdatePercent(100, 1);
  run->Runtime().TickFrames(10, 0.05);
  EXPECT_NEAR(dial->DialAngle(), 180, 0.5);

  // A new turn stops the running one.
  dial->UpdatePercent(0, 0);
  run->Runtime().TickFrames(20, 0.05);
  EXPECT_NEAR(dial->DialAngle(), 0, 1e-3);
}

TEST_F(HudTest, TheVersionTextAndTheSmallScreensStartAsTheyShould) {
  auto object = Engine::GameObject::Create("Detail");
  object->SetActive(false);
  auto view = object->AddComponent<UIApplicationDetail>();
  view->_versionTxt = Engine::GameObject::Create("Version", object)->AddComponent<Engine::Text>();
  object->AddComponent<ApplicationDetailPresenter>();
  object->SetActive(true);

  auto screen = [](const char* name, auto tag) {
    using Screen = typename decltype(tag)::type;
    auto o = Engine::GameObject::Create(name);
    o->AddComponent<Engine::Canvas>();
    o->AddComponent<Engine::CanvasGroup>()->SetAlpha(0);
    return o->AddComponent<Screen>();
  };
  auto place = screen("Place", std::type_identity<UIPlace>{});
  auto timeline = screen("Timeline", std::type_identity<UITimeline>{});
  run->Runtime().TickFrames(3);
  EXPECT_EQ(view->_versionTxt->GetText(), "Version : " HALFDAY_TEST_VERSION);
  EXPECT_FLOAT_EQ(place->CanvasGroup()->Alpha(), 1);
  EXPECT_FLOAT_EQ(timeline->CanvasGroup()->Alpha(), 0);
}

}  // namespace
