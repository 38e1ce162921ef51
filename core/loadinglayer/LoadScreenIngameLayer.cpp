/*
 * Runs registered loaders one at a time behind an overlay with a bar and a percent text.
 * LaunchLoader works on a copy of the list and awaits each loader through ContinueRunQueue, while
 * progress reports come back through LoadResoucesHandler. After the last loader, LoadCompleted
 * clears the running flag and a second later the completion listeners fire. m_autoHide, which the
 * progress reports rewrite, then decides whether the overlay stays. Hiding only makes the canvas
 * group transparent and deaf to input; the object stays active, so its coroutines and callbacks
 * still find it.
 */
#include "core/loadinglayer/LoadScreenIngameLayer.h"

#include "engine/kernel/Await.h"
#include "engine/kernel/Log.h"

#include <algorithm>
#include <climits>

namespace Halfday {

namespace Log = Engine::Log;

void LoadScreenIngameLayer::DescribeFields(Engine::FieldList<LoadScreenIngameLayer>& f) {
  f.Add("m_ContainerCanvas", &LoadScreenIngameLayer::m_ContainerCanvas);
  f.Add("m_Canvas", &LoadScreenIngameLayer::m_Canvas);
  f.Add("m_CanvasGroup", &LoadScreenIngameLayer::m_CanvasGroup);
  f.Add("m_SliderDownloadBar", &LoadScreenIngameLayer::m_SliderDownloadBar);
  f.Add("m_PercentText", &LoadScreenIngameLayer::m_PercentText);
  f.Add("m_autoHide", &LoadScreenIngameLayer::m_autoHide);
  f.AddOperation("DialogShow", &LoadScreenIngameLayer::DialogShow);
  f.AddOperation("DialogHide", &LoadScreenIngameLayer::DialogHide);
}

// The lists exist from construction, so a registration before the first frame is kept.
void LoadScreenIngameLayer::FirstFrame() {
  DialogHide();
  SetBar(0);
}

void LoadScreenIngameLayer::RegisterLoading(std::shared_ptr<ILoader> loader) {
  if (loader) _loadingList.push_back(std::move(loader));
}

Engine::Task<void> LoadScreenIngameLayer::LaunchLoader() {
  // The reference in the coroutine frame keeps the layer's memory valid across the waits below,
  // whatever the caller does with its own.
  auto self = std::static_pointer_cast<LoadScreenIngameLayer>(shared_from_this());
  if (_queueIsRunning) co_return;
  // A copy, because a loader registered during one of the waits could reallocate _loadingList
  // under the loop.
  const std::vector<std::shared_ptr<ILoader>> run = _loadingList;
  std::size_t ran = 0;
  std::string failure;
  for (const auto& loader : run) {
    DialogShow();
    co_await Engine::Delay(1.0);
    Log::Info("Task Running...");
    try {
      co_await ContinueRunQueue(loader);
    } catch (const Engine::OperationCanceledException&) {
      throw;
    } catch (const std::exception& e) {
      failure = e.what();
    }
    // A failed loader counts as taken too, so it is not tried again. With A, B and C registered
    // and B failing, ran is 2: A and B leave the list and C waits for the next run.
    ++ran;
    if (!failure.empty()) break;
    // Fills the bar even if the loader never reported full progress, and leaves m_autoHide false,
    // so the overlay stays up after a successful run until something hides it.
    LoadResoucesHandler(1, false);
  }
  // Only what this run took is removed: a loader registered meanwhile waits for the next run.
  auto ranEnd = run.begin() + static_cast<std::ptrdiff_t>(ran);
  std::erase_if(_loadingList, [&](const auto& l) { return std::find(run.begin(), ranEnd, l) != ranEnd; });
  if (!failure.empty()) {
    Log::Error("Loading layer: a loader failed to load ({}); the run stops", failure);
    _queueIsRunning = false;
    DialogHide();
    co_return;
  }
  // An empty list comes here directly: the listeners still fire, and m_autoHide keeps the value it
  // had.
  LoadCompleted();
}

// Both callbacks are set before LoadStart, so progress reported from its very beginning is heard.
// An exception from the loader passes through to LaunchLoader, which ends the run.
Engine::Task<bool> LoadScreenIngameLayer::ContinueRunQueue(std::shared_ptr<ILoader> loader) {
  auto self = std::static_pointer_cast<LoadScreenIngameLayer>(shared_from_this());
  _queueIsRunning = true;
  Log::Info("Loading Resouce...");
  AddProgressHandler(*loader);
  loader->SetOnComplete([] { Log::Info("Load Complete"); });
  co_await Engine::DelayMilliseconds(100);
  co_await loader->LoadStart();
  co_return true;
}

Engine::Task<void> LoadScreenIngameLayer::ContinueRunQueue() {
  auto self = std::static_pointer_cast<LoadScreenIngameLayer>(shared_from_this());
  _queueIsRunning = true;
  Log::Info("Loading Resouce...");
  if (!_loadingQueue.empty()) {
    auto next = std::move(_loadingQueue.front());
    _loadingQueue.pop_front();
    AddProgressHandler(*next);
    co_return;
  }
  // With nothing queued the flag drops before the wait, so QueueIsRunning() is already false while
  // the overlay is still up for its last second.
  _queueIsRunning = false;
  co_await Engine::Delay(1.0);
  _onComplete.Invoke();
  DialogHide();
}

void LoadScreenIngameLayer::AddProgressHandler(ILoader& loader) {
  // The layer's list owns the loader, so a strong capture in the loader's callback would tie the
  // two into a cycle that is never freed.
  std::weak_ptr<LoadScreenIngameLayer> weak = std::static_pointer_cast<LoadScreenIngameLayer>(shared_from_this());
  loader.SetOnProgress([weak](float progress) {
    if (auto layer = weak.lock(); layer && Engine::Alive(layer)) layer->LoadResoucesHandler(progress, false);
  });
}

// ×99, not ×100: a finished loader shows 99.
void LoadScreenIngameLayer::LoadResoucesHandler(float percent, bool autoHide) {
  // CompleteAfterASecond reads this value, so the last report before the end decides whether the
  // overlay hides.
  m_autoHide = autoHide;
  SetBar(percent);
  // The cast cuts the fraction off: 0.5 gives 49.5 and shows 49.
  const int shown = static_cast<int>(percent * 99.0f);
  SetPercentText(shown);
  Log::Info("Loading Resource : {}%", shown);
}

// Works apart from the loader run: the percent goes up to a full 100, and autoHide acts on this
// call alone without touching m_autoHide. Each call also shows the overlay and raises it again.
void LoadScreenIngameLayer::LoadSceneHandler(float percent, bool autoHide) {
  DialogShow();
  SetBar(percent);
  SetPercentText(static_cast<int>(percent * 100.0f));
  if (percent >= 1 && autoHide) HideAfterASecond().Forget();
}

Engine::Task<void> LoadScreenIngameLayer::HideAfterASecond() {
  // Only a weak reference crosses the wait, so a pending hide does not prolong the layer's life,
  // and members are reached only through the lock.
  std::weak_ptr<LoadScreenIngameLayer> weak = std::static_pointer_cast<LoadScreenIngameLayer>(shared_from_this());
  co_await Engine::Delay(1.0);
  if (auto layer = weak.lock(); layer && Engine::Alive(layer)) layer->DialogHide();
}

// The canvas is raised before the group is checked, so a layer without its group still moves to
// the front.
void LoadScreenIngameLayer::DialogShow() {
  BringToFront();
  if (!HasPart(Engine::Alive(m_CanvasGroup), "m_CanvasGroup")) return;
  m_CanvasGroup->SetAlpha(1);
  m_CanvasGroup->SetBlocksRaycasts(true);
  m_CanvasGroup->SetInteractable(true);
}

// Blocking raycasts must end along with the alpha, or the invisible overlay would go on swallowing
// presses meant for the screens below. The sorting order stays where the last show put it.
void LoadScreenIngameLayer::DialogHide() {
  if (!HasPart(Engine::Alive(m_CanvasGroup), "m_CanvasGroup")) return;
  m_CanvasGroup->SetAlpha(0);
  m_CanvasGroup->SetBlocksRaycasts(false);
  m_CanvasGroup->SetInteractable(false);
}

void LoadScreenIngameLayer::SetActive(bool active) {
  if (active) DialogShow();
  else DialogHide();
}

// One above the highest canvas of the loaded scenes, its own included; clamped to the
// highest order a canvas holds, so raising it at the top keeps it at the top.
void LoadScreenIngameLayer::BringToFront() {
  if (!HasPart(Engine::Alive(m_Canvas), "m_Canvas")) return;
  // Wider than int, so that adding one cannot overflow before the clamp.
  long long highest = INT_MIN;
  for (const Engine::Canvas* canvas : Engine::Canvas::AllEnabled())
    highest = std::max<long long>(highest, canvas->SortingOrder());
  // Its own canvas is counted separately in case it is not among the enabled ones. With others at
  // 3 and 7 and its own at 2 it gets 8; the next call finds that 8 and gives 9.
  highest = std::max<long long>(highest, m_Canvas->SortingOrder());
  SetCanvasSortOrder(static_cast<int>(std::min<long long>(highest + 1, Engine::Canvas::MaxSortingOrder)));
}

void LoadScreenIngameLayer::SetCanvasSortOrder(int order) {
  if (HasPart(Engine::Alive(m_Canvas), "m_Canvas")) m_Canvas->SetSortingOrder(order);
}

// Resets the bar and the flag only; registered and queued loaders stay.
void LoadScreenIngameLayer::Initialize() {
  SetBar(0);
  _queueIsRunning = false;
}

void LoadScreenIngameLayer::LoadCompleted() {
  Log::Info("Load Completed");
  _queueIsRunning = false;
  CompleteAfterASecond().Forget();
}

Engine::Task<void> LoadScreenIngameLayer::CompleteAfterASecond() {
  std::weak_ptr<LoadScreenIngameLayer> weak = std::static_pointer_cast<LoadScreenIngameLayer>(shared_from_this());
  co_await Engine::Delay(1.0);
  auto layer = weak.lock();
  if (!layer || !Engine::Alive(layer)) co_return;
  // Listeners run before m_autoHide is read, so a progress report made by one of them still
  // affects the choice below.
  layer->_onComplete.Invoke();
  // With auto-hide the overlay hides; a run through LaunchLoader ends with it off.
  layer->SetActive(!layer->m_autoHide);
}

void LoadScreenIngameLayer::SetBar(float value) {
  if (HasPart(Engine::Alive(m_SliderDownloadBar), "m_SliderDownloadBar")) m_SliderDownloadBar->SetValue(value);
}

void LoadScreenIngameLayer::SetPercentText(int percent) {
  if (HasPart(Engine::Alive(m_PercentText), "m_PercentText"))
    m_PercentText->SetText(fmt::format("Loading... {}%", percent));
}

// One flag serves all the parts: a layer without both its canvas and its bar names the first one
// asked for and is silent about the other.
bool LoadScreenIngameLayer::HasPart(bool present, const char* name) {
  if (present) return true;
  if (!_reportedMissingPart) {
    _reportedMissingPart = true;
    Log::Warning("LoadScreenIngameLayer on '{}' has no {} in its scene data; the overlay shows nothing", Owner().Name(),
                 name);
  }
  return false;
}

}  // namespace Halfday
