#include "engine/content/HttpBundleFetcher.h"

#include "engine/kernel/Log.h"

namespace Engine::Content {

BundleFetcher MakeHttpBundleFetcher(HttpClient& client) {
  return [&client](const BundleInfo& bundle, const std::filesystem::path& target,
                   std::function<void(long long)> progress) -> Task<bool> {
    HttpRequest request = client.Download(bundle.Url, target);
    auto reportBytes = [&request, &progress] { progress(request.DownloadedBytes()); };
    // Nothing of the transfer is read in the frame that sent it: how far a quick server got
    // by now would show in this frame's progress.
    progress(0);
    auto download = request.Watching(reportBytes);
    HttpResponse response = co_await download;
    if (!response.Succeeded()) {
      Log::Error("Bundle '{}' download failed ({}, status {}): {}", bundle.Name, HttpOutcomeName(response.Outcome),
                 response.StatusCode, response.Error);
      co_return false;
    }
    progress(response.DownloadedBytes);
    co_return true;
  };
}

}  // namespace Engine::Content
