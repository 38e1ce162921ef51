/*
 * Mirrors the conversation runner's menu as a set of button clones. Bind ties the runner's
 * MenuOpened and MenuClosed to Open and Close, and a click travels through Press back to the
 * runner as a response index. Update rebinds when the manager's system changes, while LateUpdate
 * moves the timer and refreshes texts marked stale. Buttons and responses are matched by position
 * throughout, so the order of _buttons must follow the runner's list.
 */
#include "screens/dialogue/ResponseMenuView.h"

#include "core/events/LanguageEvents.h"
#include "core/game/GameManager.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "story/conditions/ConditionDialogueResponse.h"

#include <algorithm>
#include <string>

namespace Halfday {

namespace Log = Engine::Log;
using Engine::Alive;

// The listeners on one runner. Both hold the token, so it expires exactly when the runner's
// lists have freed them: a runner gone with its system is never touched again.
struct ResponseMenuView::Binding {
  // Bare pointers that own nothing: follow them only while Live() holds.
  Engine::DialogueSystem* System = nullptr;
  Engine::ConversationRunner* Runner = nullptr;
  // Weak on purpose: a strong reference here would keep the token alive, and Live() could never
  // turn false.
  std::weak_ptr<void> Token;
  // The ids that Add returned, which Unbind needs to remove the listeners.
  int Opened = 0;
  int Closed = 0;

  bool Live() const { return !Token.expired(); }
};

ResponseMenuView::ResponseMenuView() = default;
ResponseMenuView::~ResponseMenuView() = default;

void ResponseMenuView::OnEnable() {
  if (!Alive(_menuPanel)) Log::Error("ResponseMenuView on '{}': no _menuPanel (the response menu panel)", Owner().Name());
  if (!Alive(_buttonTemplate)) Log::Error("ResponseMenuView on '{}': no _buttonTemplate", Owner().Name());
  if (Alive(_buttonTemplate)) _buttonTemplate->Owner().SetActive(false);
  _manager = Owner().GetComponentInParent<Engine::DialogueManager>();
  if (!_manager) Log::Error("ResponseMenuView on '{}': no dialogue manager above it; no menu is shown", Owner().Name());
  // Both events can fire for one language change; the flag folds them into a single refresh in
  // LateUpdate.
  auto stale = [this](auto&&) { _textsStale = true; };
  _languageEvents.Add(LanguageEvents::OnSelectedLanguage().Subscribe(stale));
  _languageEvents.Add(GameManager::Instance()->OnLanguageChanged.Subscribe(stale));
  Bind();
}

void ResponseMenuView::OnDisable() {
  _languageEvents.Clear();
  // The listeners go before Close, so no runner event can open a menu on a disabled view.
  Unbind();
  Close();
}

Engine::ConversationRunner* ResponseMenuView::Runner() const {
  return _binding && _binding->Live() ? _binding->Runner : nullptr;
}

void ResponseMenuView::Bind() {
  auto* system = Alive(_manager) ? _manager->System() : nullptr;
  if (!system) return;
  // This local reference ends with Bind, which leaves the two listeners' copies as the token's
  // owners.
  auto token = std::make_shared<char>();
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  // The runner may outlive this view, so its listeners reach the view through a weak reference and
  // do nothing once it is gone or destroyed.
  auto self = [weak]() -> ResponseMenuView* {
    auto locked = weak.lock();
    return locked && !locked->IsDestroyed() ? static_cast<ResponseMenuView*>(locked.get()) : nullptr;
  };
  auto& runner = system->Conversations();
  _binding = std::make_unique<Binding>();
  _binding->System = system;
  _binding->Runner = &runner;
  _binding->Token = token;
  _binding->Opened = runner.MenuOpened.Add([self, token](const std::vector<Engine::DialogueResponse>& responses) {
    (void)token;
    if (auto* view = self()) view->Open(responses);
  });
  _binding->Closed = runner.MenuClosed.Add([self, token] {
    (void)token;
    if (auto* view = self()) view->Close();
  });
  // A menu that opened before this binding was announced to earlier listeners only, so it is
  // picked up here.
  if (runner.IsMenuOpen()) Open(runner.Responses());
}

// Without a live runner the listener lists are already gone, and dropping the binding is all that
// remains.
void ResponseMenuView::Unbind() {
  if (auto* runner = Runner()) {
    runner->MenuOpened.Remove(_binding->Opened);
    runner->MenuClosed.Remove(_binding->Closed);
  }
  _binding.reset();
}

void ResponseMenuView::Update() {
  // The manager may open another system, or lose its own, while this lives.
  auto* system = Alive(_manager) ? _manager->System() : nullptr;
  // Live() is tested as well as the address, because a new system could be allocated where the old
  // one stood.
  if (_binding && _binding->Live() && _binding->System == system) return;
  // Nothing bound and nothing to bind to; without this return, Close would run every frame while
  // no system exists.
  if (!_binding && !system) return;
  Unbind();
  Close();
  Bind();
}

void ResponseMenuView::Open(const std::vector<Engine::DialogueResponse>& responses) {
  Close();
  if (!Alive(_menuPanel) || !Alive(_buttonTemplate)) return;
  auto holder = _menuPanel->ButtonHolder();
  if (!holder) {
    Log::Error("ResponseMenuView on '{}': the panel '{}' has no button holder", Owner().Name(), _menuPanel->Owner().Name());
    return;
  }
  // Taken after Close has advanced _menu, so it is the number of this opening; each click listener
  // keeps it for Press to compare.
  const unsigned menu = _menu;
  std::weak_ptr<Engine::Component> weak = shared_from_this();
  std::vector<Engine::Ref<Engine::GameObject>> objects;
  for (std::size_t i = 0; i < responses.size(); ++i) {
    auto clone = Engine::Instantiate(_buttonTemplate->OwnerRef(), holder->OwnerRef());
    auto button = clone ? clone->GetComponent<Engine::Button>() : nullptr;
    if (!button) {
      Log::Error("ResponseMenuView on '{}': the button template '{}' gave no button", Owner().Name(),
                 _buttonTemplate->Owner().Name());
      if (clone) Engine::GameObject::Destroy(clone);
      // Stops instead of skipping: a gap would shift later buttons away from their response index.
      // The buttons made so far stay usable.
      break;
    }
    clone->SetName("Response" + std::to_string(i + 1));
    button->SetInteractable(responses[i].Interactable);
    ShowResponse(*clone, responses[i]);
    button->onClick.AddListener([weak, menu, i] {
      auto locked = weak.lock();
      if (locked && !locked->IsDestroyed()) static_cast<ResponseMenuView*>(locked.get())->Press(menu, i);
    });
    // The clone comes from a hidden template, so it is switched on here, once its text and
    // listener are in place.
    clone->SetActive(true);
    _buttons.push_back(button);
    objects.push_back(clone);
  }
  // Must precede the activation below, because DialogueLayoutResizer reads this list when it is
  // enabled.
  _menuPanel->SetResponseButtons(std::move(objects));
  // Shown anew, so the rows lay out this menu's buttons.
  auto& panel = _menuPanel->Owner();
  if (panel.ActiveSelf()) panel.SetActive(false);
  panel.SetActive(true);
  ShowTimer();

  // If every response is locked, nothing is selected.
  auto first = std::find_if(_buttons.begin(), _buttons.end(), [](const auto& b) { return b->Interactable(); });
  auto* events = Engine::EventSystem::Current();
  if (events && first != _buttons.end()) events->SetSelectedGameObject((*first)->OwnerRef());
}

void ResponseMenuView::ShowResponse(Engine::GameObject& button, const Engine::DialogueResponse& response) {
  auto condition = button.GetComponent<ConditionDialogueResponse>();
  if (condition) condition->CloseConditionDialogue();
  else
    Log::Warning("ResponseMenuView on '{}': the response button '{}' has no ConditionDialogueResponse", Owner().Name(),
                 button.Name());
  // A locked response shows what it needs instead of its text.
  if (auto text = button.GetComponentInChildren<Engine::Text>(true))
    text->SetText(response.Interactable ? response.Text : "");
  if (response.Interactable || !condition) return;
  ConditionSource source;
  source.EntryId = response.EntryId;
  // The title names the source of the condition; when the conversation can't be found, its id as
  // text stands in.
  const auto* conversation =
      _binding && _binding->Live() ? _binding->System->Database().FindConversation(response.ConversationId) : nullptr;
  source.Conversation = conversation ? conversation->Title : std::to_string(response.ConversationId);
  condition->SetUIFromConditionString(response.ConditionText, source);
}

void ResponseMenuView::ShowTimer() {
  auto* runner = Runner();
  // Opened with 8 seconds left and a setting of 8, the time-out is 8. Bound late with 2 seconds
  // left, it is still 8, so LateUpdate shows 0.25. With no time left or no runner it is 0, which
  // hides the slider. A positive value implies a runner, so the dereference below holds.
  const double left = runner ? runner->RemainingResponseTime() : 0;
  // At the open the time left is the menu's time-out; a menu found open later is measured
  // against the setting it most likely opened with.
  _menuTimeout = left > 0 ? std::max(left, runner->ResponseTimeout()) : 0;
  if (!Alive(_timerSlider)) return;
  _timerSlider->SetMinValue(0);
  _timerSlider->SetMaxValue(1);
  _timerSlider->SetValueWithoutNotify(1);
  _timerSlider->Owner().SetActive(_menuTimeout > 0);
}

// Also runs at the start of Open and from Update, so it has to cope with nothing being open.
// Advancing _menu is what outdates the click listeners: a button made under number 1 is ignored
// once the count reaches 2.
void ResponseMenuView::Close() {
  ++_menu;
  _chosen = false;
  _menuTimeout = 0;
  _textsStale = false;
  if (Alive(_menuPanel)) {
    _menuPanel->Owner().SetActive(false);
    _menuPanel->SetResponseButtons({});
  }
  if (Alive(_timerSlider)) _timerSlider->Owner().SetActive(false);
  auto* events = Engine::EventSystem::Current();
  for (auto& button : _buttons) {
    if (!Alive(button)) continue;
    // Deselected before it is destroyed, so the event system isn't left pointing at a dying
    // button.
    if (events && events->CurrentSelectedGameObject() == &button->Owner()) events->SetSelectedGameObject(nullptr);
    // Out of the layout now; the object itself goes at the end of the frame.
    button->Owner().SetActive(false);
    Engine::GameObject::Destroy(button->OwnerRef());
  }
  _buttons.clear();
}

void ResponseMenuView::Press(unsigned menu, std::size_t index) {
  if (menu != _menu || _chosen) return;
  auto* runner = Runner();
  if (!runner) return;
  // Raised before the call, because ChooseResponse can run Close and Open inside it; set
  // afterwards, it would block the menu that had just opened. A refused choice lowers it again, so
  // the player can press once more.
  _chosen = true;
  // A choice closes this menu (and may open the next one), which resets the flag.
  if (!runner->ChooseResponse(index)) _chosen = false;
}

void ResponseMenuView::LateUpdate() {
  if (_textsStale) RefreshTexts();
  auto* runner = Runner();
  // The time-out check also keeps the division below from dividing by zero.
  if (!runner || !runner->IsMenuOpen() || _menuTimeout <= 0 || !Alive(_timerSlider)) return;
  if (!_timerSlider->Owner().ActiveSelf()) return;
  const double left = std::clamp(runner->RemainingResponseTime() / _menuTimeout, 0.0, 1.0);
  _timerSlider->SetValueWithoutNotify(static_cast<float>(left));
}

void ResponseMenuView::RefreshTexts() {
  _textsStale = false;
  auto* runner = Runner();
  if (!runner || !runner->IsMenuOpen()) return;
  const auto& responses = runner->Responses();
  // Open may have stopped early, and then positions can't be relied on to cover the whole list, so
  // the texts are left alone.
  if (responses.size() != _buttons.size()) return;
  for (std::size_t i = 0; i < responses.size(); ++i) {
    if (!Alive(_buttons[i])) continue;
    // Locked buttons keep the blank label that ShowResponse gave them.
    if (!responses[i].Interactable) continue;
    if (auto text = _buttons[i]->Owner().GetComponentInChildren<Engine::Text>(true)) text->SetText(responses[i].Text);
  }
}

}  // namespace Halfday
