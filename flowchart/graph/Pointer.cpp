/*
 * Turns input events into actions on the graph element under the pointer. A press stores the
 * picked element in the kit's shared ClickedElement; drags and the release act on that stored
 * element rather than picking again, and the release clears it. Hover is tracked the same way
 * through HoverElement. Initialize must come before Enable, which subscribes to the input source
 * and the update hook, and Disable undoes both.
 */
#include "flowchart/graph/Pointer.h"

#include "flowchart/graph/Connection.h"
#include "flowchart/graph/ContextItem.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/InputManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/graph/Port.h"
#include "flowchart/graph/PortMatchRule.h"
#include "flowchart/graph/Raycaster.h"
#include "flowchart/graph/SelectionWalk.h"

#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Halfday::Graph {

namespace {
// Used as a presence test: the handlers do nothing while no live manager exists.
PLXSystemManager* Kit() { return PLXSystemManager::Instance(); }
}  // namespace

// The hook action and the input handlers capture this, so they must be gone before the object is.
Pointer::~Pointer() { Disable(); }

void Pointer::Initialize(GraphManager& graphManager) {
  _graphManager = &graphManager;
  // The graph manager is already stored at this point, so a pointer without an active image still
  // works; it just skips the cursor setup.
  if (!ImageIsActive()) return;
  if (auto* input = Engine::Input::InputSystem::Current()) input->Cursor().SetVisible(false);
  // The image sits right under the pointer, so as a raycast target it would be hit itself.
  customImage->SetRaycastTarget(false);
  auto canvas = customImage->GetComponent<Engine::Canvas>();
  if (!canvas) canvas = customImage->Owner().AddComponent<Engine::Canvas>();
  // Overriding the sorting lets the image be ordered apart from the canvas it sits in.
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(999);
}

void Pointer::Enable() {
  if (!_graphManager) return;
  PLXSystemManager::AddToUpdate(this, [this] { OnUpdate(); });
  _source = InputManager::Instance();
  // Without an input source only the hook subscription remains, and OnUpdate returns early for as
  // long as there is none.
  if (!_source) return;
  // The ids are kept because Disable removes by id. There is room for one set, so call Disable
  // before enabling again.
  _handlers[0] = _source->e_OnPointerDown.Add([this] { OnPointerDown(); });
  _handlers[1] = _source->e_OnDrag.Add([this] { OnDrag(); });
  _handlers[2] = _source->e_OnPointerUp.Add([this] { OnPointerUp(); });
  _handlers[3] = _source->e_OnDelete.Add([this] { OnDeleteKeyPressed(); });
  _handlers[4] = _source->e_OnPointerHover.Add([this] { OnPointerHover(); });
}

void Pointer::Disable() {
  PLXSystemManager::RemoveFromUpdate(this);
  if (!_source) return;
  // The source may have gone first (its object destroyed with the scene).
  if (InputManager::Instance() == _source) {
    _source->e_OnPointerDown.Remove(_handlers[0]);
    _source->e_OnDrag.Remove(_handlers[1]);
    _source->e_OnPointerUp.Remove(_handlers[2]);
    _source->e_OnDelete.Remove(_handlers[3]);
    _source->e_OnPointerHover.Remove(_handlers[4]);
  }
  // Makes a repeated call harmless, such as the destructor's after an explicit Disable.
  _source = nullptr;
}

bool Pointer::ImageIsActive() const { return customImage && customImage->Owner().ActiveInHierarchy(); }

bool Pointer::Drives(IElement* element) const {
  // Stays null for an element without a graph manager, which then matches no initialized pointer.
  // A null element fails every cast and returns true, so a press on empty space still clears the
  // graph's selection.
  const GraphManager* owner = nullptr;
  if (auto* node = dynamic_cast<Node*>(element)) owner = node->graphManager;
  else if (auto* port = dynamic_cast<Port*>(element)) owner = port->graphManager;
  else if (auto* connection = dynamic_cast<Connection*>(element)) owner = connection->graphManager.lock().get();
  else return true;
  return owner == _graphManager;
}

void Pointer::OnUpdate() {
  InputManager* source = InputManager::Instance();
  if (!source || !_graphManager) return;
  position = source->GetCanvasPointerPosition(*_graphManager);
  if (ImageIsActive()) customImage->Owner().SetPosition(position);
  if (useLegacyDragMethod && exclusiveOnDragCanvas) exclusiveOnDragCanvas->Owner().SetPosition(position);
}

IElement* Pointer::GetElementCloserToPointer() const {
  InputManager* source = InputManager::Instance();
  if (!source || !_graphManager) return nullptr;
  auto elements = Raycaster::OrderedElementsAtPosition(*_graphManager, source->ScreenPointerPosition(),
                                                       source->GetCanvasPointerPosition(*_graphManager));
  return elements.empty() ? nullptr : elements.front();
}

void Pointer::OnPointerDown() {
  if (!Kit() || !_graphManager) return;
  IElement* clicked = GetElementCloserToPointer();
  // Tested before ClickedElement is written, so a pointer of another graph does not overwrite the
  // shared press.
  if (!Drives(clicked)) return;
  if (ImageIsActive()) customImage->SetSprite(iconOnDrag);
  PLXSystemManager::ClickedElement() = clicked;
  // The item is already stored, so its drag and release still arrive, but the selection, the
  // element's press call and the hub event are skipped.
  if (dynamic_cast<IContextItem*>(clicked)) return;
  _graphManager->UnselectAllElements();
  if (auto* clickable = dynamic_cast<IClickable*>(clicked)) clickable->OnPointerDown();
  // Reads the shared slot again because the press handler may have changed it; a port destroyed
  // meanwhile clears it.
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnPointerDown, PLXSystemManager::ClickedElement());
}

void Pointer::OnDrag() {
  if (!Kit()) return;
  IElement* clicked = PLXSystemManager::ClickedElement();
  if (!Drives(clicked)) return;
  if (auto* draggable = dynamic_cast<IDraggable*>(clicked)) draggable->OnDrag();
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnDrag, PLXSystemManager::ClickedElement());
}

void Pointer::OnPointerUp() {
  if (!Kit()) return;
  IElement* clicked = PLXSystemManager::ClickedElement();
  if (!Drives(clicked)) return;
  if (ImageIsActive()) customImage->SetSprite(iconDefault);
  if (auto* clickable = dynamic_cast<IClickable*>(clicked)) clickable->OnPointerUp();
  // A selected clicked element hears the release twice; each release is idempotent.
  ForEachSelected(SelectionOrder::FirstToLast, [](ISelectable& selected) {
    if (auto* clickable = dynamic_cast<IClickable*>(&selected)) clickable->OnPointerUp();
  });
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnPointerUp, PLXSystemManager::ClickedElement());
  // Cleared last, so the release handlers and the hub event can still read which element was
  // pressed.
  PLXSystemManager::ClickedElement() = nullptr;
}

void Pointer::OnDeleteKeyPressed() {
  if (!Kit()) return;
  // Going backwards keeps the elements still to be visited in place if one leaves the selection as
  // it is removed.
  ForEachSelected(SelectionOrder::LastToFirst, [](ISelectable& selected) {
    if (auto* element = dynamic_cast<IElement*>(&selected)) element->Remove();
  });
  PLXSystemManager::PLXEvents().TriggerEvent(PLXEventType::OnDeleteKeyPressed, PLXSystemManager::ClickedElement());
}

void Pointer::OnPointerHover() {
  if (!Kit()) return;
  IElement* hover = GetElementCloserToPointer();
  IElement*& last = PLXSystemManager::HoverElement();
  if (hover == last) return;
  IElement* previous = last;
  // Stored before the callbacks, so a hover call made from within them compares against the new
  // element. Enter is reported before the old element's exit.
  last = hover;
  auto& hub = PLXSystemManager::PLXEvents();
  if (auto* hoverable = dynamic_cast<IHoverable*>(hover)) {
    hoverable->OnPointerHoverEnter();
    hub.TriggerEvent(PLXEventType::OnPointerHoverEnter, hover);
  }
  if (auto* hoverable = dynamic_cast<IHoverable*>(previous)) {
    hoverable->OnPointerHoverExit();
    hub.TriggerEvent(PLXEventType::OnPointerHoverExit, previous);
  }
}

Port* Pointer::RaycastPortOfOppositPolarity(Port& dragged) const {
  InputManager* source = InputManager::Instance();
  if (!source) return nullptr;
  PortMatchRule* rule = PortMatchRule::Instance();
  // Takes the first hit that passes all tests, so an unsuitable port does not hide a suitable one
  // later in the hits.
  for (const auto& hit : Raycaster::RaycastUIAll(source->ScreenPointerPosition())) {
    IElement* element = hit.gameObject ? Raycaster::ElementOn(*hit.gameObject) : nullptr;
    auto* port = dynamic_cast<Port*>(element);
    if (!port || !Raycaster::IsPickable(*port) || port == &dragged) continue;
    if (!port->HasSpots() || !dragged.HasSpots()) continue;
    // Ports of one node match only if that node allows self-connection. Two ports without a node
    // compare equal here and are refused.
    if (port->node == dragged.node && !(port->node && port->node->enableSelfConnection)) continue;
    // Only equal polarities other than All are refused: out to out fails, while out to in, or All
    // on either side, passes.
    if (port->Polarity() != PolarityType::All && port->Polarity() == dragged.Polarity()) continue;
    if (rule && !rule->ExecuteRule(dragged, *port)) continue;
    return port;
  }
  return nullptr;
}

}  // namespace Halfday::Graph
