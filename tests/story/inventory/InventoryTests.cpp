// The player inventory on the demo database, fed by the game signals, with popups taken from
// real pools.
#include "core/keys/CanvasKeys.h"
#include "core/pools/ObjectPoolManager.h"
#include "story/inventory/PlayerInventory.h"
#include "story/inventory/PopupTargets.h"
#include "story/signals/GameSignal.h"
#include "story/state/StoryStore.h"
#include "tests/story/state/StoryFixture.h"

#include <limits>

namespace {

using namespace Halfday;
using Engine::LogLevel;
using Engine::LuaValue;
using TestSupport::StoryRun;

// Sends game signals to the player inventory and checks the stored amounts, the inventory's own
// totals and the popups shown. The popup components here record what they are given, so tests can
// read it back. The fixture starts a dialogue to provide the store; a test then fills the pools,
// or leaves them out, and places the inventory before signalling. Signals are handled inside the
// call, so results are read without a tick. The last two tests need no fixture: one runs without a
// dialogue system, the other checks the sums alone.
class TestMessagePopup : public Engine::Component, public MessagePopupTarget {
  HALFDAY_COMPONENT(TestMessagePopup, "Tests.MessagePopup")
 public:
  std::string message;
  void SetMessage(const std::string& m) override { message = m; }
};

// Keeps the last portrait and number received, so a test can tell a change such as -2 from a total
// such as 6.
class TestRelationshipPopup : public Engine::Component, public RelationshipPopupTarget {
  HALFDAY_COMPONENT(TestRelationshipPopup, "Tests.RelationshipPopup")
 public:
  std::string portrait;
  int amount = 0;
  void SetRelationship(const std::string& p, int a) override {
    portrait = p;
    amount = a;
  }
};

class InventoryTest : public TestSupport::StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    Engine::ComponentRegistry::Global().Register<TestMessagePopup>();
    Engine::ComponentRegistry::Global().Register<TestRelationshipPopup>();
    run = std::make_unique<StoryRun>(_data);
    run->StartDialogue();
    pools = ObjectPoolManager::Instance();
  }
  // Templates are destroyed while the runtime still exists, and the references to pools and
  // inventory are dropped before the run that hosts them.
  void TearDown() override {
    // Detached templates and their components hold each other until torn down.
    for (const auto& templ : templates) Engine::GameObject::DestroyImmediate(templ);
    templates.clear();
    pools.reset();
    inventory.reset();
    run.reset();
    StoryTest::TearDown();
  }
  template <typename Popup>
  void Pool(std::string_view key) {
    // The template's name is the pool key, which Shown later matches as a prefix of the copies'
    // names. Being detached, the template itself is not among the scene's objects.
    auto templ = Engine::GameObject::CreateDetached(std::string(key));
    templ->AddComponent<Popup>();
    pools->CreateAssetToPool(templ, std::string(key));
    templates.push_back(templ);
  }
  void PoolAll() {
    Pool<TestMessagePopup>(CanvasKeys::MESSAGE_POPUP);
    Pool<TestMessagePopup>(CanvasKeys::HP_POPUP);
    Pool<TestRelationshipPopup>(CanvasKeys::CHARACTER_RELATIONSHIP);
  }
  void PlaceInventory() {
    inventory = PlayerInventory::Instance();
    run->Runtime().Tick();
  }
  // The popups of one template under the pools' GameObject root that are showing.
  template <typename Popup>
  std::vector<Engine::Ref<Popup>> Shown(std::string_view key) {
    // Results keep the order of the children. Tests rely on this when they read back() as the
    // newest popup, or [0] and [1] as the first and second signal.
    std::vector<Engine::Ref<Popup>> out;
    for (const auto& child : pools->Root(RootName::GameObject)->Children())
      if (child->ActiveSelf() && child->Name().starts_with(key))
        if (auto p = child->GetComponent<Popup>()) out.push_back(p);
    return out;
  }
  static int Item(const char* name) { return StoryStore::ItemField(name, "Amount").AsInt(); }
  static int Relationship(const char* actor) { return StoryStore::ActorField(actor, "Relationship").AsInt(); }

  std::unique_ptr<StoryRun> run;
  Engine::Ref<ObjectPoolManager> pools;
  Engine::Ref<PlayerInventory> inventory;
  std::vector<Engine::Ref<Engine::GameObject>> templates;
};

TEST_F(InventoryTest, MoneyAndHPSignalsAddToTheStoreAndShowTheChange) {
  PoolAll();
  PlaceInventory();
  struct Case {
    bool Money;
    int Start;
    int Amount;
    int Total;
    std::string Shown;
  };
  // The last two rows pass the int range: max - 5 + 10 stops at max, and min + 5 - 10 at min. The
  // popup still shows the requested 10 or -10, not the 5 that fitted.
  const std::vector<Case> cases{
      {true, 100, -30, 70, "-30"},
      {true, 0, 15, 15, "15"},
      {false, 100, -10, 90, "-10"},
      {false, 90, 25, 115, "25"},
      {true, std::numeric_limits<int>::max() - 5, 10, std::numeric_limits<int>::max(), "10"},
      {false, std::numeric_limits<int>::min() + 5, -10, std::numeric_limits<int>::min(), "-10"},
  };
  for (const auto& c : cases) {
    const char* item = c.Money ? "Money" : "HP";
    const auto key = c.Money ? CanvasKeys::MESSAGE_POPUP : CanvasKeys::HP_POPUP;
    SCOPED_TRACE(std::string(item) + " " + std::to_string(c.Start) + " + " + std::to_string(c.Amount));
    // Writes the start value straight to the store, so the handler must add to the stored amount.
    // The second row starts at 0 although the first left 70; adding to a remembered total would
    // give 85 instead of 15.
    StoryStore::SetItemField(item, "Amount", LuaValue(c.Start));
    // Popups from earlier rows with the same key are still showing, so the check is for one more
    // than before, not for one.
    const auto before = Shown<TestMessagePopup>(key).size();
    (c.Money ? GameSignal::OnUpdateMoney() : GameSignal::OnUpdateHP()).OnNext(c.Amount);
    EXPECT_EQ(Item(item), c.Total);
    EXPECT_EQ(c.Money ? inventory->Money : inventory->HP, c.Total);
    auto shown = Shown<TestMessagePopup>(key);
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back()->message, c.Shown);
  }
  EXPECT_EQ(_log.Count(LogLevel::Error), 0);
}

TEST_F(InventoryTest, ARelationshipSignalAddsToTheActorAndShowsItsPortraitWithTheChange) {
  PoolAll();
  PlaceInventory();
  StoryStore::SetActorField("Teyra", "Relationship", LuaValue(3));
  GameSignal::OnUpdateRelationship().OnNext({"Teyra", 5});
  EXPECT_EQ(Relationship("Teyra"), 8);
  GameSignal::OnUpdateRelationship().OnNext({"Teyra", -2});
  EXPECT_EQ(Relationship("Teyra"), 6);
  // Two signals, two popups, each with the change rather than the total.
  auto shown = Shown<TestRelationshipPopup>(CanvasKeys::CHARACTER_RELATIONSHIP);
  ASSERT_EQ(shown.size(), 2u);
  // The first popup is still showing, so the second signal must get another copy; reusing the
  // first would overwrite its 5 with -2.
  EXPECT_NE(shown[0], shown[1]);
  EXPECT_EQ(shown[0]->portrait, "Portrait_Teyra");
  EXPECT_EQ(shown[0]->amount, 5);
  EXPECT_EQ(shown[1]->amount, -2);
}

TEST_F(InventoryTest, AnEventClipThroughTheSignalMovesMoneyHPAndTheRelationship) {
  PoolAll();
  PlaceInventory();
  StoryStore::SetItemField("Money", "Amount", LuaValue(100));
  StoryStore::SetItemField("HP", "Amount", LuaValue(100));
  auto signal = Engine::GameObject::Create("GameSignal")->AddComponent<GameSignal>();
  // The clip carries the HP change before the money change: 100 - 10 gives 90 HP and 100 + 50
  // gives 150 money.
  signal->UpdateGameEventData({"Teyra_Event4", {true, -10, 50}, {true, CharacterEnum::Teyra, 5}, {}});
  EXPECT_EQ(Item("Money"), 150);
  EXPECT_EQ(Item("HP"), 90);
  EXPECT_EQ(Relationship("Teyra"), 5);
  EXPECT_EQ(Shown<TestMessagePopup>(CanvasKeys::MESSAGE_POPUP).size(), 1u);
  EXPECT_EQ(Shown<TestMessagePopup>(CanvasKeys::HP_POPUP).size(), 1u);
  EXPECT_EQ(Shown<TestRelationshipPopup>(CanvasKeys::CHARACTER_RELATIONSHIP).size(), 1u);
}

TEST_F(InventoryTest, WithoutPopupPoolsEveryChangeIsStillWritten) {
  PlaceInventory();
  StoryStore::SetItemField("Money", "Amount", LuaValue(100));
  GameSignal::OnUpdateMoney().OnNext(-30);
  // HP is not set in this test, so the 90 checked below also depends on the demo database starting
  // it at 100.
  GameSignal::OnUpdateHP().OnNext(-10);
  GameSignal::OnUpdateRelationship().OnNext({"Teyra", 5});
  EXPECT_EQ(Item("Money"), 70);
  EXPECT_EQ(Item("HP"), 90);
  EXPECT_EQ(Relationship("Teyra"), 5);
  EXPECT_EQ(_log.Count(LogLevel::Error), 3);  // one per missing pool
}

TEST_F(InventoryTest, ACharacterThatIsNoActorIsLoggedAndSkipped) {
  PoolAll();
  PlaceInventory();
  // Covers an unknown name, an empty one and a real actor in the wrong case, since names are
  // matched by exact case.
  for (const std::string name : {"Orvel", "", "teyra"}) {
    SCOPED_TRACE(name);
    // Cleared for each name, so an error left by the previous one can't satisfy the check.
    _log.Clear();
    GameSignal::OnUpdateRelationship().OnNext({name, 5});
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "\"" + name + "\" is no actor")) << name;
    // The field must still be nil: a refused name leaves no new entry in the store.
    EXPECT_TRUE(StoryStore::ActorField(name, "Relationship").IsNil());
  }
  EXPECT_TRUE(Shown<TestRelationshipPopup>(CanvasKeys::CHARACTER_RELATIONSHIP).empty());
  EXPECT_EQ(Relationship("Teyra"), 0);
}

TEST_F(InventoryTest, UpdateItemKeyAddsToTheItemAndSavesTheCurrentSlotOnce) {
  PlaceInventory();
  run->Save->SetSlotIndex(1);
  const int before = Item("Brain");
  // Drops the lines written while the slot was being chosen, so only saves made by UpdateItemKey
  // are counted.
  _log.Clear();
  inventory->UpdateItemKey("Brain", 1);
  EXPECT_EQ(Item("Brain"), before + 1);
  int saves = 0;
  // Each comparison adds 1 for a line holding the text and 0 otherwise, so the sum is the number
  // of saves.
  for (const auto& line : _log.Lines()) saves += line.text.find("SAVE currenSlotIndex 1") != std::string::npos;
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(StoryRun::SlotFileHolds("Save1"));
}

TEST_F(InventoryTest, SignalsAreHeardFromWakeUntilTheInventoryIsDestroyed) {
  PlaceInventory();
  GameSignal::OnUpdateHP().OnNext(-10);
  EXPECT_EQ(inventory->HP, 90);
  Engine::GameObject::Destroy(inventory->OwnerRef());
  // The tick lets the destruction finish. A handler still listening after it would take the stored
  // HP from 90 to 80.
  run->Runtime().Tick();
  GameSignal::OnUpdateHP().OnNext(-10);
  EXPECT_EQ(Item("HP"), 90);
}

TEST(InventoryWithoutDialogue, WakingWithoutADialogueSystemLogsRelationZero) {
  // The capture is created before the runtime and the inventory, so the line logged on waking is
  // caught.
  TestSupport::LogCapture log;
  Engine::Runtime runtime;
  auto inventory = PlayerInventory::Instance();
  runtime.Tick();
  EXPECT_TRUE(log.Contains(LogLevel::Info, "------->relation 0"));
  // A change without a store: nothing is written, nothing crashes.
  GameSignal::OnUpdateMoney().OnNext(5);
  EXPECT_EQ(inventory->Money, 5);
}

TEST(InventorySums, SumsHoldToTheInt32Range) {
  constexpr int max = std::numeric_limits<int>::max();
  constexpr int min = std::numeric_limits<int>::min();
  EXPECT_EQ(PlayerInventory::SaturatingAdd(max, 1), max);
  EXPECT_EQ(PlayerInventory::SaturatingAdd(min, -1), min);
  // The extremes cancel to -1 without any clamping, so only the final sum may be held to the
  // range, not the operands.
  EXPECT_EQ(PlayerInventory::SaturatingAdd(max, min), -1);
  EXPECT_EQ(PlayerInventory::SaturatingAdd(-30, 100), 70);
}

}  // namespace
