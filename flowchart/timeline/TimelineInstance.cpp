/*
 * Shows, hides and builds one flowchart panel. Show flips the flag, the content object and the
 * canvas group's alpha; a watch on that alpha then starts or cancels the build, so the build
 * follows visibility rather than the call. The build is a coroutine that waits for the generator
 * and the layout, then collects, moves and cleans up in a fixed order. One cancellation source
 * bounds the current build and another the time the panel is enabled. The current scene decides
 * whether game state and the back-button stack are involved.
 */
#include "flowchart/timeline/TimelineInstance.h"

#include "core/events/GamePlayEvents.h"
#include "core/game/GameManager.h"
#include "core/persistence/PersistentDataCenter.h"
#include "core/ui/UIManager.h"
#include "devices/input/RegisterBackButton.h"
#include "devices/input/VirtualMouse.h"
#include "flowchart/graph/CustomScrollRect.h"
#include "flowchart/graph/GraphManager.h"
#include "flowchart/graph/Node.h"
#include "flowchart/graph/PLXLineRenderer.h"
#include "flowchart/graph/PLXSystemManager.h"
#include "flowchart/nodes/TimelineNodeController.h"
#include "flowchart/timeline/ChartFocus.h"
#include "flowchart/timeline/TimelineNodeCharacterEvent.h"
#include "story/state/GameState.h"
#include "story/state/GameplayRecords.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/reactive/FrameSources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UITweens.h"

#include <algorithm>

namespace Halfday {

using Engine::Alive;

namespace {

std::string_view ModeName(TimelineMode mode) { return mode == TimelineMode::Story ? "Story" : "GameTimeline"; }

Engine::Ref<GameplayData> GameplayRecord() {
  auto center = PersistentDataCenter::Instance();
  return center ? center->GameplayData() : nullptr;
}

bool InPlay() { return GameManager::Instance()->CurrentScene == SceneEnum::GamePlay; }

// A missing record or missing data counts as a game not completed.
bool GameCompleted() {
  auto record = GameplayRecord();
  return record && record->Data && record->Data->CurrentGameCompleted;
}

// Asked in play only, where the scene places the manager.
Engine::Ref<GameState> PlayState() {
  auto manager = GamePlayManager::Instance();
  return manager && Alive(manager->GameState) ? manager->GameState : nullptr;
}

// The walk starts at the object itself, so an object counts as being under itself.
bool IsUnder(const Engine::GameObject& object, const Engine::GameObject& ancestor) {
  for (const Engine::GameObject* o = &object; o; o = o->Parent())
    if (o == &ancestor) return true;
  return false;
}

}  // namespace

void TimelineInstance::DescribeFields(Engine::FieldList<TimelineInstance>& f) {
  f.Add("_timelineMode", &TimelineInstance::_timelineMode)
      .Add("_canvasGroup", &TimelineInstance::_canvasGroup)
      .Add("_timelineNodeCharacterEvent", &TimelineInstance::_timelineNodeCharacterEvent)
      .Add("ContentObject", &TimelineInstance::ContentObject)
      .Add("_backButton", &TimelineInstance::_backButton)
      .Add("_horizontalLayoutGroup", &TimelineInstance::_horizontalLayoutGroup)
      .Add("_contentSizeFitter", &TimelineInstance::_contentSizeFitter)
      .Add("contentRectTransform", &TimelineInstance::contentRectTransform)
      .Add("contentRootTransform", &TimelineInstance::contentRootTransform)
      .Add("viewportRectTransform", &TimelineInstance::viewportRectTransform)
      .Add("scrollRect", &TimelineInstance::scrollRect)
      .Add("graphManager", &TimelineInstance::graphManager)
      .Add("offsetFromEdge", &TimelineInstance::offsetFromEdge)
      .Add("_imgFader", &TimelineInstance::_imgFader)
      .Add("IsShow", &TimelineInstance::IsShow);
  f.AddOperation("Show", &TimelineInstance::Show)
      .AddOperation("Back", &TimelineInstance::Back)
      .AddOperation("ToMenuScene", &TimelineInstance::ToMenuScene)
      .AddOperation("AdjustContentSizeToFitNodes", &TimelineInstance::AdjustContentSizeToFitNodes)
      .AddOperation("CenterContentRoot", &TimelineInstance::CenterContentRoot)
      .AddOperation("UpdateConnection", &TimelineInstance::UpdateConnection);
}

void TimelineInstance::OnEnable() {
  // OnDisable cancels this source and FirstFrame takes its token from it, so each enable begins
  // with a fresh one.
  _enableLifetime = {};
  _menuRequested = false;
  if (_canvasGroup) {
    // The lambda keeps its own reference to the group and reads a destroyed group as hidden.
    auto group = _canvasGroup;
    // Read each frame; only a change between hidden and shown acts.
    auto shown = Engine::ObserveEveryValueChanged([group] { return Alive(group) && group->Alpha() > 0; });
    _disposables.Add(shown.Subscribe([this](bool now) { OnAlphaShown(now); }).AddTo(*this));
  } else {
    Engine::Log::Error("TimelineInstance {}: no canvas group; the chart is never built", Owner().Name());
  }
  _disposables.Add(GamePlayEvents::OnOpenGameTimeline().Subscribe([this](Engine::Unit) {
    if (_timelineMode == TimelineMode::GameTimeline) Show();
  }));
  _disposables.Add(GamePlayEvents::OnOpenGameStory().Subscribe([this](Engine::Unit) {
    if (_timelineMode == TimelineMode::Story) Show();
  }));
  // Every panel hears it; the shown one is the one being left.
  _disposables.Add(GamePlayEvents::OnBackTimeline().Subscribe([this](Engine::Unit) {
    if (IsShow) Back();
  }));
  _disposables.Add(
      GamePlayEvents::OnFocusNode().Subscribe([this](const std::string& id) { FocusOnNode(id, FocusNodeSeconds); }));
}

void TimelineInstance::FirstFrame() {
  // The step gets a weak pointer, so waiting for a frame does not keep the panel alive; Build
  // takes a shared one instead.
  StartStep(std::static_pointer_cast<TimelineInstance>(shared_from_this()), _enableLifetime.Token()).Forget();
}

void TimelineInstance::OnDisable() {
  // Hiding goes through Show so that, in play, the Timeline state and the back button's place are
  // given back. The alpha watch is dropped below and may not see the change, hence the explicit
  // cancel of the build.
  if (IsShow) Show();
  CancelBuild();
  _enableLifetime.Cancel();
  _disposables.Clear();
}

Engine::Task<void> TimelineInstance::StartStep(std::weak_ptr<TimelineInstance> self, Engine::CancellationToken token) {
  auto next = Engine::NextFrame(token);
  co_await next;
  auto panel = self.lock();
  if (!panel || !Alive(panel)) co_return;
  // Show puts the button on the back-button stack when the panel opens, so at the start it is
  // taken off. The component is added here if scene data did not provide it.
  if (InPlay() && panel->_backButton) {
    auto reg = panel->_backButton->GetComponent<RegisterBackButton>();
    if (!reg) reg = panel->_backButton->Owner().AddComponent<RegisterBackButton>();
    if (reg) reg->UnregisterCacheBackButton();
  }
  // A finished game opens the play-through chart by itself; a panel already shown (the menu's
  // flowchart scene shows its own) stays open.
  if (GameCompleted() && panel->_timelineMode == TimelineMode::GameTimeline && !panel->IsShow) panel->Show();
}

// A toggle: called on a shown panel it hides it. Callers that want one direction test IsShow
// first, as Back, OnDisable and StartStep do.
void TimelineInstance::Show() {
  Engine::Log::Info("timeline instance {} mode {}", Owner().Name(), ModeName(_timelineMode));
  Engine::Log::Info("ContentObject {}", ContentObject ? ContentObject->Name() : std::string("none"));
  // The flag still holds the old state on this line, so its negation is the new one.
  if (Alive(ContentObject)) ContentObject->SetActive(!IsShow);
  IsShow = !IsShow;
  // This write drives the build: the watch from OnEnable sees the alpha go from 0 to 1 and starts
  // one, or from 1 to 0 and cancels it. Without a canvas group the panel toggles but builds
  // nothing.
  if (Alive(_canvasGroup)) {
    _canvasGroup->SetAlpha(IsShow ? 1.0f : 0.0f);
    _canvasGroup->SetBlocksRaycasts(IsShow);
  }
  // Above the screens open now (the map in play), below what opens over it (a checkpoint's
  // warning). In the menu's flowchart scene nothing else is open, so it stays at the bottom.
  if (auto canvas = GetComponent<Engine::Canvas>(); canvas && IsShow)
    canvas->SetSortingOrder(InPlay() ? UIManager::TakeSortingOrder() : 0);
  if (!InPlay()) return;
  auto state = PlayState();
  if (!state) Engine::Log::Warning("TimelineInstance {}: no game state in play", Owner().Name());
  Engine::Ref<RegisterBackButton> reg;
  if (Alive(_backButton)) {
    reg = _backButton->GetComponent<RegisterBackButton>();
    // The component is added only on the way in; when hiding, a button without one has no place to
    // give up.
    if (!reg && IsShow) reg = _backButton->Owner().AddComponent<RegisterBackButton>();
  }
  if (IsShow) {
    GamePlayEvents::OnForceShowVideoPlayer().OnNext(false);
    if (state) state->AddState(ActiveStateEnum::Timeline);
    if (reg) reg->RegisterCacheBackButton();
  } else {
    if (state) state->RemoveState(ActiveStateEnum::Timeline);
    // A hidden panel's button must not answer the next back press.
    if (reg) reg->UnregisterCacheBackButton();
  }
}

// In play with the game unfinished, leaving closes the panel and returns to the game. Outside
// play, or once the game is completed, it leads to the main menu and the panel stays shown.
void TimelineInstance::Back() {
  if (auto mouse = Engine::Runtime::Current().Scenes().FindFirst<VirtualMouse>()) mouse->SetIsInTimelineControl(false);
  if (!InPlay() || GameCompleted()) {
    ToMenuScene();
    return;
  }
  GamePlayEvents::OnCloseGameTimeline().OnNext();
  // Tested after the event, since a listener that already hid the panel would otherwise see it
  // opened again by the toggle.
  if (IsShow) Show();
}

void TimelineInstance::ToMenuScene() {
  if (_menuRequested) {
    Engine::Log::Warning("TimelineInstance {}: the main menu is already on its way", Owner().Name());
    return;
  }
  // Set before the event goes out, so a listener calling back in is refused. OnEnable clears it.
  _menuRequested = true;
  GamePlayEvents::OnToMainMenu().OnNext();
}

void TimelineInstance::OnAlphaShown(bool shown) {
  if (!shown) {
    // A hidden panel finishes no build: it would announce a chart nobody sees.
    CancelBuild();
    // Covers the chart at once, so the next show starts behind the fader until its build clears
    // it.
    FadeFader(1, 0);
    return;
  }
  StartBuild();
}

void TimelineInstance::StartBuild() {
  CancelBuild();
  // The old source is cancelled, so the new build needs its own; cancelling one build then cannot
  // touch the next.
  _buildLifetime = {};
  Build(std::static_pointer_cast<TimelineInstance>(shared_from_this()), _buildLifetime.Token()).Forget();
}

void TimelineInstance::CancelBuild() {
  _buildLifetime.Cancel();
  // The flag is cleared here because the cancelled coroutine leaves it alone when it ends: by then
  // a newer build may have set it.
  _building = false;
}

// The fitter follows the layout group: with no live group, neither is touched.
void TimelineInstance::SetLayoutEnabled(bool enabled) {
  if (!Alive(_horizontalLayoutGroup)) return;
  _horizontalLayoutGroup->SetEnabled(enabled);
  if (Alive(_contentSizeFitter)) _contentSizeFitter->SetEnabled(enabled);
}

void TimelineInstance::FadeFader(float alpha, double seconds) {
  if (!Alive(_imgFader)) return;
  auto fader = std::static_pointer_cast<Engine::Graphic>(_imgFader);
  // A running fade is ended first, or it would go on overwriting the alpha set here.
  Engine::Tweens::Kill(fader);
  if (seconds <= 0) {
    // At once: a zero-length tween would leave one frame of the old alpha.
    fader->SetAlpha(alpha);
    return;
  }
  Engine::UITweens::Fade(fader, alpha, seconds);
}

// The shared pointer is a coroutine parameter, so the panel stays in memory across the waits. A
// cancelled token surfaces as an exception at a wait, which skips the steps after it.
Engine::Task<void> TimelineInstance::Build(std::shared_ptr<TimelineInstance> self, Engine::CancellationToken token) {
  self->_building = true;
  try {
    GameManager::Instance()->TimelineMode = self->_timelineMode;
    self->SetLayoutEnabled(true);
    if (Alive(self->_timelineNodeCharacterEvent)) {
      auto generate = self->_timelineNodeCharacterEvent->Generate(token);
      co_await generate;
    }
    // Gives the layout time to place the new columns; the node positions are used right after.
    auto layout = Engine::Delay(LayoutSeconds, token);
    co_await layout;
    // Switched off before nodes are moved or destroyed, or the layout would rearrange what is left
    // as children leave.
    self->SetLayoutEnabled(false);
    // These three steps depend on their order. The cleanup destroys what is left under the content
    // apart from the root, so shown nodes must have been moved out of their columns by then, and
    // the move works on the list just collected.
    self->CollectActiveNodes();
    self->ReparentNodesToContentRoot();
    self->CleanupContentChildren();
    self->FadeFader(0, FadeInSeconds);
    self->TryAdjustCameraPosition();
    for (auto& node : self->activeNodes)
      if (Alive(node))
        if (auto controller = node->GetComponent<TimelineNodeController>()) controller->RequestUpdateHasWatched();
    // Cleared before the event, so a listener asking IsBuilding gets false.
    self->_building = false;
    GamePlayEvents::OnTimelineLoadComplete().OnNext();
  } catch (const Engine::OperationCanceledException&) {
    // A newer build, a hide or a disable took over.
  } catch (const std::exception& e) {
    Engine::Log::Error("TimelineInstance {}: the chart build failed: {}", self->Owner().Name(), e.what());
    // A failed build sends no load-complete event, so a listener cannot take that event as the
    // sole sign that building has ended.
    self->_building = false;
    self->FadeFader(0, 0);
  }
}

void TimelineInstance::CollectActiveNodes() {
  activeNodes.clear();
  // Reset with the list, or the move would be skipped from the second build on.
  hasReparented = false;
  for (Graph::Node* node : Graph::PLXSystemManager::Nodes()) {
    if (!Alive(node)) continue;
    // Only this panel's chart: another panel's nodes stay where they are.
    if (!IsUnder(node->Owner(), Owner())) continue;
    const auto& children = node->Owner().Children();
    // A node counts as shown when its first two children are both active in the hierarchy. One
    // that does not is left out of the list, so it is not moved and goes with its column in the
    // cleanup.
    if (children.size() < 2 || !children[0]->ActiveInHierarchy() || !children[1]->ActiveInHierarchy()) continue;
    auto held = std::static_pointer_cast<Graph::Node>(node->shared_from_this());
    // A node registered twice is kept once.
    if (std::find(activeNodes.begin(), activeNodes.end(), held) == activeNodes.end()) activeNodes.push_back(held);
  }
}

void TimelineInstance::ReparentNodesToContentRoot() {
  if (!Alive(contentRootTransform) || hasReparented) return;
  auto root = contentRootTransform->OwnerRef();
  // The line renderer moves along with the nodes: left directly under the content, it would be
  // destroyed by the cleanup.
  if (Alive(graphManager) && Alive(graphManager->lineRenderer)) {
    auto& lines = graphManager->lineRenderer->Owner();
    if (lines.Parent() != root.get()) Engine::RectTransform::Ensure(lines)->SetParent(root, true);
  }
  for (auto& node : activeNodes) {
    if (!Alive(node) || node->Owner().Parent() == root.get()) continue;
    Engine::RectTransform::Ensure(node->Owner())->SetParent(root, true);
  }
  hasReparented = true;
}

void TimelineInstance::CleanupContentChildren() {
  if (!Alive(contentRectTransform) || !Alive(contentRootTransform)) return;
  // A copy of the list, so destroying children cannot disturb the walk.
  auto children = contentRectTransform->Owner().Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (it->get() != &contentRootTransform->Owner()) Engine::GameObject::Destroy(*it);
}

// Runs after the move because the focus looks at direct children of the content root only, and
// generated nodes carry the journey's scene names there. With no record or an empty journey the
// view stays put.
void TimelineInstance::TryAdjustCameraPosition() {
  auto record = GameplayRecord();
  if (!record || !record->Data || record->Data->CurrentTimeline.empty()) return;
  const std::string& journey = record->Data->CurrentTimeline;
  // The part after the last bar: "A|B|C" gives "C", and a journey without a bar is taken whole.
  const std::string last = journey.substr(journey.rfind('|') == std::string::npos ? 0 : journey.rfind('|') + 1);
  ChartFocus::FocusOnChildNamed(contentRootTransform, scrollRect, last);
}

Graph::Node* TimelineInstance::FindNode(const std::string& id) { return ChartFocus::FindNode(id); }

void TimelineInstance::FocusOnNode(const std::string& id, float duration) {
  ChartFocus::FocusOnNode({scrollRect, contentRectTransform, viewportRectTransform}, activeNodes, id, duration);
}

void TimelineInstance::FocusOnNode(const Graph::Node* node, float duration) {
  if (node) FocusOnNode(node->ID(), duration);
}

// Works on the nodes of the last collection. Their anchored positions are compared directly, so
// the nodes need a common parent, which the move to the content root gives them.
void TimelineInstance::AdjustContentSizeToFitNodes() {
  if (!Alive(contentRectTransform) || !Alive(contentRootTransform)) return;
  // The limits start inverted, so the first node replaces all four.
  float minX = std::numeric_limits<float>::max(), maxX = -minX, minY = minX, maxY = -minX;
  int counted = 0;
  for (auto& node : activeNodes) {
    if (!Alive(node)) continue;
    auto* rect = Engine::RectTransform::Of(node->Owner());
    Engine::Vector2 p = rect->AnchoredPosition(), size = rect->Size(), q = rect->Pivot();
    // The pivot says how much of the size lies to the left: a node at x 100, 200 wide with pivot
    // 0.5, spans 0 to 200.
    minX = std::min(minX, p.x - size.x * q.x);
    maxX = std::max(maxX, p.x + size.x * (1 - q.x));
    minY = std::min(minY, p.y - size.y * q.y);
    maxY = std::max(maxY, p.y + size.y * (1 - q.y));
    ++counted;
  }
  // With no live node the earlier bounds and content size stay as they were.
  if (counted == 0) {
    Engine::Log::Warning("TimelineInstance: No active nodes to calculate bounds");
    return;
  }
  bounds[0] = minX;
  bounds[1] = maxX;
  bounds[2] = minY;
  bounds[3] = maxY;
  boundsCenter = {(minX + maxX) / 2, (minY + maxY) / 2};
  Engine::Vector2 view = Alive(viewportRectTransform) ? viewportRectTransform->Size() : Engine::Vector2{0, 0};
  // The margin is added on both sides and the viewport is the minimum: nodes spanning 3000 with a
  // margin of 750 give a width of 4500.
  contentRectTransform->SetSizeDelta(
      {std::max(view.x, maxX - minX + 2 * offsetFromEdge), std::max(view.y, maxY - minY + 2 * offsetFromEdge)});
}

// Uses the center found by the last AdjustContentSizeToFitNodes, so that call comes first; until
// then the center is zero.
void TimelineInstance::CenterContentRoot() {
  if (Alive(contentRootTransform)) contentRootTransform->SetAnchoredPosition({-boundsCenter.x, boundsCenter.y});
}

void TimelineInstance::UpdateConnection() { GamePlayEvents::UpdateLineRequest().OnNext(Engine::Unit{}); }

}  // namespace Halfday
