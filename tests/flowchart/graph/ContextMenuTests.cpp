// The kit's context menu: which items each selection shows, the width fields' "-", the
// duplicate, the points slider and the other edits, refreshed at the end of the frame.
#include "tests/flowchart/graph/GraphFixture.h"

#include "flowchart/graph/ContextButtonItems.h"
#include "flowchart/graph/ContextConnectionItems.h"
#include "flowchart/graph/ContextLabelItems.h"
#include "flowchart/graph/ContextMenuManager.h"
#include "flowchart/graph/ContextTemplateItems.h"

#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIComponents.h"
#include "flowchart/graph/GraphRegistration.h"

#include <set>

namespace GraphTest {
namespace {

using Engine::GameObject;

// Builds a graph of three nodes and a menu of twelve items by hand, then lets the tests change the
// selection or fire UI events and look at the items and the graph. The selection lives in
// PLXSystemManager and not in the fixture. The menu follows it only when a frame ends, so a test
// must run Frames after selecting and before reading what the menu shows.
class ContextMenu : public GraphFixture {
 protected:
  NodeParts a, b, c;
  Ref<GameObject> menuObject;
  ContextMenuManager* menu = nullptr;
  // The menu's items by object name, for Shown and for tests that need a component of an item. The
  // names serve only as keys for the tests.
  std::map<std::string, Ref<GameObject>> items;
  Ref<Engine::Text> label;
  Ref<Engine::InputField> widthStart, widthEnd, defaultStart, defaultEnd;
  Ref<Engine::Slider> slider;
  Ref<Engine::Toggle> toggle;
  Ref<Engine::Dropdown> curve;
  std::vector<Ref<Engine::Button>> colours;

  // Creates the item under the menu object and records it. Names must be unique, because a second
  // item of the same name would replace the first in the map while both stay in the menu.
  Ref<GameObject> Item(const std::string& name) {
    auto object = GameObject::Create(name, menuObject);
    Engine::RectTransform::Ensure(*object);
    items[name] = object;
    return object;
  }
  // Parts inside an item are not recorded in the map, so Shown reports whole items only.
  Ref<GameObject> Child(const Ref<GameObject>& parent, const std::string& name) {
    auto object = GameObject::Create(name, parent);
    Engine::RectTransform::Ensure(*object);
    return object;
  }
  // Width fields on the second and third child, as the menu's layout has them.
  std::pair<Ref<Engine::InputField>, Ref<Engine::InputField>> WidthFields(const Ref<GameObject>& item) {
    Child(item, "Caption")->AddComponent<Engine::Text>();
    // A braced list is evaluated from left to right, so Start is created before End and the two
    // keep their places as second and third child.
    return {Child(item, "Start")->AddComponent<Engine::InputField>(), Child(item, "End")->AddComponent<Engine::InputField>()};
  }

  // The order matters: component types are registered first, then come the graph and its nodes,
  // and then the menu is filled while inactive. It is switched on only once every item and the
  // graph manager are in place.
  void SetUp() override {
    Engine::RegisterUIComponents();  // the duplicate copies nodes by their registered fields
    Halfday::RegisterFlowchartGraphComponents();
    MakeGraph();
    a = AddNode("A", {300, 300});
    b = AddNode("B", {800, 300});
    c = AddNode("C", {800, 800});
    // The IDs repeat the object names, so tests can expect "A" as a label and as the ID of a
    // copied node.
    for (auto* n : {&a, &b, &c}) n->node->SetID(n->node->Owner().Name());
    menuObject = GameObject::Create("Menu", canvas);
    Engine::RectTransform::Ensure(*menuObject);
    menuObject->SetActive(false);  // its items are listed when it wakes

    label = Child(Item("Label"), "Text")->AddComponent<Engine::Text>();
    items["Label"]->AddComponent<SelectedElementLabelItem>();
    Item("Remove")->AddComponent<Engine::Button>();
    items["Remove"]->AddComponent<RemoveElementsButtonItem>();
    Item("Duplicate")->AddComponent<Engine::Button>();
    items["Duplicate"]->AddComponent<DuplicateNodeButtonItem>();
    auto colour = Item("Colour");
    // The caption comes first so that the panel with the swatches is the second child.
    Child(colour, "Caption");
    auto panel = Child(colour, "Panel");
    // Red is created first and blue second, so colours[0] is the red button.
    for (Engine::Color k : {Engine::Color{1, 0, 0, 1}, Engine::Color{0, 0, 1, 1}}) {
      auto swatch = Child(panel, "Swatch");
      swatch->AddComponent<Engine::Image>()->SetColor(k);
      colours.push_back(swatch->AddComponent<Engine::Button>());
    }
    colour->AddComponent<SetElementsColorItem>();
    toggle = Child(Item("Animation"), "Toggle")->AddComponent<Engine::Toggle>();
    items["Animation"]->AddComponent<SetConnectionAnimationActiveToggleItem>();
    slider = Child(Item("Points"), "Slider")->AddComponent<Engine::Slider>();
    // The range must reach the 20 and 12.7 that ConnectionEdits puts on this slider.
    slider->SetMaxValue(100);
    items["Points"]->AddComponent<SetConnectionAnimationPointsSliderItem>();
    std::tie(widthStart, widthEnd) = WidthFields(Item("Width"));
    items["Width"]->AddComponent<SetConnectionWidthInputItem>();
    curve = Item("Curve")->AddComponent<Engine::Dropdown>();
    items["Curve"]->AddComponent<SetCurveStyleDropdownItem>();
    Item("Align")->AddComponent<SetNodesAlignmentItem>();
    Item("Empty")->AddComponent<EmptyContextItem>();
    std::tie(defaultStart, defaultEnd) = WidthFields(Item("DefaultWidth"));
    items["DefaultWidth"]->AddComponent<DefaultConnectionWidthInputItem>();
    Item("DefaultCurve")->AddComponent<Engine::Dropdown>();
    items["DefaultCurve"]->AddComponent<DefaultCurveStyleDropdownItem>();

    menu = menuObject->AddComponent<ContextMenuManager>().get();
    // shared_from_this works only on an object already owned by a shared pointer, and it gives the
    // base type, hence the cast back to GraphManager.
    menu->SetGraphManager(std::static_pointer_cast<GraphManager>(manager->shared_from_this()));
    menuObject->SetActive(true);
    Frames(2);
  }

  // Returns a set, so comparisons depend on which items are active and not on their order in the
  // menu.
  std::set<std::string> Shown() const {
    std::set<std::string> out;
    for (const auto& [name, object] : items)
      if (object->ActiveSelf()) out.insert(name);
    return out;
  }
  void Select(std::initializer_list<ISelectable*> elements) {
    // Walks a copy of the list, because Unselect changes the selection that the original list
    // holds.
    for (auto& s : std::vector(PLXSystemManager::SelectedElements())) s->Unselect();
    for (ISelectable* e : elements) e->Select();
    Frames(1);  // the refresh runs at the end of the frame
  }
};

TEST_F(ContextMenu, ListsItsItemsInHierarchyOrder) {
  // Twelve is the number of items SetUp adds; adding or removing one there changes this count.
  EXPECT_EQ(menu->ContextItems().size(), 12u);
  EXPECT_EQ(menu->GraphManager(), manager);
}

// Runs all selections in turn on one graph. The empty selection comes back at the end to show that
// items which appeared for a selection are hidden again.
TEST_F(ContextMenu, ItemsShowBySelection) {
  auto ab = a.out->ConnectTo(*b.in);
  auto bc = b.out->ConnectTo(*c.in);
  bc->line.startWidth = 5;
  const std::set<std::string> always{"Label", "Empty", "DefaultWidth", "DefaultCurve"};
  // Takes its set by value and adds the four items that are expected in every case, so each row
  // lists only what its selection brings.
  auto with = [&](std::set<std::string> more) {
    more.insert(always.begin(), always.end());
    return more;
  };
  struct Case {
    const char* name;
    std::vector<ISelectable*> selection;
    std::string label;
    std::set<std::string> shown;
  };
  // Align needs two nodes: it is expected for A with B, but not for one node together with two
  // connections, although three elements are selected there.
  const std::vector<Case> cases = {
      {"nothing", {}, "--", always},
      {"one node", {a.node}, "A", with({"Remove", "Colour", "Duplicate"})},
      {"two nodes", {a.node, b.node}, "Multiple Elements (2)", with({"Remove", "Colour", "Duplicate", "Align"})},
      {"two connections", {ab.get(), bc.get()}, "Multiple Elements (2)",
       with({"Remove", "Colour", "Animation", "Points", "Width", "Curve"})},
      {"three elements", {a.node, ab.get(), bc.get()}, "Multiple Elements (3)",
       with({"Remove", "Colour", "Duplicate", "Animation", "Points", "Width", "Curve"})},
      {"nothing again", {}, "--", always},
  };
  for (const auto& k : cases) {
    // Repeats the steps of Select, which takes an initializer_list and cannot be given the vector
    // stored in a case.
    for (auto& s : std::vector(PLXSystemManager::SelectedElements())) s->Unselect();
    for (ISelectable* e : k.selection) e->Select();
    Frames(1);
    EXPECT_EQ(label->GetText(), k.label) << k.name;
    EXPECT_EQ(Shown(), k.shown) << k.name;
  }
}

TEST_F(ContextMenu, RefreshesAtTheEndOfTheFrame) {
  ASSERT_EQ(label->GetText(), "--");
  // Two selections in the same frame must end in one refresh that counts both.
  a.node->Select();
  b.node->Select();
  EXPECT_EQ(label->GetText(), "--") << "not before the frame ends";
  Frames(1);
  EXPECT_EQ(label->GetText(), "Multiple Elements (2)");
}

TEST_F(ContextMenu, WidthFieldsShowDashesForSeveralAndLeaveADashedWidth) {
  auto ab = a.out->ConnectTo(*b.in);
  auto bc = b.out->ConnectTo(*c.in);
  // All four widths differ, so neither field has a common value to show once both connections are
  // selected.
  ab->line.startWidth = 2;
  ab->line.endWidth = 3;
  bc->line.startWidth = 5;
  bc->line.endWidth = 6;
  Select({ab.get()});
  EXPECT_EQ(widthStart->GetText(), "2");
  EXPECT_EQ(widthEnd->GetText(), "3");
  Select({ab.get(), bc.get()});
  EXPECT_EQ(widthStart->GetText(), "-");
  EXPECT_EQ(widthEnd->GetText(), "-");
  // The text is placed in the field before the event is fired, so the handler finds the same value
  // in the field and in its argument, as after real typing. The other field still holds "-" at
  // this point.
  widthStart->SetTextWithoutNotify("4");
  widthStart->onEndEdit.Invoke("4");
  EXPECT_EQ(ab->line.startWidth, 4);
  EXPECT_EQ(bc->line.startWidth, 4);
  EXPECT_EQ(ab->line.endWidth, 3) << "\"-\" leaves each end width";
  EXPECT_EQ(bc->line.endWidth, 6);
  widthEnd->SetTextWithoutNotify("wide");
  widthEnd->onEndEdit.Invoke("wide");
  EXPECT_EQ(bc->line.endWidth, 6) << "text that is no number changes nothing";
}

TEST_F(ContextMenu, TemplateItemsEditOnlyTheTemplate) {
  Frames(1);
  EXPECT_EQ(defaultStart->GetText(), "3");
  auto before = a.out->ConnectTo(*b.in);
  // The spaces around the number must be ignored. 1.5 has an exact float value, so the result can
  // be compared with EXPECT_EQ.
  defaultStart->SetTextWithoutNotify(" 1.5 ");
  defaultStart->onEndEdit.Invoke(" 1.5 ");
  EXPECT_EQ(manager->newConnectionTemplate.line.startWidth, 1.5f);
  EXPECT_EQ(before->line.startWidth, 3) << "an existing connection keeps its width";
  auto dropdown = items["DefaultCurve"]->GetComponent<Engine::Dropdown>();
  EXPECT_EQ(dropdown->Value(), static_cast<int>(manager->newConnectionTemplate.curveStyle));
  // Choosing entry 3 must reach the template as CurveStyle::Line. A connection made afterwards
  // then has just its two end points.
  dropdown->SetValue(3);
  EXPECT_EQ(manager->newConnectionTemplate.curveStyle, CurveStyle::Line);
  EXPECT_EQ(b.out->ConnectTo(*c.in)->line.Points().size(), 2u);
}

TEST_F(ContextMenu, DuplicatesTwoNodesAndTheConnectionBetweenThem) {
  auto ab = a.out->ConnectTo(*b.in);
  auto bc = b.out->ConnectTo(*c.in);  // selected, but C is not: not copied
  Select({a.node, b.node, ab.get(), bc.get()});
  // A copy of the node list taken before the click. The duplicates keep the IDs of their
  // originals, so they can be told apart only by pointers that are not in this list.
  const std::vector<Node*> before = PLXSystemManager::Nodes();
  items["Duplicate"]->GetComponent<Engine::Button>()->onClick.Invoke();
  std::vector<Node*> copies;
  for (Node* n : PLXSystemManager::Nodes())
    if (std::find(before.begin(), before.end(), n) == before.end()) copies.push_back(n);
  ASSERT_EQ(copies.size(), 2u);
  // Three means ab, bc and one new connection; a copy of bc would make it four. The new one is
  // expected at the back of the list.
  ASSERT_EQ(PLXSystemManager::Connections().size(), 3u);
  auto made = PLXSystemManager::Connections().back();
  Node* copyA = made->port0->node;
  Node* copyB = made->port1->node;
  EXPECT_NE(std::find(copies.begin(), copies.end(), copyA), copies.end());
  EXPECT_NE(std::find(copies.begin(), copies.end(), copyB), copies.end());
  EXPECT_EQ(copyA->ID(), "A");
  EXPECT_EQ(copyB->ID(), "B");
  EXPECT_EQ(made->port0.get(), copyA->ports[1]) << "out to in, the same port indices";
  EXPECT_EQ(made->port1.get(), copyB->ports[0]);
}

TEST_F(ContextMenu, ConnectionEdits) {
  auto ab = a.out->ConnectTo(*b.in);
  auto bc = b.out->ConnectTo(*c.in);
  ab->line.animation.pointsDistance = 20;
  Select({ab.get()});
  EXPECT_EQ(slider->Value(), 20) << "one connection: the slider shows its spacing";
  Select({ab.get(), bc.get()});
  // The spacing is a whole number and the fraction is dropped, not rounded: 12.7 becomes 12 on
  // both connections.
  slider->SetValue(12.7f);
  EXPECT_EQ(ab->line.animation.pointsDistance, 12);
  EXPECT_EQ(bc->line.animation.pointsDistance, 12);
  toggle->SetIsOn(true);
  EXPECT_TRUE(ab->line.animation.isActive && bc->line.animation.isActive);
  curve->SetValue(3);
  EXPECT_EQ(ab->curveStyle, CurveStyle::Line);
  EXPECT_EQ(bc->line.Points().size(), 2u) << "the points are recomputed at once";
  colours[0]->onClick.Invoke();
  EXPECT_EQ(ab->ElementColor(), (Engine::Color{1, 0, 0, 1}));
  // Remove comes last, because it empties the selection that the other edits work on.
  items["Remove"]->GetComponent<Engine::Button>()->onClick.Invoke();
  EXPECT_TRUE(PLXSystemManager::Connections().empty());
  EXPECT_TRUE(PLXSystemManager::SelectedElements().empty());
}

TEST_F(ContextMenu, AddNodeSelectsTheNewNodeAlone) {
  // This item is added after the menu was switched on, and the test calls AddNode on it directly
  // instead of going through the menu.
  auto add = Item("Add");
  add->AddComponent<Engine::Button>();
  auto item = add->AddComponent<AddNodeButtonItem>();
  item->node = std::static_pointer_cast<Node>(c.node->shared_from_this());
  a.node->Select();
  Node* added = item->AddNode();
  ASSERT_NE(added, nullptr);
  // Comparing the whole list shows both that A lost its selection and that the new node is in it
  // exactly once.
  EXPECT_EQ(PLXSystemManager::SelectedElements(), (std::vector<ISelectable*>{added}));
}

}  // namespace
}  // namespace GraphTest
