#pragma once
// The blocks that slide in at the side after a choice in a replay (template
// "UIChoiceFeedbackPopup"): the relationship with the current character as a percentage of its
// scale, and the Sense and Brain changes. The status model writes the diffs and asks for a
// showing at each clip change; one showing runs at a time, and the popup is disposed after it.
// Every wait and tween ends with the popup, so a dispose mid-showing (a failed gate, the map)
// leaves nothing running on it.
#include "core/ui/BaseUI.h"
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Image.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

#include <memory>
#include <string>
#include <vector>

namespace Halfday {

class UIChoiceFeedbackPopup : public BaseUI {
  HALFDAY_COMPONENT(UIChoiceFeedbackPopup, "Halfday::UIChoiceFeedbackPopup")

 public:
  static void DescribeFields(Engine::FieldList<UIChoiceFeedbackPopup>& f) {
    DescribeBaseFields(f);
    f.Add("_relationshipIcon", &UIChoiceFeedbackPopup::_relationshipIcon);
    f.Add("_relationshipSpriteAtlas", &UIChoiceFeedbackPopup::_relationshipSpriteAtlas);
    f.Add("_relationshipSpriteNames", &UIChoiceFeedbackPopup::_relationshipSpriteNames);
    f.Add("_choiceFeedbackLayoutGroup", &UIChoiceFeedbackPopup::_choiceFeedbackLayoutGroup);
    f.Add("_relationshipParent", &UIChoiceFeedbackPopup::_relationshipParent);
    f.Add("_senseParent", &UIChoiceFeedbackPopup::_senseParent);
    f.Add("_brainParent", &UIChoiceFeedbackPopup::_brainParent);
    f.Add("_relationshipDiffText", &UIChoiceFeedbackPopup::_relationshipDiffText);
    f.Add("_senseDiffText", &UIChoiceFeedbackPopup::_senseDiffText);
    f.Add("_brainDiffText", &UIChoiceFeedbackPopup::_brainDiffText);
  }

  // Blocks slide without waiting for the one before them to finish.
  static constexpr double PopupDurationPerParent = 2.0;
  static constexpr double DelayBetweenParent = 0.333;
  static constexpr double PopupTweenInDurationPerParent = 0.333;
  static constexpr double PopupTweenOutDurationPerParent = 0.333;
  static constexpr double RequestWait = 0.5;
  static constexpr float OffsetX = 250;
  // The flowchart buttons' screen counts as visible above this alpha.
  static constexpr float VisibleAlpha = 0.1618f;
  static constexpr float PaddingBelowFlowchartButtons = 275;
  static constexpr float PaddingWithoutFlowchartButtons = 120;

  // The live popup, else one taken from the pool; none without a pool.
  static Engine::Ref<UIChoiceFeedbackPopup> Instance();

  // Returns at once; the showing runs on the frame loop.
  void ShowPopup();
  Engine::Task<void> TweenSingleParent(Engine::Ref<Engine::RectTransform> parent, Engine::Vector2 finalPos);

  // "+5%": diff / max × 100 in single precision, halves to even.
  static std::string RelationshipText(int diff, int max);
  // "+3", "-2".
  static std::string StatText(int diff);

  int RelationshipDiff = 0;
  int RelationshipMax = 0;
  int SenseDiff = 0;
  int BrainDiff = 0;

  Engine::Ref<Engine::Image> _relationshipIcon;
  // 0 the gain picture, 1 the loss picture: taken from the atlas by name at the first showing
  // (none headless, where nothing is drawn).
  std::vector<std::shared_ptr<Engine::Sprite>> _relationshipSprites;
  std::string _relationshipSpriteAtlas;
  std::vector<std::string> _relationshipSpriteNames;
  Engine::Ref<Engine::VerticalLayoutGroup> _choiceFeedbackLayoutGroup;
  Engine::Ref<Engine::RectTransform> _relationshipParent, _senseParent, _brainParent;
  Engine::Ref<Engine::Text> _relationshipDiffText, _senseDiffText, _brainDiffText;

 protected:
  void Wake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  static bool GateOpen();
  static float TopPadding();
  Engine::Task<void> Showing();
  void SetRelationshipIcon(int diff);
  void DisposePopup();
  void Forget();

  static inline std::weak_ptr<UIChoiceFeedbackPopup> _instance;
  bool _hasBeenRequestedToShow = false;
  bool _disposed = false;
  Engine::CancellationTokenSource _lifetime;
};

// Registers the popup and gives the status model its showing.
void RegisterChoiceFeedbackComponents();

}  // namespace Halfday
