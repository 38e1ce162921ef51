// The main menu's pack road from a real start-up: a first run through policy, resolution,
// confirmation and progress to the menu; Close without a download; a download resumed at
// entry; packs complete at entry; and every failure ending on a usable menu that names it.
#include "engine/ui/Image.h"
#include "screens/frontend/UIProgressVideo.h"
#include "screens/mainmenu/MainMenuScene.h"
#include "screens/mainmenu/UIMainMenu.h"
#include "tests/screens/mainmenu/MenuRun.h"

#include <atomic>
#include <thread>

namespace MenuTests {
namespace {

using Halfday::MainMenuScene;
using TestSupport::HttpFault;

class MenuDownloadRoadTest : public MenuRun {
 protected:
  Engine::Ref<MainMenuScene> Scene() { return runtime->Scenes().FindFirst<MainMenuScene>(); }
  bool BlurShown() {
    auto scene = Scene();
    return scene && scene->blurImage && scene->blurImage->Owner().ActiveInHierarchy();
  }
  // The menu is up, its first button selected and usable, and no front-end screen is left.
  void ExpectUsableMenu() {
    EXPECT_EQ(Open("MainMenu2"), 1);
    for (const char* screen : {"UIPolicy", "UISelectResolution", "UISelectResolutionConfirm", "UIProgressVideo"})
      EXPECT_EQ(Open(screen), 0) << screen;
    EXPECT_FALSE(BlurShown());
    auto newGame = ButtonOf("MainMenu2", "NewGameBtn");
    ASSERT_TRUE(newGame);
    EXPECT_TRUE(newGame->Owner().ActiveInHierarchy() && newGame->IsInteractable());
    EXPECT_FALSE(Downloads()->IsProcessing());
  }
  std::string Notice() {
    auto text = Find(Screen("MainMenu2"), "NoticeTxt");
    if (!text || !text->ActiveInHierarchy()) return "";
    return text->GetComponent<Engine::Text>()->GetText();
  }
};

TEST_F(MenuDownloadRoadTest, AFirstRunGoesThroughPolicyResolutionConfirmationAndProgressToTheMenu) {
  Start();
  RunUntil([&] { return Open("UIPolicy") == 1; });
  // One check per entry: loading the menu's scene at start-up did not start one.
  EXPECT_EQ(server->RequestCount("videos_zip_manifest.json"), 1);
  // The menu screen waits; the capture lies behind the policy.
  EXPECT_EQ(Taken("MainMenu2"), 0);
  EXPECT_EQ(Open("MainMenu"), 1);
  EXPECT_TRUE(BlurShown());
  ASSERT_TRUE(Scene()->CurrentCapture());
  std::weak_ptr<Engine::TextureHandle> firstCapture = Scene()->CurrentCapture();

  Click("UIPolicy", "AcceptBtn");
  EXPECT_EQ(Open("UIPolicy"), 0);
  ASSERT_EQ(Open("UISelectResolution"), 1);

  Click("UISelectResolution", "Resolution720p");
  ASSERT_EQ(Open("UISelectResolutionConfirm"), 1);
  const std::string info = TextOf("UISelectResolutionConfirm", "Info");
  EXPECT_NE(info.find("720p"), std::string::npos) << info;
  EXPECT_NE(info.find(" MB"), std::string::npos) << info;
  EXPECT_EQ(info.find('{'), std::string::npos) << info;
  // Cancel closes only the confirmation; the choice stays open and nothing is fetched.
  Click("UISelectResolutionConfirm", "CancelBtn");
  Frames(2);
  EXPECT_EQ(Open("UISelectResolutionConfirm"), 0);
  EXPECT_EQ(Open("UISelectResolution"), 1);
  EXPECT_EQ(ZipGets(), 0);

  Click("UISelectResolution", "Resolution720p");
  Click("UISelectResolutionConfirm", "ConfirmBtn");
  Frames(1);
  EXPECT_EQ(Open("UISelectResolution"), 0);
  ASSERT_EQ(Open("UIProgressVideo"), 1);
  EXPECT_FALSE(BlurShown());  // the second start handler hides it after the first showed it

  // Read right after each report reaches the screen (its handlers were added first).
  std::set<std::string> counts, statuses, speeds;
  auto read = [&](auto&&...) {
    counts.insert(TextOf("UIProgressVideo", "FileCountTxt"));
    statuses.insert(TextOf("UIProgressVideo", "StatusTxt"));
    speeds.insert(TextOf("UIProgressVideo", "DownloadSpeedTxt"));
  };
  const int onDownload = Downloads()->OnDownloadProgress().Add(read);
  const int onExtract = Downloads()->OnExtreactProgress().Add(read);
  RunUntil([&] { return Open("MainMenu2") == 1; });
  Downloads()->OnDownloadProgress().Remove(onDownload);
  Downloads()->OnExtreactProgress().Remove(onExtract);
  EXPECT_EQ(Open("UIProgressVideo"), 0);
  EXPECT_TRUE(statuses.contains("Extracting Video...")) << ::testing::PrintToString(statuses);
  EXPECT_TRUE(speeds.contains("Please wait...")) << ::testing::PrintToString(speeds);
  EXPECT_TRUE(counts.contains("0 / 2 (100.00%)")) << ::testing::PrintToString(counts);
  EXPECT_TRUE(counts.contains("1 / 2 (100.00%)")) << ::testing::PrintToString(counts);
  EXPECT_TRUE(fs::exists(root / "data" / "Videos" / "ep1" / "clip1.mp4"));
  EXPECT_TRUE(fs::exists(root / "data" / "Videos" / "ep2" / "clip2.mp4"));
  EXPECT_EQ(Taken("MainMenu2"), 1);
  EXPECT_EQ(Notice(), "");
  ExpectUsableMenu();
  // The capture is kept until the next one replaces it.
  EXPECT_FALSE(firstCapture.expired());

  // The new player goes on into play.
  Click("MainMenu2", "NewGameBtn");
  RunUntil([&] { return completions == 2; });
  EXPECT_TRUE(Active("Gameplay2D"));

  // The next start finds the packs complete: the menu comes once, with the assets.
  Stop();
  log.Clear();
  const int zipGets = ZipGets();
  Start();
  RunUntil([&] { return Open("MainMenu2") == 1; });
  Frames(20);
  EXPECT_EQ(Taken("MainMenu2"), 1);
  EXPECT_EQ(Taken("UIPolicy"), 0);
  EXPECT_EQ(ZipGets(), zipGets);
  ExpectUsableMenu();
}

TEST_F(MenuDownloadRoadTest, CloseOnTheResolutionChoiceReturnsToTheMenuWithoutDownloading) {
  Start();
  RunUntil([&] { return Open("UIPolicy") == 1; });
  Click("UIPolicy", "AcceptBtn");
  Click("UISelectResolution", "CloseBtn");
  Frames(3);
  ExpectUsableMenu();
  EXPECT_EQ(ZipGets(), 0);
  EXPECT_FALSE(fs::exists(root / "data" / "Videos"));
  // A second capture frees the first.
  std::weak_ptr<Engine::TextureHandle> first = Scene()->CurrentCapture();
  ASSERT_FALSE(first.expired());
  Scene()->Capture();
  Frames(2);
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(Scene()->CurrentCapture());
}

TEST_F(MenuDownloadRoadTest, ADownloadResumedAtEntryShowsProgressAndThenTheMenu) {
  SaveResolutionKey("r720");
  // The zip is answered only once the progress screen is up (a tiny pack could finish before
  // the menu's screens are in, and then only the menu comes).
  auto progressShown = std::make_shared<std::atomic<bool>>(false);
  server->SetHook([progressShown](const TestSupport::HttpServerRequest& r) -> std::optional<HttpFault> {
    while (r.path.rfind("/r720/", 0) == 0 && !progressShown->load()) std::this_thread::yield();
    return std::nullopt;
  });
  Start();
  // Time passes while only the held zip is in flight: the menu's assets come in meanwhile.
  ASSERT_TRUE(TestSupport::WaitUntil(
      [&] {
        if (Open("UIProgressVideo") == 1) return true;
        const bool manifestIn = Downloads()->Manifest().videos.has_value();
        runtime->Tick(Downloads()->RequestsInFlight() > 0 && !manifestIn ? 0.0 : 0.1);
        return false;
      },
      std::chrono::seconds(20)))
      << [&] {
           std::string lines;
           for (auto& l : log.Lines())
             if (l.text.rfind("Get ", 0) == 0 || l.text.find("ownload") != std::string::npos) lines += l.text + "\n";
           return lines;
         }();
  EXPECT_EQ(Open("MainMenu2"), 0);
  progressShown->store(true);
  RunUntil([&] { return Open("MainMenu2") == 1; });
  server->SetHook(nullptr);
  EXPECT_EQ(Taken("UIPolicy"), 0);
  EXPECT_EQ(Taken("UIProgressVideo"), 1);
  EXPECT_EQ(Taken("MainMenu2"), 1);
  EXPECT_EQ(Taken("MainMenu"), 1);
  // The menu screen came on completion, after the progress screen.
  int progressAt = -1, menuAt = -1;
  for (int i = 0; i < static_cast<int>(log.Lines().size()); ++i) {
    if (log.Lines()[i].text == "Get UIProgressVideo" && progressAt < 0) progressAt = i;
    if (log.Lines()[i].text == "Get MainMenu2") menuAt = i;
  }
  EXPECT_LT(progressAt, menuAt);
  EXPECT_TRUE(fs::exists(root / "data" / "Videos" / "ep2" / "clip2.mp4"));
  ExpectUsableMenu();
}

TEST_F(MenuDownloadRoadTest, EachFailureEndsOnAUsableMenuThatNamesIt) {
  struct Case {
    const char* name;
    std::function<void(MenuDownloadRoadTest&)> arrange;
    const char* reason;
  };
  auto status = [](int code) {
    HttpFault f;
    f.status = code;
    return f;
  };
  std::vector<Case> cases{
      {"manifest error", [&](MenuDownloadRoadTest& t) { t.server->AddFault("videos_zip_manifest.json", status(500), -1); },
       "Failed to load manifest"},
      {"stalled manifest",
       [](MenuDownloadRoadTest& t) {
         HttpFault stall;
         stall.stallBeforeHeaders = true;
         t.server->AddFault("videos_zip_manifest.json", stall, -1);
         t.timePassesInFlight = true;
       },
       "no answer within 30 s"},
      {"unknown saved key", [](MenuDownloadRoadTest& t) { t.SaveResolutionKey("r320"); }, "no group r320"},
      {"zip 404",
       [&](MenuDownloadRoadTest& t) {
         t.SaveResolutionKey("r720");
         t.server->AddFault("r720/ep1.zip", status(404), -1);
       },
       "Download failed: r720/ep1.zip"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stop();
    log.Clear();
    server->ReleaseStalls();
    server->ClearFaults();
    fs::remove_all(root / "data");
    fs::create_directories(root / "data");
    timePassesInFlight = false;
    c.arrange(*this);
    Start();
    RunUntil([&] { return Open("MainMenu2") == 1 && !Downloads()->IsProcessing(); });
    Frames(3);
    ExpectUsableMenu();
    EXPECT_NE(Notice().find(c.reason), std::string::npos) << Notice();
    EXPECT_EQ(Taken("MainMenu2"), 1);
  }
}

}  // namespace
}  // namespace MenuTests
