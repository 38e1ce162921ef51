#pragma once
// Thumbnails and timing of the project's video files, and the editor's hidden video player.
//  - Each thumbnail or information request opens its own VideoFrameReader on a worker, so no
//    request can switch the file under another; pictures come at the render texture's size and
//    become sprites on the main thread.
//  - One thumbnail job runs at a time; the others wait in arrival order, so callbacks come in
//    request order. A job always ends: a file that cannot be read calls back with no sprite
//    (the file and the reason logged), a frame past the end gives the last frame.
//  - Only the newest information request is answered. A file without a frame rate is "not
//    prepared": an error naming it, and the error callback instead of the timing.
//  - The hidden player is the player screen's alone.
// The state is kept per Runtime and dropped at its teardown. Main thread only.
#include "authoring/editor/EditorRecords.h"
#include "engine/ui/Sprite.h"
#include "engine/video/VideoPlayer.h"

#include <functional>
#include <memory>
#include <string>

namespace Halfday::Editor {

using ThumbnailCreated = std::function<void(std::shared_ptr<Engine::Sprite>)>;
using VideoInfoReady = std::function<void(TimingInfo)>;
using VideoInfoFailed = std::function<void(const std::string& error)>;

struct ThumbnailRequest {
  std::string UrlToProcess;
  int FrameToCapture = 0;
  ThumbnailCreated callback;
};

class ThumbnailCreator {
 public:
  // Made on first use on "Thumnail Object", kept across scene loads, silent, not playing by
  // itself, drawing into the render texture; published on ToolEvents::OnCreateVideoPlayer.
  static Engine::Ref<Engine::VideoPlayer> VideoPlayer();
  // The render texture the hidden player draws into (made with the player).
  static Engine::TextureId RenderTexture();

  static void GetThumbnailFromVideo(const std::string& videoURL, ThumbnailCreated callback, int frameToCapture);
  // The same for a request with a path; one without is dropped.
  static void GetThumbnailFromVideo(ThumbnailRequest request);

  static void GetVideoInfo(const std::string& videoURL, VideoInfoReady callback, VideoInfoFailed failed = {});

  // Whether a thumbnail job runs, and how many wait behind it.
  static bool ThumbnailJobRunning();
  static std::size_t QueuedThumbnails();
};

}  // namespace Halfday::Editor
