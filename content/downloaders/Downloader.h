#pragma once
// The oldest video downloader: a list of "file, folder" lines, each video fetched whole with
// one GET from the content address into the data folder's "Videos", one after another, and an
// optional sum of their sizes by HEAD requests; one status text.
//
// A file counts as downloaded only once its whole body is on disk (fetched to "<file>.part"
// and renamed), so a failed file is fetched again by the next press and "All Downloaded" never
// hides a missing one. One chain runs at a time. List entries are outside input: each folder and
// file name must be a plain path inside "Videos", and is percent-encoded in the address. A
// request that receives nothing for 8 s of game time fails.
#include "engine/http/HttpClient.h"
#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/ui/Text.h"

#include "content/downloaders/JsonSaveLoad.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halfday {

class Downloader : public Engine::Component {
  HALFDAY_COMPONENT(Downloader, "Halfday::Downloader")

 public:
  static constexpr double StallSeconds = 8.0;

  static void DescribeFields(Engine::FieldList<Downloader>& f);

  Engine::Ref<Engine::Text> textUI;
  std::string video_list;  // a built-in resource: the list's text file
  Engine::Ref<Engine::GameObject> _canvas;
  std::string cloudflareURL;  // a setting of the scene; empty until it is set

  std::map<std::string, std::string> data;
  std::vector<std::string> dataName;
  int curr_index = 0;
  std::string vid_resolution;
  std::vector<Engine::Ref<Engine::GameObject>> pagePanel;
  std::optional<VideoData> videoData;

  // Lines of "file, folder"; blank lines are skipped, a line without a comma is skipped with a
  // warning. Nothing (with an error) when text is null.
  void LoadCSV(const std::string* text);
  void SetResolution(const std::string& resolution);
  void NextDownload();
  std::string GetValue(const std::string& name) const;
  // One GET into savePath; true once the whole file is there.
  Engine::Task<bool> DownloadVideo(std::string url, std::filesystem::path savePath);
  void CalculateTotalDownloadSize();
  // The Content-Length of a HEAD answer, -1 when there is none.
  Engine::Task<std::int64_t> GetFileSize(std::string url);
  static std::string FormatBytes(std::int64_t bytes);
  void GotoMain();

  // The address and the local file of a listed name; nothing (logged) when its folder or name
  // would leave "Videos" or the content address is not set.
  struct FilePlaces {
    std::string url;
    std::filesystem::path local;
  };
  std::optional<FilePlaces> PlacesOf(const std::string& name) const;

  bool IsDownloading() const { return _chainRunning; }
  const Engine::Task<void>& CurrentChain() const { return _chain; }
  const Engine::Task<void>& CurrentSizeSum() const { return _sizeSum; }

 protected:
  void FirstFrame() override;
  void OnDestroy() override;

 private:
  Engine::Task<void> RunChain();
  Engine::Task<void> SumSizes();
  Engine::HttpClient& Http();
  void Status(const std::string& text);

  std::unique_ptr<Engine::HttpClient> _http;
  Engine::CancellationTokenSource _cancel;
  Engine::Task<void> _chain;
  Engine::Task<void> _sizeSum;
  bool _chainRunning = false;
};

void RegisterDownloaderComponents();

}  // namespace Halfday
