/*
 * Turns the player's Send or Skip into gameplay events and then disposes the screen, which also
 * goes when the game result or the day selector opens. Finish lets just one of the two presses
 * through per enable. Subscriptions and the skip listener last from OnEnable to OnDisable, and
 * last_state links the handlers that hide Send and bring it back. The registration of the dialogue
 * components sits at the end.
 */
#include "screens/dialogue/UISendMessage.h"

#include "core/events/GamePlayEvents.h"
#include "core/persistence/PersistentDataCenter.h"
#include "engine/kernel/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "screens/dialogue/DialogueLayoutResizer.h"
#include "screens/dialogue/ResponseMenuPanel.h"
#include "screens/dialogue/ResponseMenuView.h"
#include "story/state/GameplayRecords.h"

namespace Halfday {

namespace {

// A missing center, record or data block counts as no new game plus, which keeps Skip hidden.
bool HasNewGamePlus() {
  auto center = PersistentDataCenter::Instance();
  auto record = center ? center->GameplayData() : nullptr;
  return record && record->Data && record->Data->HasNewGamePlus;
}

bool Visible(const Engine::Ref<Engine::Button>& button) { return button && button->Owner().ActiveSelf(); }

}  // namespace

void UISendMessage::OnEnable() {
  BaseUI::OnEnable();
  // Reset on each enable, so a screen that is enabled again accepts a press again.
  _finished = false;
  last_state = false;
  if (_skipMessageBtn) {
    _skipMessageBtn->Owner().SetActive(HasNewGamePlus());
    std::weak_ptr<Engine::Component> weak = shared_from_this();
    _skipListener = _skipMessageBtn->onClick.AddListener([weak] {
      if (auto self = weak.lock()) std::static_pointer_cast<UISendMessage>(self)->OnSkipMessage();
    });
  } else {
    Engine::Log::Error("UISendMessage on '{}': no _skipMessageBtn", Owner().Name());
  }
  if (!_sendMessageBtn) Engine::Log::Error("UISendMessage on '{}': no _sendMessageBtn", Owner().Name());

  auto dispose = [this](Engine::Unit) { Dispose(); };
  _disposables.Add(GamePlayEvents::OnOpenGameResult().Subscribe(dispose).AddTo(*this));
  _disposables.Add(GamePlayEvents::OnOpenDaySelector().Subscribe(dispose).AddTo(*this));
  auto flowchartOpens = [this](Engine::Unit) { HideSendForFlowchart(); };
  _disposables.Add(GamePlayEvents::OnOpenGameStory().Subscribe(flowchartOpens).AddTo(*this));
  _disposables.Add(GamePlayEvents::OnOpenGameTimeline().Subscribe(flowchartOpens).AddTo(*this));
  _disposables.Add(GamePlayEvents::OnCloseGameTimeline()
                       .Subscribe([this](Engine::Unit) {
                         // Only a Send button that this screen hid comes back; one that was
                         // already hidden stays so.
                         if (last_state && _sendMessageBtn) _sendMessageBtn->Owner().SetActive(true);
                         last_state = false;
                       })
                       .AddTo(*this));
  SelectFirstButton();
}

void UISendMessage::OnDisable() {
  _disposables.Clear();
  // -1 means no listener was added, as when the Skip button is missing.
  if (_skipMessageBtn && _skipListener >= 0) _skipMessageBtn->onClick.RemoveListener(_skipListener);
  _skipListener = -1;
}

// Returns without touching last_state when Send is already hidden. If the story and the timeline
// both open, the second event therefore can't erase what the first recorded.
void UISendMessage::HideSendForFlowchart() {
  if (!Visible(_sendMessageBtn)) return;
  last_state = true;
  _sendMessageBtn->Owner().SetActive(false);
}

void UISendMessage::SelectFirstButton() {
  auto* events = Engine::EventSystem::Current();
  if (!events) return;
  if (auto first = Owner().GetComponentInChildren<Engine::Selectable>()) events->SetSelectedGameObject(first->OwnerRef());
}

// Tests and claims the ending in one step: true for the first caller, false until the next enable.
bool UISendMessage::Finish() {
  if (_finished) return false;
  _finished = true;
  return true;
}

void UISendMessage::OnSendMessage() {
  if (!Finish()) return;
  GamePlayEvents::OnUISendChatMessage().OnNext({});
  Dispose();
}

// Publishes the same event as Send first, then the skip, then play. It shares Finish with Send, so
// whichever is pressed first shuts out the other.
void UISendMessage::OnSkipMessage() {
  if (!Finish()) return;
  GamePlayEvents::OnUISendChatMessage().OnNext({});
  GamePlayEvents::OnSkipVideo().OnNext(0.0f);
  GamePlayEvents::OnPlayVideo().OnNext({});
  Dispose();
}

void RegisterDialogueScreenComponents() {
  auto& registry = Engine::ComponentRegistry::Global();
  registry.Register<UISendMessage>();
  registry.Register<ResponseMenuPanel>();
  registry.Register<DialogueLayoutResizer>();
  registry.Register<ResponseMenuView>();
}

}  // namespace Halfday
