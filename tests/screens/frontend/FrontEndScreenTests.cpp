// The download road's screens on their shipped templates: the texts of a group and of the
// progress reports (empty totals, counts above the total), the confirmation's sentence in
// English and Thai, each screen's buttons and when each closes itself, and the policy links
// through the system browser.
#include "content/videopacks/DownloadVideoHandle.h"
#include "core/events/GamePlayEvents.h"
#include "engine/localization/Localization.h"
#include "engine/ui/SystemBrowser.h"
#include "screens/frontend/FrontEndTexts.h"
#include "screens/frontend/UIPolicy.h"
#include "screens/frontend/UIProgressVideo.h"
#include "screens/frontend/UISelectResolution.h"
#include "screens/frontend/UISelectResolutionConfirm.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ShippedUIPools.h"

#include <gtest/gtest.h>

namespace {

using namespace Halfday;
using DownloadVideo::DownloadVideoHandle;
// The unit behind "GB." in the expected texts: 3 * GiB reads as "3.00 GB.". The unsigned 64-bit
// literal matches the byte counts' type.
constexpr std::uint64_t GiB = 1ull << 30;

TEST(FrontEndTexts, GroupsAndReportsReadAsThePlayerExpects) {
  // Up to 1080 the label is the number with a "p"; 1440 and 2160 switch to the "K" names.
  const std::pair<int, const char*> labels[] = {{360, "360p"}, {480, "480p"}, {720, "720p"},
                                                {1080, "1080p"}, {1440, "2K"}, {2160, "4K"}};
  for (auto [resolution, label] : labels) EXPECT_EQ(FrontEnd::ResolutionLabel(resolution), label);
  // A megabyte here is 1024 * 1024 bytes: 1610612736 / 1048576 = 1536. A negative size reads as
  // zero.
  EXPECT_EQ(FrontEnd::SizeInMegabytes(1610612736), 1536.0f);
  EXPECT_EQ(FrontEnd::SizeInMegabytes(-5), 0.0f);

  struct Report {
    std::uint64_t downloaded, total;
    float bar;
    const char* text;
  };
  // 3 * GiB / 2 is worked out from the left in integers, so it is exactly 1.5 GiB, half of the 3
  // GiB total.
  const Report reports[] = {
      {3 * GiB / 2, 3 * GiB, 0.5f, "1.50 GB. / 3.00 GB. (50.00%)"},
      {0, 0, 0.0f, "0.00 GB. / 0.00 GB. (0.00%)"},           // no NaN from an empty total
      {5 * GiB, 3 * GiB, 1.0f, "3.00 GB. / 3.00 GB. (100.00%)"},  // above the total: clamped
      {GiB / 8, GiB, 0.125f, "0.13 GB. / 1.00 GB. (12.50%)"},     // 0.125 GB is a tie: away from zero
  };
  for (const auto& r : reports) {
    // Exact float comparison holds because 0, 0.125, 0.5 and 1 have exact binary forms; a row with
    // a fraction such as 0.1 would need a tolerance.
    EXPECT_EQ(FrontEnd::DownloadFraction(r.downloaded, r.total), r.bar) << r.text;
    EXPECT_EQ(FrontEnd::DownloadCountText(r.downloaded, r.total), r.text);
  }
  // The fraction stands between the count and the total, the same argument order as the handle's
  // extraction event.
  EXPECT_EQ(FrontEnd::ExtractCountText(1, 0.25f, 4), "1 / 4 (25.00%)");
  EXPECT_EQ(FrontEnd::ExtractCountText(0, 0.0f, 0), "0 / 0 (0.00%)");
}

class FrontEndScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pools.LoadUI();
    handle = DownloadVideoHandle::Instance();
  }
  // The opener is static and the policy test's one captures a local vector by reference, so it
  // must be taken out before another test runs.
  void TearDown() override { Engine::SystemBrowser::SetOpener(nullptr); }

  // Gives null when the pool has no object of that name, so callers assert on the result before
  // using it.
  template <typename T>
  Engine::Ref<T> Take(const std::string& name) {
    auto object = pools.Pools->Get(name);
    return object ? object->GetComponent<T>() : nullptr;
  }
  // Closing is checked after frames have run, so call this before counting a pool's open screens.
  void Frames(int n = 2) { pools.Runtime().TickFrames(n, 0.02); }
  static std::string TextOf(const Engine::Ref<Engine::Text>& text) { return text ? text->GetText() : "<none>"; }

  // Declared before the pools, so it is built first and destroyed after them.
  TestSupport::LogCapture log;
  TestSupport::ShippedUIPools pools;
  Engine::Ref<DownloadVideoHandle> handle;
};

TEST_F(FrontEndScreenTest, TheProgressScreenFollowsReportsOnlyWhileShownAndClosesOnTheEnd) {
  // Each ending gets its own Take, so the second round also shows that the pool can hand the
  // screen out again after a close.
  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "completed");
    auto screen = Take<UIProgressVideo>("UIProgressVideo");
    ASSERT_TRUE(screen);
    Frames();
    // No frame runs between a report and its checks: the screen must write its texts and bar
    // during the call itself.
    handle->OnDownloadProgress().Invoke(3 * GiB / 2, 3 * GiB);
    EXPECT_EQ(TextOf(screen->_fileCountText), "1.50 GB. / 3.00 GB. (50.00%)");
    EXPECT_EQ(TextOf(screen->_statusText), "Downloading Video...");
    EXPECT_FLOAT_EQ(screen->_progressBar->Value(), 0.5f);
    handle->OnUpdateSpeed().Invoke("2.5 MB/s ");
    EXPECT_EQ(TextOf(screen->_downloadSpeedText), "2.5 MB/s ");
    // Extraction reuses the download's count text and bar, and a waiting message replaces the last
    // speed.
    handle->OnExtreactProgress().Invoke(1, 0.25f, 4);
    EXPECT_EQ(TextOf(screen->_fileCountText), "1 / 4 (25.00%)");
    EXPECT_EQ(TextOf(screen->_statusText), "Extracting Video...");
    EXPECT_EQ(TextOf(screen->_downloadSpeedText), "Please wait...");
    EXPECT_FLOAT_EQ(screen->_progressBar->Value(), 0.25f);
    // The bar stood at 0.25, so an empty total has to move it back to zero, not merely leave it
    // alone.
    handle->OnDownloadProgress().Invoke(0, 0);
    EXPECT_EQ(TextOf(screen->_fileCountText), "0.00 GB. / 0.00 GB. (0.00%)");
    EXPECT_FLOAT_EQ(screen->_progressBar->Value(), 0.0f);

    if (stopped) DownloadVideoHandle::OnDownloadStopped.OnNext("Download failed: r720/ep1.zip - HTTP 404");
    else DownloadVideoHandle::OnProgressCompleted.OnNext(Engine::Unit{});
    Frames();
    EXPECT_EQ(pools.Open("UIProgressVideo"), 0);
    // Gone: later reports reach nothing.
    handle->OnDownloadProgress().Invoke(GiB, 3 * GiB);
    // No expectation follows the late reports; they only have to return without reaching the
    // closed screen.
    handle->OnUpdateSpeed().Invoke("late");
  }
}

TEST_F(FrontEndScreenTest, TheConfirmationTellsLabelAndSizeInTheSelectedLanguage) {
  auto screen = Take<UISelectResolutionConfirm>("UISelectResolutionConfirm");
  ASSERT_TRUE(screen);
  DownloadVideo::ResolutionGroup group;
  group.resolution = 1440;
  group.total_size = 1610612736;
  screen->SetInfo(group);
  Frames();
  auto info = screen->_stringEvent->GetComponent<Engine::Text>();
  EXPECT_EQ(TextOf(screen->_resolutionText), "2K");
  EXPECT_EQ(TextOf(info), "The 2K videos need 1536.00 MB of space. Download them now?");
  // Locale 1 is Thai here. SetInfo is not called again, so the open sentence must rebuild itself
  // from the label and size it already holds.
  ASSERT_TRUE(Engine::Localization::LocalizationSystem::Current().SetSelectedLocale(1));
  Frames();
  EXPECT_EQ(TextOf(info), "วิดีโอ 2K ต้องใช้พื้นที่ 1536.00 MB ดาวน์โหลดตอนนี้หรือไม่");
  EXPECT_EQ(info->Language(), "th");
  group.resolution = 2160;
  screen->SetInfo(group);
  // Checked without a frame in between: new info shows at once. Only the label is searched for,
  // leaving the rest of the Thai sentence free.
  EXPECT_NE(TextOf(info).find("4K"), std::string::npos);
}

TEST_F(FrontEndScreenTest, ConfirmAndCancelRunTheirActionOnceAndClose) {
  for (const bool confirm : {true, false}) {
    auto screen = Take<UISelectResolutionConfirm>("UISelectResolutionConfirm");
    ASSERT_TRUE(screen);
    int confirmed = 0, cancelled = 0;
    // The callbacks capture this round's counters by reference, so the screen has to be closed
    // before the round ends.
    screen->OnConfirm = [&] { ++confirmed; };
    screen->OnCancel = [&] { ++cancelled; };
    if (confirm) {
      screen->Confirm();
      screen->Confirm();  // a second press in the same frame
    } else {
      screen->Cancel();
    }
    Frames();
    // Checking both counters also proves that neither button runs the other's action.
    EXPECT_EQ(confirmed, confirm ? 1 : 0);
    EXPECT_EQ(cancelled, confirm ? 0 : 1);
    EXPECT_EQ(pools.Open("UISelectResolutionConfirm"), 0);
  }
}

TEST_F(FrontEndScreenTest, TheResolutionChoiceClosesOnCloseOrOnADownloadStart) {
  int completed = 0;
  auto sub = DownloadVideoHandle::OnProgressCompleted.Subscribe([&](Engine::Unit) { ++completed; });
  auto screen = Take<UISelectResolution>("UISelectResolution");
  ASSERT_TRUE(screen);
  InstallResolutionConfirm(*handle);
  // None of these clicks may open a confirmation, nor close the choice screen itself.
  for (int index : {-1, 6, 2}) screen->OnClickResolution(index);  // no manifest yet: nothing to confirm
  Frames();
  EXPECT_EQ(pools.Open("UISelectResolutionConfirm"), 0);
  EXPECT_EQ(pools.Open("UISelectResolution"), 1);
  screen->Close();
  Frames();
  // Closing by hand publishes the completion event, which lets the flow go on without a download.
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(pools.Open("UISelectResolution"), 0);

  Take<UISelectResolution>("UISelectResolution");
  DownloadVideoHandle::OnStartDownload.OnNext(Engine::Unit{});
  Frames();
  EXPECT_EQ(pools.Open("UISelectResolution"), 0);
  // Still 1: a download start closes the screen without announcing completion, unlike Close.
  EXPECT_EQ(completed, 1);
  // The event is static and outlives this test, while the handler refers to a local counter.
  sub.Dispose();
}

TEST_F(FrontEndScreenTest, PolicyLinksOpenOnlyWebAddressesAndAcceptLeadsOn) {
  std::vector<std::string> opened;
  // Stands in for the system browser, so no real one starts and each requested address can be
  // compared.
  Engine::SystemBrowser::SetOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  auto policy = Take<UIPolicy>("UIPolicy");
  ASSERT_TRUE(policy);
  // rfind from position 0 can match only at the very start, which makes this a prefix test.
  EXPECT_EQ(policy->_siteUrl.rfind("https://", 0), 0u);  // the shipped setting
  struct Case {
    const char* site;
    const char* opens;  // "" when refused
  };
  // Both http and https pass, and a trailing slash is not doubled when the page name is joined on.
  // Other schemes, an address containing spaces and an empty one open nothing.
  const Case cases[] = {
      {"https://halfday.example.com", "https://halfday.example.com/privacy-policy-en"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/privacy-policy-en"},
      {"file:///etc", ""},
      {"javascript:alert(1)", ""},
      {"https://x.example/ ; rm -rf ~", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    opened.clear();
    policy->_siteUrl = c.site;
    policy->OpenPolicyURL();
    // Comparing the whole vector also demands that the link opens exactly once.
    if (*c.opens) EXPECT_EQ(opened, std::vector<std::string>{c.opens}) << c.site;
    else EXPECT_TRUE(opened.empty()) << c.site;
  }
  policy->_siteUrl = "https://halfday.example.com";
  opened.clear();
  policy->OpenTermsURL();
  EXPECT_EQ(opened, std::vector<std::string>{"https://halfday.example.com/term-condition-en"});

  policy->AcceptPolicy();
  Frames();
  EXPECT_EQ(pools.Open("UIPolicy"), 0);
  EXPECT_EQ(pools.Open("UISelectResolution"), 1);

  int accepted = 0;
  auto sub = GamePlayEvents::OnAcceptPolicy().Subscribe([&](Engine::Unit) { ++accepted; });
  auto first = Take<UIPolicyFirst>("UIPolicyFirst");
  ASSERT_TRUE(first);
  first->AcceptPolicy();
  Frames();
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(pools.Open("UIPolicyFirst"), 0);
  // The one open choice is left from UIPolicy's accept above; a count of 2 would mean that this
  // screen had opened another.
  EXPECT_EQ(pools.Open("UISelectResolution"), 1);  // the first-run twin opens nothing
  sub.Dispose();
}

}  // namespace
