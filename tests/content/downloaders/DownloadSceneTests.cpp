// The download scenes as the assets ship them: their buttons reach the downloaders through scene
// data, the popups they install ask and tell as the built-in resources make them, and what a
// test server serves shows on their texts, bars and buttons.
#include "content/downloaders/Downloader.h"
#include "content/downloaders/VideoDownloader.h"
#include "engine/content/BuiltinResources.h"
#include "engine/files/FileWriter.h"
#include "engine/kernel/PendingWork.h"
#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "core/events/GamePlayEvents.h"
#include "screens/popups/Popup.h"
#include "screens/popups/ResourcePopups.h"
#include "story/scenes/SceneRegistration.h"
#include "tests/engine/zip/ZipFixtures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProcessId.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using namespace Engine;
using Halfday::VideoDownloader;

namespace {

// A button of the shown panel by its object's name.
Ref<Button> ButtonNamed(const std::string& name) {
  // Stays null when no active object of that name carries a Button, and callers here dereference
  // the result at once, so the name must belong to an active object in the scene.
  Ref<Button> found;
  Runtime::Current().Scenes().ForEachActiveObject([&](GameObject& o) {
    if (o.Name() == name) found = o.GetComponent<Button>();
    // Returning false ends the walk. An object with the right name but no Button leaves found
    // empty, so the search goes on past it.
    return !found;
  });
  return found;
}

// A press on a button of the newest popup of type P, by the button's object name.
template <typename P>
bool PressInPopup(const std::string& button) {
  auto popup = Runtime::Current().Scenes().FindFirst<P>();
  if (!popup) return false;
  Ref<Button> found;
  // A std::function rather than auto, because the lambda calls itself by name to go down the tree.
  std::function<void(const GameObject&)> look = [&](const GameObject& o) {
    for (auto& child : o.Children()) {
      // Inactive buttons are passed over. The walk doesn't stop at a hit, so of several active
      // buttons with this name the last one visited is pressed.
      if (child->Name() == button && child->ActiveInHierarchy()) found = child->GetComponent<Button>();
      look(*child);
    }
  };
  look(popup->Owner());
  // False means no such popup or no such active button, so a caller's ASSERT_TRUE shows that the
  // press really took place.
  if (!found) return false;
  found->onClick.Invoke();
  return true;
}

// Looks the popup up afresh on each call, so its result can be polled between frames while popups
// open and close.
template <typename P>
bool PopupOpen() {
  return static_cast<bool>(Runtime::Current().Scenes().FindFirst<P>());
}

TEST(DownloadScene, ItsPanelDrivesTheDownloaderFromTheResolutionButtonToPlay) {
  TestSupport::LogCapture log;
  // The process id keeps test processes running side by side out of each other's folders; clearing
  // the folder first drops what an earlier run with the same id left.
  const fs::path root = fs::temp_directory_path() / ("halfday-download-scene-" + std::to_string(TestSupport::ThisProcessId()));
  fs::remove_all(root);
  fs::create_directories(root / "server" / "720");
  fs::create_directories(root / "data");
  TestSupport::MakeZip(root / "server/720/ep1.zip", {{"ep1/clip.mp4", std::string(3000, 'v')}});
  // The size of the archive on disk, not the clip's 3000 bytes. It goes into the manifest both as
  // the file's size and as the total, which agree because there is one file.
  const auto size = static_cast<std::int64_t>(fs::file_size(root / "server/720/ep1.zip"));
  nlohmann::json manifest;
  manifest["videos"]["r720"] = {{"resolution", 720},
                                {"total_size", size},
                                {"files", {{{"name", "ep1.zip"}, {"path", "720/ep1.zip"}, {"size", size}}}}};
  TestSupport::WriteWhole(root / "server/videos_zip_manifest.json", manifest.dump());
  TestSupport::TestHttpServer server(root / "server");

  // Registration comes before the scene loads, so that the component types named in scene data are
  // known when its objects are built.
  RegisterUIComponents();
  Halfday::RegisterDownloaderComponents();
  Halfday::RegisterSideSceneComponents();
  Halfday::RegisterPopupComponents();
  {
    // The inner block ends the UI system, the renderer, the resources and the runtime, in that
    // order, before the folder is removed. The UI system is declared last because it takes the
    // runtime and the renderer's address.
    RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = root / "data";
    Runtime runtime(options);
    Content::BuiltinResources resources;
    NullRenderer renderer{800, 600};
    UISystem ui{runtime, &renderer};
    runtime.Tick();
    ASSERT_TRUE(LoadSceneFromAssets("DownloadVideo", LoadSceneMode::Single).IsValid());
    auto downloader = runtime.Scenes().FindFirst<VideoDownloader>();
    ASSERT_TRUE(downloader);
    ASSERT_EQ(downloader->resolutionButtons.size(), 6u);
    // Must be set before the next Tick, since the downloader's first frame already requests this
    // address.
    downloader->manifestUrl = server.Url("videos_zip_manifest.json");
    auto run = [&] {
      return TestSupport::WaitUntil(
          [&] {
            // Idle is tested before any frame runs, so run() returns at once if the downloader is
            // not busy yet. That is why a Tick comes before it after an action that should start
            // work.
            if (!downloader->IsBusy()) return true;
            // While background work is pending the frame advances zero seconds, so a slow disk or
            // socket uses up no game time. With nothing pending it advances 0.1 s, so that timed
            // waits can end.
            runtime.Tick(PendingWork::Count() > 0 ? 0.0 : 0.1);
            return false;
          },
          std::chrono::seconds(60));
    };
    runtime.Tick();  // its first frame shows the panel and asks for the manifest
    EXPECT_TRUE(downloader->panelDownload->ActiveSelf());
    ASSERT_TRUE(run());
    EXPECT_EQ(downloader->statusText->GetText(), "Please select the video resolution to download.");
    for (auto& button : downloader->resolutionButtons) EXPECT_TRUE(button->Interactable());

    // Unlike run(), this ticks before it tests, so at least one frame passes after the action it
    // waits on.
    auto tickUntil = [&](const std::function<bool()>& done) {
      return TestSupport::WaitUntil([&] {
        runtime.Tick(0.1);
        return done();
      });
    };
    auto message = PopupOpen<Halfday::UIMessagePopup>;
    auto diskInfo = PopupOpen<Halfday::UIDownloadVideoPopup>;

    // The network goes: one message popup, however often it is told; its Retry asks again.
    Halfday::GamePlayEvents::OnInternetNotReachable().OnNext({});
    // Told twice before any frame and once more with the popup already up: both orders must end in
    // a single popup.
    Halfday::GamePlayEvents::OnInternetNotReachable().OnNext({});
    ASSERT_TRUE(tickUntil([&] { return message(); }));
    Halfday::GamePlayEvents::OnInternetNotReachable().OnNext({});
    int popups = 0;
    // Counts over all active objects, because FindFirst would look the same with two popups open.
    runtime.Scenes().ForEachActiveObject([&](GameObject& o) {
      popups += o.GetComponent<Halfday::UIMessagePopup>() ? 1 : 0;
      return true;
    });
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(runtime.Scenes().FindFirst<Halfday::UIMessagePopup>()->PopupMessageText()->GetText(),
              "Internet not reachable. Please check your network connection.");
    // Taken just before Retry, so the check for one more proves that the press sent exactly one
    // new request.
    const int manifests = server.RequestCount("/videos_zip_manifest.json");
    ASSERT_TRUE(PressInPopup<Halfday::UIMessagePopup>("Button_Retry"));
    ASSERT_TRUE(tickUntil([&] { return !message(); }));
    ASSERT_TRUE(run());
    EXPECT_EQ(server.RequestCount("/videos_zip_manifest.json"), manifests + 1);
    EXPECT_EQ(downloader->statusText->GetText(), "Please select the video resolution to download.");

    // A resolution asks first: cancelled, nothing is fetched; accepted, the pack comes.
    ButtonNamed("Resolution720p")->onClick.Invoke();
    ASSERT_TRUE(tickUntil([&] { return diskInfo(); }));
    auto info = runtime.Scenes().FindFirst<Halfday::UIDownloadVideoPopup>();
    // Only the start is compared, since the size that follows depends on how the archive was
    // packed. The whole text is printed if the check fails.
    EXPECT_TRUE(info->_infoTxt->GetText().starts_with("\t Resolution: 720p\nFile Size: ")) << info->_infoTxt->GetText();
    ASSERT_TRUE(PressInPopup<Halfday::UIDownloadVideoPopup>("CancelButton"));
    ASSERT_TRUE(tickUntil([&] { return !diskInfo(); }));
    EXPECT_FALSE(downloader->IsBusy());
    // The archive was not requested at all, so the cancel took effect before the download and not
    // by stopping it.
    EXPECT_EQ(server.RequestCount("/720/ep1.zip"), 0);
    EXPECT_EQ(downloader->SelectedResolutionKey(), "");
    ButtonNamed("Resolution720p")->onClick.Invoke();
    ASSERT_TRUE(tickUntil([&] { return diskInfo(); }));
    ASSERT_TRUE(PressInPopup<Halfday::UIDownloadVideoPopup>("AcceptButton"));
    // The key is the manifest's own, "r720", and it is already set when the press returns, before
    // another frame.
    EXPECT_EQ(downloader->SelectedResolutionKey(), "r720");
    // Gives the accepted choice a frame to start its work; run() would otherwise return at once if
    // the downloader were still idle.
    runtime.Tick();
    ASSERT_TRUE(run());
    EXPECT_FALSE(diskInfo());
    EXPECT_EQ(downloader->statusText->GetText(), "Download complete");
    EXPECT_EQ(downloader->countText->GetText(), "Downloaded: 1/1");
    EXPECT_EQ(downloader->speedText->GetText(), "0 MB/s");
    EXPECT_FLOAT_EQ(downloader->progressSlider->Value(), 1.0f);
    EXPECT_TRUE(downloader->_playBtn->Interactable());
    EXPECT_TRUE(downloader->_deleteAllFilesBtn->Interactable());
    // The inner "ep1" comes from the entry's path in the archive, the outer one matches the
    // archive's name without ".zip".
    const fs::path clip = root / "data/Videos/ep1/ep1/clip.mp4";
    EXPECT_TRUE(fs::exists(clip));

    // Delete is bound in scene data: the videos and the record go, the choice comes back.
    ButtonNamed("DeleteAll")->onClick.Invoke();
    // The shared writer must be idle before the disk is looked at, or work still queued could
    // change the outcome.
    FileWriter::Shared().WaitIdle();
    EXPECT_FALSE(fs::exists(clip));
    EXPECT_FALSE(fs::exists(root / "data/downloaded_files.json"));
    EXPECT_FALSE(downloader->IsCompletedAll());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
  // With the runtime gone nothing more of it queues writes; waiting here keeps a late one from
  // touching the folder while it is removed.
  FileWriter::Shared().WaitIdle();
  fs::remove_all(root);
}

// The per-file downloader's scene: its list is the built-in "VideoList", its first frame turns to
// the download page, and its buttons sum the sizes and fetch every listed file.
TEST(FileDownloaderScene, ItsButtonsSumTheSizesAndFetchTheListedFiles) {
  TestSupport::LogCapture log;
  const fs::path root = fs::temp_directory_path() / ("halfday-file-downloader-scene-" + std::to_string(TestSupport::ThisProcessId()));
  fs::remove_all(root);
  const std::string prologue(1500, 'p'), day1(2500, 'd');
  fs::create_directories(root / "server/Videos720/Prologue");
  fs::create_directories(root / "server/Videos720/Day 1");
  // Folder and file names have to match the entries of the built-in list, because the downloader
  // builds its request paths from them.
  TestSupport::WriteWhole(root / "server/Videos720/Prologue/Teyra_Prologue_S1.mp4", prologue);
  TestSupport::WriteWhole(root / "server/Videos720/Day 1/Volmarin_Intro_D1_S1.mp4", day1);
  fs::create_directories(root / "data");
  TestSupport::TestHttpServer server(root / "server");

  RegisterUIComponents();
  Halfday::RegisterDownloaderComponents();
  {
    RuntimeOptions options;
    options.Application.AssetsDir = HALFDAY_TEST_ASSETS_DIR;
    options.Application.DataDir = root / "data";
    Runtime runtime(options);
    Content::BuiltinResources resources;
    NullRenderer renderer{800, 600};
    UISystem ui{runtime, &renderer};
    runtime.Tick();
    ASSERT_TRUE(LoadSceneFromAssets("FileDownloader", LoadSceneMode::Single).IsValid());
    auto downloader = runtime.Scenes().FindFirst<Halfday::Downloader>();
    ASSERT_TRUE(downloader);
    // Address and resolution are set before the downloader's first frame. "720" selects the
    // server's "Videos720" folder.
    downloader->cloudflareURL = server.Url("");
    downloader->SetResolution("720");
    runtime.Tick();  // its first frame reads the list and shows the download page
    EXPECT_EQ(downloader->dataName, (std::vector<std::string>{"Teyra_Prologue_S1.mp4", "Volmarin_Intro_D1_S1.mp4"}));
    ASSERT_EQ(downloader->pagePanel.size(), 2u);
    EXPECT_FALSE(downloader->pagePanel[0]->ActiveSelf());
    EXPECT_TRUE(downloader->pagePanel[1]->ActiveSelf());
    auto runUntil = [&](const std::function<bool()>& done) {
      return TestSupport::WaitUntil([&] {
        // Zero-length frames keep the time spent on real transfers from counting toward the
        // downloader's limit on silence.
        runtime.Tick(0.0);
        return done();
      });
    };

    ButtonNamed("Size")->onClick.Invoke();
    ASSERT_TRUE(runUntil([&] { return downloader->CurrentSizeSum().IsDone(); }));
    // 1500 + 2500 = 4000 bytes, and 4000 / 1024 = 3.906, shown as 3.91 KB.
    EXPECT_EQ(downloader->textUI->GetText(), "Total download size: 3.91 KB");
    ButtonNamed("Next")->onClick.Invoke();
    ASSERT_TRUE(runUntil([&] { return !downloader->IsDownloading(); }));
    EXPECT_EQ(downloader->textUI->GetText(), "All Downloaded");
    // The local path keeps the list's folder but not the resolution: "Videos720/Prologue" on the
    // server becomes "Videos/Prologue" here.
    EXPECT_EQ(TestSupport::ReadWhole(root / "data/Videos/Prologue/Teyra_Prologue_S1.mp4"), prologue);
    EXPECT_EQ(TestSupport::ReadWhole(root / "data/Videos/Day 1/Volmarin_Intro_D1_S1.mp4"), day1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
  }
  FileWriter::Shared().WaitIdle();
  fs::remove_all(root);
}

}  // namespace
