/*
 * The kStatistics table pairs each item name with the field that holds its text, and both the
 * filling and the watching loop over it. Show reads the store directly, and the watches added in
 * FirstFrame write later changes. The Add operations touch only the inventory and leave the text
 * to those two routes.
 */
#include "screens/hud/UIPlayerStatus.h"

#include "engine/kernel/Log.h"
#include "story/inventory/PlayerInventory.h"
#include "story/state/StoryStore.h"

namespace Halfday {

namespace {

// text is a pointer to a member: it says which field of UIPlayerStatus to use and needs a view
// object to reach it. A new statistic needs a row in the table below as well as its field.
struct Statistic {
  const char* item;
  Engine::Ref<Engine::Text> UIPlayerStatus::*text;
};
const Statistic kStatistics[] = {
    {"Body", &UIPlayerStatus::BodyText},
    {"Brain", &UIPlayerStatus::BrainText},
    {"Heart", &UIPlayerStatus::HeartText},
    {"Sense", &UIPlayerStatus::SenseText},
};

// Without an inventory the press has no effect.
void AddOne(const char* item) {
  if (auto inventory = PlayerInventory::Instance()) inventory->UpdateItemKey(item, 1);
}

}  // namespace

void UIPlayerStatus::DescribeFields(Engine::FieldList<UIPlayerStatus>& f) {
  f.Add("BodyText", &UIPlayerStatus::BodyText);
  f.Add("BrainText", &UIPlayerStatus::BrainText);
  f.Add("HeartText", &UIPlayerStatus::HeartText);
  f.Add("SenseText", &UIPlayerStatus::SenseText);
}

void UIPlayerStatusController::DescribeFields(Engine::FieldList<UIPlayerStatusController>& f) {
  DescribeBaseFields(f);
  f.Add("_uiPlayerStatus", &UIPlayerStatusController::_uiPlayerStatus);
  f.AddOperation("AddBodyStatus", &UIPlayerStatusController::AddBodyStatus);
  f.AddOperation("AddBrainStatus", &UIPlayerStatusController::AddBrainStatus);
  f.AddOperation("AddHeartStatus", &UIPlayerStatusController::AddHeartStatus);
  f.AddOperation("AddSenseStatus", &UIPlayerStatusController::AddSenseStatus);
}

// Checks the view before the field, since the field can only be read through a live view. The
// pointer returned is borrowed, so use it at once and do not store it.
Engine::Text* UIPlayerStatusController::TextOf(Engine::Ref<Engine::Text> UIPlayerStatus::*field) const {
  if (!Engine::Alive(_uiPlayerStatus)) return nullptr;
  const auto& text = (*_uiPlayerStatus).*field;
  return Engine::Alive(text) ? text.get() : nullptr;
}

void UIPlayerStatusController::Write(Engine::Ref<Engine::Text> UIPlayerStatus::*field, const std::string& value) const {
  if (Engine::Text* text = TextOf(field)) text->SetText(value);
}

void UIPlayerStatusController::Show(float fadeDuration) {
  BaseUI::Show(fadeDuration);
  for (const Statistic& s : kStatistics) Write(s.text, std::to_string(StoryStore::ItemField(s.item, "Amount").AsInt()));
}

void UIPlayerStatusController::FirstFrame() {
  BaseUI::FirstFrame();
  for (const Statistic& s : kStatistics) {
    // Compares member pointers to find the Heart row, the one whose changes are also logged.
    bool heart = s.text == &UIPlayerStatus::HeartText;
    // For "Body" the expression is "Item['Body'].Amount". The row is captured by value, and
    // LuaWatchList guards the captured this.
    _watches.Add(*this, std::string("Item['") + s.item + "'].Amount", [this, s, heart](const Engine::LuaValue& value) {
      if (heart) Engine::Log::Info("OnHeartStatusChanged");
      Write(s.text, value.AsText());
    });
  }
}

void UIPlayerStatusController::AddBodyStatus() { AddOne("Body"); }
void UIPlayerStatusController::AddBrainStatus() { AddOne("Brain"); }
void UIPlayerStatusController::AddHeartStatus() { AddOne("Heart"); }
void UIPlayerStatusController::AddSenseStatus() { AddOne("Sense"); }

}  // namespace Halfday
