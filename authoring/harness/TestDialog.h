#pragma once
// A test-scene component for trying out the dialogue system: logs conversation starts, ends,
// update-tracker notifications and chosen responses, and the story variable SelectID whenever a
// dialogue entry finds it changed.
#include "engine/dialogue/ConversationRunner.h"
#include "engine/kernel/ComponentRegistry.h"

#include <optional>
#include <string>

namespace Engine {
class Button;
}

namespace Halfday {

class TestDialog : public Engine::Component {
  HALFDAY_COMPONENT(TestDialog, "Halfday::TestDialog")

 public:
  static void DescribeFields(Engine::FieldList<TestDialog>& f);

  void OnConversationStarted(const std::string& title);
  void OnConversationEnded(const std::string& title);
  void OnReceivedUpdateTrigger();
  void OnSelectIDChanged(const Engine::LuaValue& value);
  void OnSelectResponseHandler(const std::string& sender, const Engine::DialogueResponse& response);

  Engine::Ref<Engine::Button> b_next;
  Engine::Ref<Engine::Button> b_hide;
  std::string _subtitle = "Dusk Ward";
  std::optional<Engine::DialogueResponse> _response;

 protected:
  void FirstFrame() override;
  void OnDestroy() override;

 private:
  int _trackerListener = 0;
  int _startedListener = 0;
  int _entryListener = 0;
  std::optional<long long> _lastSelectId;
};

void RegisterHarnessComponents();

}  // namespace Halfday
