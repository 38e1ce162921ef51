/*
 * Turns the byte counts of a running download into a text line and a bar value on each update, and
 * destroys the panel's object when either end signal arrives.
 */
#include "content/maintenance/UILoadDependencies.h"

#include "content/maintenance/AddressableEvents.h"
#include "core/qor/GameUtils.h"

#include <fmt/format.h>

#include <cmath>

namespace Halfday {

// With 10485760 of 41943040 bytes and a percent of 0.256 the text reads 10 MB. / 40 MB. : 25% and
// the bar stands at 0.25. The bar follows the byte ratio, the printed percent its own argument, so
// the two may differ. The first test also keeps the division away from a zero total.
DownloadProgressView FormatDownloadProgress(long long downloaded, long long total, float percent) {
  if (total <= 0) return {"Please wait...", 1.0f};
  float ratio = static_cast<float>(downloaded) / static_cast<float>(total);
  if (ratio >= 1.0f) return {"Please wait...", ratio};
  auto whole = [](double v) { return static_cast<long long>(std::trunc(v)); };
  return {fmt::format("{0} MB. / {1} MB. : {2}% ",
                      whole(Qor::GameUtils::ConvertBytesToMegabytes(static_cast<std::uint64_t>(downloaded))),
                      whole(Qor::GameUtils::ConvertBytesToMegabytes(static_cast<std::uint64_t>(total))),
                      whole(percent * 100.0)),
          ratio};
}

void UILoadDependencies::SetupDownloadDependencies(const Engine::Content::Operation<bool>& download) {
  _downloadHandle = download;
  // A weak pointer, so the subscriptions do not keep the panel alive and a late signal finds
  // nothing to destroy.
  auto close = [weak = std::weak_ptr<Engine::Component>(shared_from_this())](Engine::Unit) {
    if (auto self = weak.lock()) Engine::GameObject::Destroy(self->OwnerRef());
  };
  AddressableEvents::OnDownloadDependenciesComplete.Subscribe(close).AddTo(*this);
  AddressableEvents::OnDownloadDependenciesFailed.Subscribe(close).AddTo(*this);
}

void UILoadDependencies::Update() {
  if (!_downloadHandle.IsValid()) return;
  _view = FormatDownloadProgress(_downloadHandle.DownloadedBytes(), _downloadHandle.TotalBytes(),
                                 _downloadHandle.PercentComplete());
  if (Engine::Alive(_detailTxt)) _detailTxt->SetText(_view.Text);
  if (Engine::Alive(_slider)) _slider->SetValueWithoutNotify(_view.Value);
}

}  // namespace Halfday
