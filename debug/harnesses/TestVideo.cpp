/*
 * Turns a clip name into a loaded question, a playing video and a per-frame time check that ends
 * in a dialogue. UpdateClip checks the asset and the clip path before it replaces the current
 * question or touches the player, then calls WatchTime, whose subscription calls Trigger.
 * _startTitle links both ends, serving as the asset's name and as the conversation's title.
 */
#include "debug/harnesses/TestVideo.h"

#include "engine/content/ContentSystem.h"
#include "engine/dialogue/DialogueManager.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/reactive/FrameSources.h"

namespace Halfday {

std::optional<QuestionSO> QuestionSO::FromAsset(const Engine::Content::DataAsset& asset, std::string& error) {
  QuestionSO question;
  // Reading errors arrive as exceptions and stop here, so a half-filled question is never
  // returned.
  try {
    Engine::Json::Checked([&] {
      Engine::Json::Cursor root(asset.Data());
      question.VideoClip = root.String("VideoClip");
      question.TimeToShowQuestion = root.Get<double>("TimeToShowQuestion");
    });
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
  return question;
}

void TestVideo::DescribeFields(Engine::FieldList<TestVideo>& f) {
  f.Add("_videoPlayer", &TestVideo::_videoPlayer);
  f.Add("_dialogObject", &TestVideo::_dialogObject);
  f.Add("_startTitle", &TestVideo::_startTitle);
  f.Add("_gameEnd", &TestVideo::_gameEnd);
}

Engine::Task<void> TestVideo::UpdateClip(std::string clipName) {
  // Keeps the component's memory alive across the await, so the members read after it are still
  // valid even if the object was destroyed meanwhile.
  auto self = shared_from_this();
  _startTitle = clipName;
  // Each call takes the next number. If one call holds 1 and a second raises the counter to 2, the
  // first finds the mismatch when it resumes and leaves.
  const std::uint64_t request = ++_clipRequest;
  std::string address = QuestionFolder + clipName;
  Engine::Log::Info("path {}", address);
  auto load = Engine::Content::ContentSystem::Current().LoadAsset(address);
  Engine::Ref<Engine::Content::Asset> asset = co_await load;
  if (request != _clipRequest || IsDestroyed()) co_return;  // a newer clip was asked for meanwhile
  auto data = std::dynamic_pointer_cast<Engine::Content::DataAsset>(asset);
  std::string error = data ? std::string() : "it is no data asset";
  std::optional<QuestionSO> question = data ? QuestionSO::FromAsset(*data, error) : std::nullopt;
  if (!question) {
    Engine::Log::Error("TestVideo: the question '{}' is refused: {}", address, error);
    co_return;
  }
  // The clip name comes from data, so it is resolved against the assets folder and refused when it
  // leads outside.
  auto file = Engine::Files::ResolveInside(Engine::Runtime::Current().App().AssetsPath(), question->VideoClip);
  if (!file) {
    Engine::Log::Error("TestVideo: the question '{}' names a clip outside the assets folder: {}", address,
                       question->VideoClip);
    co_return;
  }
  _questionSO = question;
  _timeTrigger = question->TimeToShowQuestion;
  if (Engine::Alive(_videoPlayer)) {
    _videoPlayer->SetSource(Engine::VideoSource::Url);
    _videoPlayer->SetUrl(file->string());
    _videoPlayer->Play();
  }
  WatchTime();
}

void TestVideo::WatchTime() {
  // The old watch ends first, so at most one runs. The weak pointer below keeps the subscription
  // from holding the component alive.
  _checkTimerObserv.Dispose();
  std::weak_ptr<TestVideo> weak = std::static_pointer_cast<TestVideo>(shared_from_this());
  _checkTimerObserv = Engine::EveryUpdate().Subscribe([weak](std::int64_t) {
    auto self = weak.lock();
    if (!self || !Engine::Alive(self->_videoPlayer)) return;
    // A frame seldom lands on the exact time: for 4.5, a reading of 4.48 waits and 4.52 fires.
    if (self->_videoPlayer->Time() < self->_timeTrigger) return;
    // Disposed before the trigger, so each watch fires once.
    self->_checkTimerObserv.Dispose();
    self->Trigger();
  });
}

void TestVideo::Trigger() {
  // Read when the time is reached, so a change during playback still counts.
  if (_gameEnd) {
    if (Engine::Alive(_dialogObject)) _dialogObject->SetActive(true);
    return;
  }
  Engine::DialogueSystem* dialogue = Engine::DialogueManager::Instance();
  if (!dialogue) {
    Engine::Log::Error("TestVideo: no dialogue system to open '{}'", _startTitle);
    return;
  }
  dialogue->StartConversation(_startTitle);
}

void TestVideo::Update() {
  // While the player is paused or stopped, CurrentTime keeps its last reading.
  if (Engine::Alive(_videoPlayer) && _videoPlayer->IsPlaying()) CurrentTime = _videoPlayer->Time();
}

void TestVideo::CheckVieoClipInfo() {
  if (!Engine::Alive(_videoPlayer)) return;
  _clipData = {_videoPlayer->Length(), _videoPlayer->IsLooping()};
}

// Enabling the component again does not resume the watch; that takes a new UpdateClip.
void TestVideo::OnDisable() { _checkTimerObserv.Dispose(); }

}  // namespace Halfday
