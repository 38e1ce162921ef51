#pragma once
// The download scene's popups. Placed in "DownloadVideo", it installs the video downloader's
// presenters while it lives: the disk-information popup (UIDownloadVideoPopup) asks before a
// resolution is fetched, its accept taking the choice; the message popup (UIMessagePopup)
// tells of a lost network with one button per answer. Each button closes its popup. Both are
// made from the built-in resources; one that cannot be made is logged, and a message then
// counts as answered with its first button, so the downloader can show the next one.
#include "engine/kernel/ComponentRegistry.h"

namespace Halfday {

class VideoDownloaderPopups : public Engine::Component {
  HALFDAY_COMPONENT(VideoDownloaderPopups, "Halfday::VideoDownloaderPopups")

 protected:
  void Wake() override;
  void OnDestroy() override;
};

}  // namespace Halfday
