#pragma once
// The gameplay scene's dialogue component, which dialog-control tracks drive. It opens and
// stops the current actor's conversation, turns a change of the story value Clip into the
// current actor's node clip (OnSelectTimeline), applies the story rules as DayCount and
// GhostKilled change, and ends a scene: the rules, the half swap, the save, the stops and the
// result screen, then OnEndOfDay 2 s later (that wait outlives the component).
//
// While enabled, a language picked by the subtitle component becomes the dialogue language.
//
// Each enable starts one binding: after 0.5 s and the content and localization systems, it
// subscribes to the gameplay streams; the Lua watchers come with the game start, also one
// published before that subscription was made. A disable ends all of it, a pending binding too.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"
#include "engine/reactive/Subject.h"
#include "story/tracks/DialogControlTarget.h"

#include <memory>
#include <string>

namespace Halfday {

class GameDialog : public Engine::Component, public DialogControlTarget {
  HALFDAY_COMPONENT(GameDialog, "Halfday::GameDialog")

 public:
  // The node clip to play; lives for the whole run.
  static Engine::Subject<std::string>& OnSelectTimeline();

  void OpenDialogue() override;
  void CloseDialogue() override;
  void EndDialogue() override;
  void SendMessage() override;
  void GameEnd(const std::string& stringReference) override;
  void GameOver(const std::string& stringReference) override;

  // A name equal to the clip last selected changes nothing; any other selects the current
  // actor's node clip of the half (not the name itself).
  void SelectTimeline(const std::string& clipName);
  // A language's enumeration name ("EN", "TH", "ZHHANS", "ZHANT") or locale code ("zh-hans").
  void SwitchLanguage(const std::string& language);

  const std::string& CurrentClip() const { return _currentClip; }
  bool IsBound() const { return _session && _session->Bound; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // One enable's state, shared with its binding routine.
  struct Session {
    bool Live = true;
    bool Bound = false;
    bool GameStarted = false;
  };
  static Engine::Task<void> Bind(std::weak_ptr<GameDialog> self, std::shared_ptr<Session> session);
  void Subscribe();
  void AddObservers();
  void RemoveObservers();

  std::string _currentClip;
  std::string _watcherOwner;
  Engine::DisposableList _disposables;
  std::shared_ptr<Session> _session;
};

}  // namespace Halfday
