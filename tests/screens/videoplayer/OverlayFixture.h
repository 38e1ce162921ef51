/*
 * Sets up a playable scene around the overlay and gives tests a short way to drive it and read it
 * back. The constructor registers types, creates the clip player and the game state, instantiates
 * the template, loads a 60 second clip and only then hands the clip player to the controller.
 * LoadClip swaps the clip and announces it, Frames advances the virtual clock, and the query
 * methods read the overlay's alpha, buttons and sprite. Only a reference to the Runtime is kept,
 * so it must outlive the Overlay.
 */
#pragma once
// The shipped video player overlay in play: its template instantiated over a clip player whose
// director holds a story clip of `seconds` with its dialogue point at 0.8 of it, the game state
// of the gameplay scene, the GamePlay scene and two play/pause sprites.
#include "core/game/GameManager.h"
#include "core/ui/UIManager.h"
#include "debug/flags/DebugManager.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/timeline/TimelineDirector.h"
#include "engine/timeline/TimelineFile.h"
#include "engine/timeline/TrackType.h"
#include "engine/ui/UIComponents.h"
#include "screens/autohide/AutoHideCanvas.h"
#include "screens/autohide/TapChecker.h"
#include "screens/videoplayer/UIVideoPlayer.h"
#include "screens/videoplayer/UIVideoPlayerController.h"
#include "story/playback/PlayableManager.h"
#include "story/state/GameState.h"

#include <gtest/gtest.h>

#include <string>

namespace OverlayTests {

using namespace Engine;
using namespace Halfday;

// A track kind that only holds its clips, standing for the dialogue flow's.
inline TrackType DialogControlMarkers() {
  struct Marker final : ClipAsset {
    // With an empty JSON form and no behaviour, a marker contributes nothing but its start and
    // duration on the track.
    nlohmann::json ToJson() const override { return nlohmann::json::object(); }
    std::unique_ptr<ClipBehaviour> CreateBehaviour(TimelineDirector&, const TimelineClip&) const override {
      return nullptr;
    }
  };
  TrackType type;
  type.Kind = std::string(PlayableManager::DialogControlKind);
  type.ReadClip = [](const Json::Cursor&) { return std::make_shared<Marker>(); };
  type.NewClip = [] { return std::make_shared<Marker>(); };
  return type;
}

inline RuntimeOptions ShippedAssets() {
  RuntimeOptions options;
  options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
  return options;
}

inline std::shared_ptr<Sprite> NamedSprite(std::string name) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = std::move(name);
  return sprite;
}

class Overlay {
 public:
  explicit Overlay(Runtime& runtime) : _runtime(runtime) {
    // Component types have to be known before LoadTemplate below, and the marker track kind before
    // LoadClip parses a timeline that names it.
    RegisterUIComponents();
    RegisterAutoHideComponents();
    RegisterVideoPlayerScreenComponents();
    registry.Register(DialogControlMarkers());
    auto playables = GameObject::Create("PlayableManager");
    director = playables->AddComponent<TimelineDirector>();
    manager = playables->AddComponent<PlayableManager>();
    manager->SetDirector(director);
    state = GameObject::Create("GamePlayManager")->AddComponent<GameState>();
    // The clip player's enable says the flowchart; the gameplay scene then says play.
    GameManager::Instance()->CurrentScene = SceneEnum::GamePlay;

    auto original = LoadTemplate("UIVideoPlayer");
    EXPECT_TRUE(original);
    object = Instantiate(original);
    screen = object->GetComponent<UIVideoPlayer>();
    controller = object->GetComponent<UIVideoPlayerController>();
    autoHide = object->GetComponent<AutoHideCanvas>();
    // Index 0 is shown while paused and index 1 while playing; PlaySprite is later compared with
    // these two by pointer.
    screen->_videoPlayerSprites = {paused, playing};
    LoadClip(60);
    controller->SetupPlayableManager(*manager);
    Frames(0.05);
  }

  // The clip change as the clip player announces it.
  void LoadClip(double seconds) {
    // The spacer spans the whole clip and so sets its length. For 60 seconds the marker runs from
    // 48 to 48.1 and the spacer from 0 to 60.
    const std::string text = R"({"name": "story", "tracks": [
        {"name": "Dialog", "kind": "DialogControl", "clips": [{"start": )" +
                             std::to_string(seconds * 0.8) + R"(, "duration": 0.1, "asset": {}}]},
        {"name": "Spacer", "kind": "Audio", "clips": [{"start": 0, "duration": )" +
                             std::to_string(seconds) + R"(, "asset": {}}]}]})";
    director->SetAsset(ParseTimeline(text, "story", registry));
    // Announced after SetAsset, so that listeners find the new clip already on the director.
    GamePlayEvents::OnTimelineChanged().OnNext("story");
  }

  void Frames(double seconds, double dt = 1.0 / 60) {
    // The small tolerance keeps rounding in the running sum from adding a tick: 0.05 seconds at
    // 1/60 is three ticks.
    for (double t = 0; t < seconds - 1e-9; t += dt) _runtime.Tick(dt);
  }
  float Alpha() const { return screen->CanvasGroup()->Alpha(); }
  bool ControlsShown() const {
    return screen->_playbackBtn->Owner().ActiveSelf() && screen->_backwardBtn->Owner().ActiveSelf() &&
           screen->_forwardBtn->Owner().ActiveSelf() && screen->_skipBtn->Owner().ActiveSelf();
  }
  // Not the negation of ControlsShown: with only some of the four buttons active, both return
  // false.
  bool ControlsHidden() const {
    return !screen->_playbackBtn->Owner().ActiveSelf() && !screen->_backwardBtn->Owner().ActiveSelf() &&
           !screen->_forwardBtn->Owner().ActiveSelf() && !screen->_skipBtn->Owner().ActiveSelf();
  }
  const Sprite* PlaySprite() const { return screen->_playImage->GetSprite().get(); }

  TrackTypeRegistry registry;
  Ref<TimelineDirector> director;
  Ref<PlayableManager> manager;
  Ref<GameState> state;
  Ref<GameObject> object;
  Ref<UIVideoPlayer> screen;
  Ref<UIVideoPlayerController> controller;
  Ref<AutoHideCanvas> autoHide;
  std::shared_ptr<Sprite> paused = NamedSprite("paused");
  std::shared_ptr<Sprite> playing = NamedSprite("playing");

 private:
  Runtime& _runtime;
};

}  // namespace OverlayTests
