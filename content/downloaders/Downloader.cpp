/*
 * Reads a video list into a name-to-folder map and an ordered name list, then works through the
 * names by index. NextDownload starts RunChain, which asks PlacesOf for a checked address and
 * local path and awaits DownloadVideo for each entry; the size sum walks the same names with HEAD
 * requests instead. Both kinds of request share one client, one cancellation source and one stall
 * watch. FirstFrame has to load the list first, and SetResolution has to come before a download
 * whose address needs a resolution.
 */
#include "content/downloaders/Downloader.h"

#include "content/downloaders/VideoDownloader.h"
#include "content/videopacks/PackPaths.h"
#include "core/sceneflow/SceneFlow.h"
#include "engine/content/Asset.h"
#include "engine/content/BuiltinResources.h"
#include "engine/files/FileSystem.h"
#include "engine/files/SafePath.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/Runtime.h"
#include "engine/localization/NumberText.h"

namespace Halfday {

namespace Log = Engine::Log;

namespace {

std::string_view Trim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  // Text made only of white space ends as an empty view. The result points into the caller's text,
  // so it must not outlive it.
  return s;
}

// Parts joined with "/", an empty part left out.
std::string JoinUrl(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    // A slash is added only where the text so far lacks one: "base/", "Videos720", "", "a.mp4"
    // gives "base/Videos720/a.mp4".
    if (!out.empty() && out.back() != '/') out += '/';
    out += part;
  }
  return out;
}

// Aborts a request that neither answers nor receives a byte for the stall limit; stalled tells.
Engine::Task<Engine::HttpResponse> AwaitWithinStallLimit(Engine::HttpRequest request, bool& stalled) {
  double quiet = 0;
  std::int64_t lastBytes = 0;
  long lastStatus = 0;
  auto watch = [&] {
    // Once aborted, the request may be watched for a few more frames; this keeps it from being
    // aborted again.
    if (stalled) return;
    const std::int64_t bytes = request.DownloadedBytes();
    const long status = request.StatusCode();
    // A new status counts as life as well as new bytes, so the arrival of the headers alone
    // restarts the quiet time.
    if (bytes != lastBytes || status != lastStatus) {
      lastBytes = bytes;
      lastStatus = status;
      quiet = 0;
      return;
    }
    // Quiet time is summed from frame times, not read from a clock: at 0.016 s a frame, the limit
    // of 8 s is reached after about 500 frames without change.
    quiet += Engine::Runtime::Current().Time().DeltaTime;
    if (quiet >= Downloader::StallSeconds) {
      stalled = true;
      request.Abort();
    }
  };
  // The watcher refers to locals of this coroutine, which stay valid because the transfer is
  // awaited here to its end. For the same reason the caller's stalled flag must live until this
  // task is done.
  auto transfer = request.Watching(watch);
  co_return co_await transfer;
}

}  // namespace

void Downloader::DescribeFields(Engine::FieldList<Downloader>& f) {
  f.Add("textUI", &Downloader::textUI);
  f.Add("video_list", &Downloader::video_list);
  f.Add("_canvas", &Downloader::_canvas);
  f.Add("cloudflareURL", &Downloader::cloudflareURL);
  f.AddOperation("NextDownload", &Downloader::NextDownload);
  f.AddOperation("CalculateTotalDownloadSize", &Downloader::CalculateTotalDownloadSize);
  f.AddOperation("GotoMain", &Downloader::GotoMain);
}

void Downloader::FirstFrame() {
  std::string text;
  bool found = false;
  if (!video_list.empty() && Engine::Content::BuiltinResources::HasCurrent()) {
    auto asset = Engine::Content::BuiltinResources::Current().Load<Engine::Content::BinaryAsset>(video_list);
    found = asset && Engine::Files::ReadText(asset->File(), text);
  }
  // A missing resource and an unreadable one both arrive as null, which LoadCSV reports; the list
  // then stays empty.
  LoadCSV(found ? &text : nullptr);
  if (Engine::Alive(_canvas))
    for (const auto& child : _canvas->Children()) pagePanel.push_back(child);
  videoData = JsonSaveLoad::Load();
  // Without a saved record the second page is shown in place of the first; with one, the pages
  // stay as the scene has them.
  if (!videoData) {
    if (pagePanel.size() < 2) {
      Log::Warning("Downloader on '{}' needs two pages under its canvas to show the download page", Owner().Name());
      return;
    }
    pagePanel[0]->SetActive(false);
    pagePanel[1]->SetActive(true);
  }
}

// Each request carries this source's token, so a running chain or size sum has its current request
// cancelled when the component goes.
void Downloader::OnDestroy() { _cancel.Cancel(); }

void Downloader::LoadCSV(const std::string* text) {
  if (!text) {
    Log::Error("CSV file not found!");
    return;
  }
  std::string_view rest = *text;
  int lineNumber = 0;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack a line break; the rest then becomes empty, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    ++lineNumber;
    if (Trim(line).empty()) continue;
    auto comma = line.find(',');
    if (comma == std::string_view::npos) {
      Log::Warning("Video list line {} has no comma and is skipped: {}", lineNumber, Trim(line));
      continue;
    }
    std::string_view second = line.substr(comma + 1);
    // Text after a second comma is dropped: "a.mp4, intro, x" gives the name "a.mp4" and the
    // folder "intro".
    second = second.substr(0, second.find(','));
    std::string name(Trim(line.substr(0, comma)));
    if (name.empty()) {
      Log::Warning("Video list line {} has no file name and is skipped", lineNumber);
      continue;
    }
    // A name listed twice keeps the later folder in the map but stands twice in dataName, so the
    // chain visits it twice with that same folder.
    data[name] = std::string(Trim(second));
    dataName.push_back(std::move(name));
  }
}

void Downloader::SetResolution(const std::string& resolution) {
  vid_resolution = resolution;
  Status(resolution);
}

std::string Downloader::GetValue(const std::string& name) const {
  auto it = data.find(name);
  if (it == data.end()) {
    Log::Warning("Name '" + name + "' not found in CSV");
    return {};
  }
  return it->second;
}

std::optional<Downloader::FilePlaces> Downloader::PlacesOf(const std::string& name) const {
  const std::string folder = GetValue(name);
  // An empty folder, which GetValue also returns for an unknown name, puts the file directly under
  // "Videos".
  const std::string relative = folder.empty() ? name : folder + "/" + name;
  std::string reason;
  // Two checks in a row: the first judges the text of the relative path, the second resolves it
  // against the real folder. Both must pass before an address is built.
  if (!DownloadVideo::IsSafeRelativePath(relative, &reason)) {
    Log::Error("Video list entry '{}' is refused: {}", relative, reason);
    return std::nullopt;
  }
  const auto videos = Engine::Runtime::Current().App().DataPath() / "Videos";
  auto local = Engine::Files::ResolveInside(videos, relative, &reason);
  if (!local) {
    Log::Error("Video list entry '{}' is refused: {}", relative, reason);
    return std::nullopt;
  }
  if (cloudflareURL.empty()) {
    Log::Error("Downloader on '{}' has no content address (cloudflareURL)", Owner().Name());
    return std::nullopt;
  }
  // The resolution is glued to "Videos" in the address, so "720" gives "Videos720". The local path
  // has no resolution in it.
  return FilePlaces{JoinUrl({cloudflareURL, "Videos" + DownloadVideo::PercentEncodePath(vid_resolution),
                             DownloadVideo::PercentEncodePath(folder), DownloadVideo::PercentEncodePath(name)}),
                    *local};
}

void Downloader::NextDownload() {
  if (_chainRunning) {
    Log::Warning("Downloader: a download is already running");
    return;
  }
  _chain = RunChain();
}

Engine::Task<void> Downloader::RunChain() {
  // Holds the component in memory across the awaits. It is declared before the guard below, so the
  // guard, which writes to a member, is destroyed first.
  auto self = std::static_pointer_cast<Downloader>(shared_from_this());
  _chainRunning = true;
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{_chainRunning};
  // The index is a member and survives a failed run: after a failure at entry 3 the next press
  // starts at entry 3 again. Past the last entry the loop is skipped and the end is reported at
  // once.
  while (curr_index < static_cast<int>(dataName.size())) {
    const std::string& name = dataName[static_cast<std::size_t>(curr_index)];
    auto places = PlacesOf(name);
    if (!places) {
      Status("Download failed: the entry '" + name + "' cannot be downloaded");
      co_return;
    }
    auto download = DownloadVideo(places->url, places->local);
    if (!co_await download) co_return;
    // The shared pointer keeps the memory, not the engine object, so a component destroyed during
    // the wait is detected here.
    if (!Engine::Alive(self)) co_return;
    // Only a file that is whole on disk moves the chain on.
    ++curr_index;
  }
  Log::Info("All Downloaded");
  Status("All Downloaded");
}

Engine::Task<bool> Downloader::DownloadVideo(std::string url, std::filesystem::path savePath) {
  auto self = std::static_pointer_cast<Downloader>(shared_from_this());
  std::string error;
  if (!Engine::Files::CreateDirectories(savePath.parent_path(), &error)) {
    Log::Error("Download failed: " + error);
    Status("Download failed: " + error);
    co_return false;
  }
  Engine::HttpRequestOptions options;
  options.Url = url;
  options.File = savePath;
  // The token ties the transfer to OnDestroy.
  options.Token = _cancel.Token();
  bool stalled = false;
  auto transfer = AwaitWithinStallLimit(Http().Send(std::move(options)), stalled);
  const Engine::HttpResponse response = co_await transfer;
  // Success of the request alone is not enough: an answer such as 204 also succeeds but brings no
  // video.
  if (response.Succeeded() && response.StatusCode == 200) {
    Log::Info("Download completed: " + savePath.string());
    Status("Download completed: " + savePath.string());
    co_return true;
  }
  if (response.Succeeded()) {
    // A 2xx or 3xx other than a whole body is not the video: drop what was renamed.
    Engine::Files::RemoveQuietly(savePath);
    error = fmt::format("unexpected status {}", response.StatusCode);
  } else {
    // An aborted request would describe itself as an abort, so the stall flag supplies the real
    // cause.
    error = stalled ? fmt::format("no bytes received for {} s", StallSeconds) : response.ErrorText();
  }
  Log::Error("Download failed: " + error);
  Status("Download failed: " + error);
  co_return false;
}

void Downloader::CalculateTotalDownloadSize() { _sizeSum = SumSizes(); }

Engine::Task<void> Downloader::SumSizes() {
  auto self = std::static_pointer_cast<Downloader>(shared_from_this());
  std::int64_t total = 0;
  // A copy, because the list could grow during an await and leave the loop's iterators dangling.
  const std::vector<std::string> names = dataName;
  for (const auto& name : names) {
    auto places = PlacesOf(name);
    // A refused entry, like one whose size is unknown, is left out of the sum and does not end it.
    if (!places) continue;
    auto asked = GetFileSize(places->url);
    const std::int64_t size = co_await asked;
    if (size > 0) {
      total += size;
      Log::Info("{} = {} bytes", name, size);
    }
  }
  Status("Total download size: " + FormatBytes(total));
}

Engine::Task<std::int64_t> Downloader::GetFileSize(std::string url) {
  auto self = std::static_pointer_cast<Downloader>(shared_from_this());
  Engine::HttpRequestOptions options;
  options.Url = std::move(url);
  options.Method = Engine::HttpMethod::Head;
  options.Token = _cancel.Token();
  bool stalled = false;
  auto transfer = AwaitWithinStallLimit(Http().Send(std::move(options)), stalled);
  const Engine::HttpResponse response = co_await transfer;
  if (response.Succeeded()) {
    auto length = response.Headers.Get("Content-Length");
    if (length && !length->empty()) {
      try {
        std::size_t used = 0;
        const long long value = std::stoll(*length, &used);
        // The whole header must be a number: "12ab" stops after two characters and is refused.
        // Text that is no number or too large throws, and then ends in -1 too.
        if (used == length->size() && value >= 0) co_return value;
      } catch (const std::exception&) {
      }
    }
    Log::Error("No Content-Length header");
    co_return -1;
  }
  Log::Error("HEAD failed: " + (stalled ? fmt::format("no answer for {} s", StallSeconds) : response.ErrorText()));
  co_return -1;
}

std::string Downloader::FormatBytes(std::int64_t bytes) {
  constexpr std::int64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
  const float value = static_cast<float>(bytes);
  // The largest unit that fits is taken: 1536 bytes gives "1.50 KB", while 1023 stays "1023 B".
  if (bytes >= kGiB) return Engine::Localization::FormatFixed(value / static_cast<float>(kGiB), 2) + " GB";
  if (bytes >= kMiB) return Engine::Localization::FormatFixed(value / static_cast<float>(kMiB), 2) + " MB";
  if (bytes >= kKiB) return Engine::Localization::FormatFixed(value / static_cast<float>(kKiB), 2) + " KB";
  return std::to_string(bytes) + " B";
}

void Downloader::GotoMain() {
  // The scene name is a parameter and not a capture: parameters are kept in the coroutine, whereas
  // captures would die with the temporary lambda at the end of this statement.
  [](std::string scene) -> Engine::Task<void> {
    auto load = SceneFlow::Instance()->AddressableLoadScene(scene, Engine::LoadSceneMode::Single, true, 100);
    auto loaded = co_await load;
    if (!loaded.IsValid()) Log::Error("The downloader could not load the scene '{}'", scene);
  }("Starter")
                               .Forget();
}

Engine::HttpClient& Downloader::Http() {
  // Created at the first request, so a component that never downloads has no client.
  if (!_http) _http = std::make_unique<Engine::HttpClient>();
  return *_http;
}

void Downloader::Status(const std::string& text) {
  if (Engine::Alive(textUI)) textUI->SetText(text);
}

void RegisterDownloaderComponents() {
  Engine::ComponentRegistry::Global().Register<Downloader>();
  RegisterVideoDownloaderComponents();
}

}  // namespace Halfday
