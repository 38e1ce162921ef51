/*
 * Collects the screen template names as compile-time constants, so that code refers to a screen by
 * constant instead of repeating the string. Nothing here ties a constant to its template: the
 * compiler catches a misspelt constant name but not a wrong value. Constant names and values do
 * not follow one conversion rule, so a value cannot be derived from its constant.
 */
#pragma once
// The object name of each screen's template; it is also the screen's object-pool key, so a
// value must match its template's name exactly (spellings included).
#include <string_view>

namespace Halfday {

struct CanvasKeys {
  static constexpr std::string_view MAINMENU = "MainMenu";
  static constexpr std::string_view MAINMENU2 = "MainMenu2";
  // The value shares only the fader part with the constant's name; the two resource faders further
  // down are separate keys.
  static constexpr std::string_view SCENE_FADER = "FaderCanvas";
  static constexpr std::string_view GAME_RESULT = "GameResultCanvas";
  // Not the same key as UI_MESSAGEPOPUP, whose value is UIMessagePopup; the two constants are easy
  // to swap.
  static constexpr std::string_view MESSAGE_POPUP = "MessagePopup";
  static constexpr std::string_view HP_POPUP = "HPPopup";
  static constexpr std::string_view CHANGE_LANGUAGE_POPUP = "ChangeLanguagePopup";
  // The value is spelt without the t of Character. Correcting it here alone would break the match
  // with the template.
  static constexpr std::string_view CHARACTER_RELATIONSHIP = "CharacerRelationshipPopup";
  // Differs from UI_WARNINGPOPUP only by the Base suffix in the value, so the two must not be
  // taken for one screen.
  static constexpr std::string_view BASE_POPUP = "UIWarningPopupBase";
  static constexpr std::string_view CHOICE_FEEDBACK_POPUP = "UIChoiceFeedbackPopup";
  static constexpr std::string_view UI_SHOWALLUI_DEBUG = "UIShowAllUIDebug";
  static constexpr std::string_view UI_DEBUG = "UIDebug";
  static constexpr std::string_view UI_ACHIEVEMENT_DEBUG = "UIAchievementDebug";
  static constexpr std::string_view UI_SAVE_DEBUG = "UISaveDebug";
  static constexpr std::string_view UI_GAMESETTINGS = "UIGameSettings";
  static constexpr std::string_view UI_GAMESETTINGS_FULLSCREEN = "UIGameSettingsFullScreen";
  // The one value with underscores; the others join their words directly.
  static constexpr std::string_view UI_CONTROLLER_MAPPING = "UI_Controller_Mapping";
  static constexpr std::string_view UI_INPUT_DEBUG = "UIInputDebug";
  static constexpr std::string_view UI_PLAYER_STATUS = "UIPlayerStatus";
  static constexpr std::string_view UI_RELATIONSHIP = "UIRelationship";
  static constexpr std::string_view UI_DAY_SELECTOR = "UIDaySelector";
  static constexpr std::string_view UI_NIGHT_SELECTOR = "UINightSelector";
  static constexpr std::string_view UI_VIDEOPLAYER = "UIVideoPlayer";
  static constexpr std::string_view UI_LOADDEPENDENCIES = "UILoadDependencies";
  static constexpr std::string_view UI_WARNINGPOPUP = "UIWarningPopup";
  static constexpr std::string_view UI_OPENTIMELINE = "UIOpenTimeline";
  static constexpr std::string_view UI_GAMEEND = "UIGameEnd";
  static constexpr std::string_view UI_GAMEOVER = "UIGameOver";
  static constexpr std::string_view UI_SENDMESSAGE = "UISendMessage";
  // The video variant has its own key: ResourceFaderVideoCanvas here, ResourceFaderCanvas for the
  // plain one below.
  static constexpr std::string_view UI_RESOURCEFADERVIDEO = "ResourceFaderVideoCanvas";
  static constexpr std::string_view UI_RESOURCEFADER = "ResourceFaderCanvas";
  static constexpr std::string_view UI_DISKINFOPOPUP = "UIDiskInfoPopup";
  static constexpr std::string_view UI_MESSAGEPOPUP = "UIMessagePopup";
  static constexpr std::string_view UI_POLICY = "UIPolicy";
  static constexpr std::string_view UI_POLICY_FIRST = "UIPolicyFirst";
  static constexpr std::string_view UI_SELECT_RESOLUTION = "UISelectResolution";
  // The value contains Select although the constant's name does not.
  static constexpr std::string_view UI_RESOLUTION_CONFIRM = "UISelectResolutionConfirm";
  static constexpr std::string_view UI_PROGRESS_VIDEO = "UIProgressVideo";
};

}  // namespace Halfday
