/*
 * Turns a button index into the downloader's call for that resolution. A press does not close the
 * screen by itself: the choice stays up until OnStartDownload fires or Close is called.
 */
#include "screens/frontend/UISelectResolution.h"

#include "content/videopacks/DownloadVideoHandle.h"

namespace Halfday {

using DownloadVideo::DownloadVideoHandle;

void UISelectResolution::Wake() {
  BaseUI::Wake();
  std::weak_ptr<Engine::Component> weak = weak_from_this();
  _started = DownloadVideoHandle::OnStartDownload.Subscribe([weak](Engine::Unit) {
    if (auto self = std::static_pointer_cast<UISelectResolution>(weak.lock()); self && !self->IsDestroyed())
      self->Dispose();
  });
}

void UISelectResolution::OnClickResolution(int index) {
  auto handle = DownloadVideoHandle::Instance();
  // The index is the button's position, not a height: 4 reaches Download1440p, the 2K button.
  switch (index) {
    case 0: handle->Download360p(); break;
    case 1: handle->Download480p(); break;
    case 2: handle->Download720p(); break;
    case 3: handle->Download1080p(); break;
    case 4: handle->Download1440p(); break;
    case 5: handle->Download2160p(); break;
    default: break;
  }
}

void UISelectResolution::Close() {
  Dispose();
  DownloadVideoHandle::Instance()->CloseResolutionChoice();
}

}  // namespace Halfday
