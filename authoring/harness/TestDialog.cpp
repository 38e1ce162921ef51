/*
 * Connects a test component to the dialogue manager and writes what it hears to the log.
 * FirstFrame registers three listeners and keeps their ids, and OnDestroy uses those ids to take
 * them off again. SelectID has no change event here, so the entry listener reads it at each
 * dialogue entry and compares it with the last value seen.
 */
#include "authoring/harness/TestDialog.h"

#include "engine/dialogue/DialogueManager.h"
#include "engine/kernel/Log.h"
#include "engine/ui/Button.h"

#include <cmath>

namespace Halfday {

namespace {

// Drops the fraction, so 3.7 gives 3 and -3.7 gives -3. Anything that is not a number, not finite
// or of size 9e18 and up gives 0, as a cast beyond the range of long long is undefined.
long long WholeNumber(const Engine::LuaValue& value) {
  if (!value.IsInteger() && !value.IsFloat()) return 0;
  const double number = value.AsFloat();
  return std::isfinite(number) && std::abs(number) < 9e18 ? static_cast<long long>(number) : 0;
}

}  // namespace

void TestDialog::DescribeFields(Engine::FieldList<TestDialog>& f) {
  f.Add("b_next", &TestDialog::b_next);
  f.Add("b_hide", &TestDialog::b_hide);
  f.Add("_subtitle", &TestDialog::_subtitle);
}

void TestDialog::FirstFrame() {
  // Both buttons are only listened to; their handlers are left empty.
  for (const auto& button : {b_next, b_hide})
    if (Engine::Alive(button)) button->OnClickAsObservable().Subscribe([](Engine::Unit) {}).AddTo(*this);
  auto* system = Engine::DialogueManager::Instance();
  if (!system) {
    Engine::Log::Warning("TestDialog on {}: no dialogue manager", Owner().Name());
    return;
  }
  _trackerListener = system->UpdateTracker.Add([this] { OnReceivedUpdateTrigger(); });
  _startedListener = system->Conversations().ConversationStarted.Add([this](const std::string& t) { OnConversationStarted(t); });
  // The SelectID watch, checked at every dialogue entry.
  _entryListener = system->Conversations().EntryEntered.Add([this](const Engine::DialogueEntry&) {
    // Fetched anew at each entry instead of capturing the pointer from FirstFrame.
    auto* live = Engine::DialogueManager::Instance();
    if (!live) return;
    const auto value = live->GetVariable("SelectID");
    const long long id = WholeNumber(value);
    // Compares whole numbers, so going from 3.2 to 3.9 is no change. The first entry is always
    // reported, even for 0, because nothing is stored yet.
    if (_lastSelectId && *_lastSelectId == id) return;
    _lastSelectId = id;
    OnSelectIDChanged(value);
  });
}

// The listeners capture this component, so they must come off before it goes. An id of 0 means
// that listener was never added, and with the manager already gone there is nothing to remove
// from.
void TestDialog::OnDestroy() {
  auto* system = Engine::DialogueManager::Instance();
  if (!system) return;
  if (_trackerListener) system->UpdateTracker.Remove(_trackerListener);
  if (_startedListener) system->Conversations().ConversationStarted.Remove(_startedListener);
  if (_entryListener) system->Conversations().EntryEntered.Remove(_entryListener);
}

void TestDialog::OnConversationStarted(const std::string&) { Engine::Log::Info("OnConversationStarted"); }
void TestDialog::OnConversationEnded(const std::string&) { Engine::Log::Info("OnConversationEnded"); }
void TestDialog::OnReceivedUpdateTrigger() { Engine::Log::Info("OnReceivedUpdateTrigger"); }

void TestDialog::OnSelectIDChanged(const Engine::LuaValue& value) { Engine::Log::Info(std::to_string(WholeNumber(value))); }

void TestDialog::OnSelectResponseHandler(const std::string& sender, const Engine::DialogueResponse& response) {
  Engine::Log::Info("OnSelectResponseHandler " + sender + "e : " + std::to_string(response.ConversationId) + ":" +
                    std::to_string(response.EntryId));
  // Keeps a copy of the latest choice, replacing the one before.
  _response = response;
  auto* system = Engine::DialogueManager::Instance();
  // A missing manager logs 0, the same as an unset variable.
  const long long id = system ? WholeNumber(system->GetVariable("SelectID")) : 0;
  Engine::Log::Info("ID " + std::to_string(id));
}

void RegisterHarnessComponents() { Engine::ComponentRegistry::Global().Register<TestDialog>(); }

}  // namespace Halfday
