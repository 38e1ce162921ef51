/*
 * Takes single pictures and timing out of video files on worker threads and returns the results
 * through callbacks. A thumbnail request either starts a job at once or joins the queue; the job
 * decodes its frame, makes the sprite, runs the callback and then starts the next in line.
 * Information requests skip that queue and are matched against a generation counter when their
 * result arrives. The hidden player is built separately, on demand. They all share one
 * CreatorState, which the worker lambdas never touch: they get copies of what they need.
 */
#include "authoring/editor/ThumbnailCreator.h"

#include "authoring/editor/RenderTextureResource.h"
#include "authoring/editor/ToolEvents.h"
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/PerRuntime.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/ImageSprite.h"
#include "engine/ui/UISystem.h"
#include "engine/video/VideoFrameReader.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace Halfday::Editor {

namespace {

struct CreatorState {
  Engine::Ref<Engine::GameObject> object;
  Engine::Ref<Engine::VideoPlayer> player;
  std::shared_ptr<Engine::TextureHandle> renderTexture;
  std::optional<RenderTextureSize> size;
  // True from Start until the job's callback has returned, so a request made inside a callback is
  // queued instead of started.
  bool processInProcess = false;
  // The running job's callback; the waiting ones stay inside their queued requests.
  ThumbnailCreated callback;
  std::deque<ThumbnailRequest> thumbnailQueue;
  std::uint64_t infoGeneration = 0;  // the newest information request
};

// Looked up through the current Runtime at each call, so a Runtime must be current wherever this
// is used.
CreatorState& State() {
  static Engine::PerRuntime<CreatorState> states;
  return states.Get(Engine::Runtime::Current());
}

// Loaded on first use and then kept, so thumbnails and the hidden player's texture share one size
// for the whole run.
RenderTextureSize Size(CreatorState& s) {
  if (!s.size) s.size = LoadVideoRenderTextureSize();
  return *s.size;
}

struct FrameResult {
  std::optional<Engine::PixelImage> image;
  std::string error;
};

// Runs on a worker and uses only its arguments and its own reader. Failure is told by an empty
// image, with the reason in error.
FrameResult ReadOneFrame(const std::string& path, int frame, RenderTextureSize size) {
  FrameResult result;
  auto reader = Engine::VideoFrameReader::Open(path, result.error);
  if (!reader) return result;
  reader->SetOutputSize(size.Width, size.Height);
  result.image = reader->ReadFrame(frame);
  // The reader may fail without giving a reason, so a fixed text keeps the log line from ending in
  // nothing.
  if (!result.image) result.error = reader->Error().empty() ? "no frame could be read" : reader->Error();
  return result;
}

struct InfoResult {
  bool opened = false;
  Engine::VideoStreamInfo info;
  std::string error;
};

InfoResult ReadInfo(const std::string& path) {
  InfoResult result;
  auto reader = Engine::VideoFrameReader::Open(path, result.error);
  if (!reader) return result;
  result.opened = true;
  result.info = reader->Info();
  return result;
}

void StartNext();

// Takes the request by value because it is still needed after the await, when the caller's copy is
// gone.
Engine::Task<void> RunThumbnailJob(ThumbnailRequest request) {
  Engine::Runtime& runtime = Engine::Runtime::Current();
  // The captures are filled here, before the worker starts, so Size and State are read on the
  // calling side and not on the worker.
  auto job = runtime.RunOnWorker([path = request.UrlToProcess, frame = request.FrameToCapture, size = Size(State())] {
    return ReadOneFrame(path, frame, size);
  });
  FrameResult result;
  try {
    result = co_await job;
  } catch (const Engine::OperationCanceledException&) {
    // Leaves the flag set and the queue as it is, so no further job starts while the run shuts
    // down.
    co_return;  // the run is ending
  }
  CreatorState& s = State();
  std::shared_ptr<Engine::Sprite> sprite;
  if (result.image) {
    Engine::Log::Info("ThumbnailReady {}", request.FrameToCapture);
    sprite = Engine::CreateSpriteFromImage(*result.image, request.UrlToProcess);
  } else {
    Engine::Log::Error("No thumbnail of {}: {}", request.UrlToProcess, result.error);
  }
  // Taken out of the state before it runs. The explicit reset is needed because a moved-from
  // std::function is not guaranteed to be empty.
  auto callback = std::move(s.callback);
  s.callback = nullptr;
  if (callback) {
    // A std::exception from the callback is logged here, so the flag is still cleared below and
    // the queue moves on.
    try {
      callback(sprite);
    } catch (const std::exception& e) {
      Engine::Log::Error("Thumbnail callback for {} threw: {}", request.UrlToProcess, e.what());
    }
  }
  // Cleared only after the callback, which keeps arrival order: if B waits while A's callback asks
  // for C, the queue becomes B, C and B starts next.
  s.processInProcess = false;
  StartNext();
}

// Marks the state busy before the job begins. The callback is copied first, since the request is
// moved away on the last line.
void Start(ThumbnailRequest request) {
  CreatorState& s = State();
  s.processInProcess = true;
  s.callback = request.callback;
  RunThumbnailJob(std::move(request)).Forget();
}

// Starting a request sets the flag, which ends the loop, so the rest keep waiting. An entry with
// an empty path is passed over without a callback.
void StartNext() {
  CreatorState& s = State();
  while (!s.processInProcess && !s.thumbnailQueue.empty()) {
    ThumbnailRequest next = std::move(s.thumbnailQueue.front());
    s.thumbnailQueue.pop_front();
    if (next.UrlToProcess.empty()) continue;
    Start(std::move(next));
  }
}

Engine::Task<void> RunInfoRequest(std::string path, std::uint64_t generation, VideoInfoReady callback,
                                  VideoInfoFailed failed) {
  auto job = Engine::Runtime::Current().RunOnWorker([path] { return ReadInfo(path); });
  InfoResult result;
  try {
    result = co_await job;
  } catch (const Engine::OperationCanceledException&) {
    co_return;
  }
  // Dropped silently, with neither callback run: if A was asked as 1 and B as 2, the counter is 2
  // when A's result arrives, so only B is answered.
  if (State().infoGeneration != generation) co_return;  // a newer request replaced it
  std::string error;
  // The rate test is written as a negation so that a NaN rate is refused too, not just zero or a
  // negative one.
  if (!result.opened) error = "not prepared: " + path + ": " + result.error;
  else if (!(result.info.FrameRate > 0) || result.info.FrameCount <= 0)
    error = "not prepared: " + path + " has no frame rate or no frames";
  if (!error.empty()) {
    Engine::Log::Error("Video information: {}", error);
    if (failed) failed(error);
    co_return;
  }
  TimingInfo timing;
  timing.FrameCount = static_cast<std::uint64_t>(result.info.FrameCount);
  timing.FrameRate = static_cast<float>(result.info.FrameRate);
  // Divided in double and narrowed at the end: 300 frames at 25 per second give 12 seconds.
  timing.Duration = static_cast<float>(static_cast<double>(timing.FrameCount) / timing.FrameRate);
  Engine::Log::Info("secounds {}", timing.Duration);
  if (callback) callback(timing);
}

}  // namespace

Engine::Ref<Engine::VideoPlayer> ThumbnailCreator::VideoPlayer() {
  CreatorState& s = State();
  // Tests for a living player, not just a set reference, so one that was destroyed is replaced by
  // a new object and published again.
  if (Alive(s.player)) return s.player;
  s.object = Engine::GameObject::Create("Thumnail Object");
  Engine::Runtime::Current().Scenes().KeepAlive(s.object);
  s.player = s.object->AddComponent<Engine::VideoPlayer>();
  s.player->playOnAwake = false;
  s.player->SetAudioOutputMode(Engine::VideoAudioOutputMode::None);
  s.player->SetRenderMode(Engine::VideoRenderMode::RenderTexture);
  // Without a UI renderer the player is still made and published, only with no target texture.
  Engine::UISystem* ui = Engine::UISystem::Current();
  if (ui && ui->GetRenderer()) {
    const RenderTextureSize size = Size(s);
    const Engine::PixelImage black(size.Width, size.Height);
    const Engine::TextureId id = ui->GetRenderer()->CreateTexture(black);
    if (id) {
      s.renderTexture = std::make_shared<Engine::TextureHandle>(*ui->GetRenderer(), id);
      s.player->SetTargetTexture(ui->GetRenderer(), id);
    }
  } else {
    Engine::Log::Error("The hidden video player has no render texture: no UI renderer is running");
  }
  // Published last, when the player is set up and stored, so a subscriber that calls VideoPlayer()
  // gets this one back and does not build a second.
  ToolEvents::OnCreateVideoPlayer().OnNext(s.player);
  return s.player;
}

Engine::TextureId ThumbnailCreator::RenderTexture() {
  // Called for its side effect: the texture is made along with the player. An id of 0 means there
  // is none.
  VideoPlayer();
  CreatorState& s = State();
  return s.renderTexture ? s.renderTexture->Id() : 0;
}

void ThumbnailCreator::GetThumbnailFromVideo(const std::string& videoURL, ThumbnailCreated callback,
                                             int frameToCapture) {
  // An empty path ends here with a warning, and the callback is not run.
  if (videoURL.empty()) {
    Engine::Log::Warning("Null videoURL detected. Unable to generate thumbnail.");
    return;
  }
  CreatorState& s = State();
  ThumbnailRequest request{videoURL, frameToCapture, std::move(callback)};
  if (s.processInProcess) {
    s.thumbnailQueue.push_back(std::move(request));
    return;
  }
  Start(std::move(request));
}

void ThumbnailCreator::GetThumbnailFromVideo(ThumbnailRequest request) {
  if (request.UrlToProcess.empty()) return;
  GetThumbnailFromVideo(request.UrlToProcess, std::move(request.callback), request.FrameToCapture);
}

void ThumbnailCreator::GetVideoInfo(const std::string& videoURL, VideoInfoReady callback, VideoInfoFailed failed) {
  // Raised before the request starts, so every earlier one still pending is outdated at once, even
  // if it asked about another file.
  const std::uint64_t generation = ++State().infoGeneration;
  RunInfoRequest(videoURL, generation, std::move(callback), std::move(failed)).Forget();
}

// Still true inside a thumbnail callback, because the flag drops only after it returns.
bool ThumbnailCreator::ThumbnailJobRunning() { return State().processInProcess; }
std::size_t ThumbnailCreator::QueuedThumbnails() { return State().thumbnailQueue.size(); }

}  // namespace Halfday::Editor
