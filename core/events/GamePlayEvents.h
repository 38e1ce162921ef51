#pragma once
// The game's event hub: named streams through which managers, scenes, screens and records tell
// each other what happened. Publishing runs every current subscriber at once, in subscription
// order (a handler may publish again; that delivery nests); nothing is replayed to a later
// subscriber; a handler's exception is logged with the stream's name and delivery goes on.
// The streams are made together on first use and live until the process ends. Main thread only.
//
// Subscribers own their subscriptions: keep them in a DisposableList emptied when disabled or
// destroyed, or bind them to the component's lifetime with AddTo.
#include "core/events/SaveSlotMappingData.h"
#include "core/keys/Enums.h"
#include "engine/reactive/Subject.h"

#include <string>
#include <string_view>

// X(stream, payload), in declaration order.
#define HALFDAY_GAMEPLAY_STREAMS(X)                     \
  X(OnEndOfDay, Engine::Unit)                           \
  X(OnOpenGameResult, Engine::Unit)                     \
  X(OnSelectActor, std::string)                         \
  X(OnGameStart, Engine::Unit)                          \
  X(OnResetTempData, Engine::Unit)                      \
  X(OnGameStateChanged, Halfday::GameStateEnum)         \
  X(OnOpenDaySelector, Engine::Unit)                    \
  X(OnPlayDialogue, std::string)                        \
  X(OnPlaySurveyMode, bool)                             \
  X(OnLoadActorPlayableComplete, Engine::Unit)          \
  X(OnTapScreen, Engine::Unit)                          \
  X(OnToMainMenu, Engine::Unit)                         \
  X(OnPlayAgain, Engine::Unit)                          \
  X(OnPlayAgainWithMainMenu, Engine::Unit)              \
  X(OnAudioLanguageChanged, Halfday::LanguageEnum)      \
  X(OnTextLanguageChanged, Halfday::LanguageEnum)       \
  X(OnTimelineChanged, std::string)                     \
  X(OnLoadSceneProgress, float)                         \
  X(OnSaveSlotChanged, int)                             \
  X(OnLoadGameSlot, Halfday::SaveSlotMappingData)       \
  X(OnGameLoadStarted, Engine::Unit)                    \
  X(OnGameSlotUpdated, int)                             \
  X(OnClipUpdated, std::string)                         \
  X(OnCheckpointUpdated, std::string)                   \
  X(OnSceneChanged, Halfday::SceneEnum)                 \
  X(UpdateLineRequest, Engine::Unit)                    \
  X(OnVideoSendChatMessage, Engine::Unit)               \
  X(OnUISendChatMessage, Engine::Unit)                  \
  X(UpdateTimelineNode, std::string)                    \
  X(OnSelectVideoTimeline, std::string)                 \
  X(OnOpenGameTimeline, Engine::Unit)                   \
  X(OnOpenGameStory, Engine::Unit)                      \
  X(OnBackTimeline, Engine::Unit)                       \
  X(OnCloseGameTimeline, Engine::Unit)                  \
  X(OnPauseGame, bool)                                  \
  X(OnFocusNode, std::string)                           \
  X(OnTimelineLoadComplete, Engine::Unit)               \
  X(OnPlayVideo, Engine::Unit)                          \
  X(OnPauseVideo, Engine::Unit)                         \
  X(OnStopVideo, Engine::Unit)                          \
  X(OnLockedVideoPlayer, bool)                          \
  X(OnSkipVideo, float)                                 \
  X(OnForceShowVideoPlayer, bool)                       \
  X(OnHideLock, bool)                                   \
  X(OnEnabledTimeResponse, bool)                        \
  X(OnGameEnd, std::string)                             \
  X(OnGameOver, std::string)                            \
  X(OnGyroScopeCameraLock, bool)                        \
  X(OnSurveyWatchCompleted, Engine::Unit)               \
  X(OnSelectCharacterEvent, std::string)                \
  X(OnDialogueManagerInit, Engine::Unit)                \
  X(OnDestroyDialogueManager, Engine::Unit)             \
  X(OnloadCoreSceneComplete, Engine::Unit)              \
  X(OnForceShow, Engine::Unit)                          \
  X(OnAutoHideActive, Engine::Unit)                     \
  X(OnActiveStateEnumAdd, Halfday::ActiveStateEnum)     \
  X(OnActiveStateEnumRemove, Halfday::ActiveStateEnum)  \
  X(OnClearState, Engine::Unit)                         \
  X(OnStateEnumValueChanged, int)                       \
  X(OnVideoPermanentAdded, int)                         \
  X(OnSaveGameSlotToTextFileCompleted, Engine::Unit)    \
  X(OnSetTextFileToGameSlotCompleted, Engine::Unit)     \
  X(OnInternetNotReachable, Engine::Unit)               \
  X(OnAcceptPolicy, Engine::Unit)

namespace Halfday {

class GamePlayEvents {
 public:
#define HALFDAY_DECLARE_STREAM(Name, Payload) static Engine::Subject<Payload>& Name();
  HALFDAY_GAMEPLAY_STREAMS(HALFDAY_DECLARE_STREAM)
#undef HALFDAY_DECLARE_STREAM

  // Logs "SelectActor GameplayEvent <name>", then publishes the name on OnSelectActor.
  static void SelectActor(std::string_view actorName);
  // Publishes on OnGameStart.
  static void GameStart();
};

}  // namespace Halfday
