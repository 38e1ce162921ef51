// The localized-string and localized-audio components on a small assets folder of their own,
// with voice files made by the ffmpeg tool.
#include "engine/kernel/Runtime.h"
#include "engine/localization/LocalizeComponents.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Engine::LogLevel;
using Engine::Localization::LocalizationSystem;
using Engine::Localization::LocalizeAudioClipEvent;
using Engine::Localization::LocalizeStringEvent;

std::filesystem::path MakeAssets() {
  auto folder = std::filesystem::path(::testing::TempDir()) /
                ("halfday-localize-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "localization" / "strings");
  std::filesystem::create_directories(folder / "localization" / "audio");
  std::filesystem::create_directories(folder / "voice");
  auto write = [&](const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; };
  write("localization/locales.json", R"({"locales":[{"code":"en","name":"English"},{"code":"th","name":"Thai"}]})");
  write("localization/strings/Subtitles.json",
        R"({"line1":{"en":"The night is long.","th":"คืนนี้ยาวนาน"},"only_en":{"en":"English only"}})");
  write("localization/audio/Voice.json",
        R"({"line1":{"en":"voice/line1_en.wav","th":"voice/line1_th.wav"},"lost":{"en":"voice/missing.wav"}})");
  for (const auto& [file, seconds] : {std::pair{"line1_en.wav", "1.0"}, std::pair{"line1_th.wav", "2.0"}}) {
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \"sine=f=440:r=48000\" -t " +
                                std::string(seconds) + " \"" + (folder / "voice" / file).string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  return folder;
}

class LocalizeComponentsTest : public ::testing::Test {
 protected:
  std::filesystem::path assets = MakeAssets();
  TestSupport::LogCapture log;
  std::unique_ptr<Engine::Runtime> runtime = [this] {
    Engine::RuntimeOptions options;
    options.Application.AssetsDir = assets;
    return std::make_unique<Engine::Runtime>(options);
  }();

  ~LocalizeComponentsTest() override {
    runtime.reset();
    std::filesystem::remove_all(assets);
  }

  // Ticks until the component has no load on its way (a worker decodes the file).
  void AwaitLoads(const LocalizeAudioClipEvent& clips) {
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
      runtime->Tick();
      return !clips.IsLoading();
    }));
  }
};

TEST_F(LocalizeComponentsTest, TheStringComponentWritesItsTextOnEachEntryAndLocaleChange) {
  auto object = Engine::GameObject::Create("Subtitle");
  auto text = object->AddComponent<Engine::Text>();
  object->SetActive(false);
  auto strings = object->AddComponent<LocalizeStringEvent>();
  strings->SetTable("Subtitles");
  strings->SetEntry("line1");
  std::vector<std::string> raised;
  auto sub = strings->OnUpdateString.Subscribe([&](const std::string& s) { raised.push_back(s); });
  EXPECT_EQ(text->GetText(), "");  // not yet enabled
  object->SetActive(true);
  EXPECT_EQ(text->GetText(), "The night is long.");
  ASSERT_TRUE(LocalizationSystem::Current().SetSelectedLocale(1));
  EXPECT_EQ(text->GetText(), "คืนนี้ยาวนาน");
  strings->ClearEntry();
  EXPECT_EQ(text->GetText(), "");
  EXPECT_EQ(raised, (std::vector<std::string>{"The night is long.", "คืนนี้ยาวนาน", ""}));

  // A missing translation shows the key, with a warning.
  strings->SetEntry("only_en");
  EXPECT_EQ(text->GetText(), "only_en");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "only_en"));

  // Disabled it follows nothing; enabled again it catches up.
  strings->SetEnabled(false);
  LocalizationSystem::Current().SetSelectedLocale(0);
  EXPECT_EQ(text->GetText(), "only_en");
  strings->SetEnabled(true);
  EXPECT_EQ(text->GetText(), "English only");
}

TEST_F(LocalizeComponentsTest, TheAudioComponentLoadsOnAWorkerAndRaisesTheNewestClip) {
  auto object = Engine::GameObject::Create("Voice");
  object->SetActive(false);
  auto clips = object->AddComponent<LocalizeAudioClipEvent>();
  clips->SetTable("Voice");
  std::vector<std::shared_ptr<const Engine::AudioClip>> raised;
  auto sub = clips->OnUpdateAsset.Subscribe([&](const std::shared_ptr<const Engine::AudioClip>& c) { raised.push_back(c); });
  object->SetActive(true);
  ASSERT_EQ(raised.size(), 1u);  // the empty entry: null at once
  EXPECT_EQ(raised[0], nullptr);

  clips->SetEntry("line1");
  EXPECT_TRUE(clips->IsLoading());
  EXPECT_EQ(raised.size(), 1u);  // not on the calling thread
  AwaitLoads(*clips);
  ASSERT_EQ(raised.size(), 2u);
  ASSERT_NE(raised[1], nullptr);
  EXPECT_NEAR(raised[1]->Length(), 1.0, 0.01);

  // The locale's own file.
  LocalizationSystem::Current().SetSelectedLocale(1);
  AwaitLoads(*clips);
  ASSERT_EQ(raised.size(), 3u);
  ASSERT_NE(raised[2], nullptr);
  EXPECT_NEAR(raised[2]->Length(), 2.0, 0.01);

  // Changed again before the load ends: only the newest is raised.
  LocalizationSystem::Current().SetSelectedLocale(0);
  clips->SetEntry("");
  AwaitLoads(*clips);
  ASSERT_EQ(raised.size(), 4u);
  EXPECT_EQ(raised[3], nullptr);

  // A file that is not there: null, and the loader's error.
  clips->SetEntry("lost");
  AwaitLoads(*clips);
  ASSERT_EQ(raised.size(), 5u);
  EXPECT_EQ(raised[4], nullptr);
  EXPECT_GE(log.Count(LogLevel::Error), 1);
}

TEST_F(LocalizeComponentsTest, AComponentDestroyedDuringItsLoadRaisesNothing) {
  auto object = Engine::GameObject::Create("Voice");
  auto clips = object->AddComponent<LocalizeAudioClipEvent>();
  clips->SetTable("Voice");
  int raised = 0;
  auto sub = clips->OnUpdateAsset.Subscribe([&](const std::shared_ptr<const Engine::AudioClip>&) { ++raised; });
  clips->SetEntry("line1");
  Engine::GameObject::DestroyImmediate(object);
  AwaitLoads(*clips);
  EXPECT_EQ(raised, 0);
}

// Texts a screen writes by code (a name, a room) have no language of their own: they follow the
// selected locale, so a Thai line is laid out with the Thai face and breaks, like one written
// by the string component, also after a change, and the old default comes back afterwards.
TEST_F(LocalizeComponentsTest, TextsWithoutALanguageTakeTheSelectedLocalesFontAfterEachChange) {
  Engine::NullRenderer renderer{400, 300};
  auto ui = std::make_unique<Engine::UISystem>(*runtime, &renderer);
  const std::string before = Engine::Text::DefaultLanguage();
  auto canvas = Engine::GameObject::Create("Canvas");
  canvas->AddComponent<Engine::Canvas>();
  auto make = [&](const std::string& language) {
    auto text = Engine::GameObject::Create("Name", canvas)->AddComponent<Engine::Text>();
    text->SetFontSize(24);
    text->SetWrap(false);
    text->SetLanguage(language);
    text->SetText("คืนนี้ยาวนาน 42");
    return text;
  };
  auto byCode = make("");
  auto thai = make("th");
  auto english = make("en");
  auto pixels = [&](const Engine::Ref<Engine::Text>& text) {
    const Engine::PixelImage* image = renderer.TexturePixels(text->MainTexture());
    return image ? std::make_tuple(image->width, image->height, image->pixels) : std::make_tuple(0, 0, std::vector<std::uint8_t>{});
  };
  ASSERT_EQ(LocalizationSystem::Current().SelectedLocale()->Code, "en");
  runtime->Tick();
  ASSERT_NE(pixels(thai), pixels(english));  // the faces differ, or this test shows nothing
  EXPECT_EQ(pixels(byCode), pixels(english));

  ASSERT_TRUE(LocalizationSystem::Current().SetSelectedLocale(1));
  runtime->Tick();
  EXPECT_EQ(pixels(byCode), pixels(thai));
  ASSERT_TRUE(LocalizationSystem::Current().SetSelectedLocale(0));
  runtime->Tick();
  EXPECT_EQ(pixels(byCode), pixels(english));

  Engine::GameObject::DestroyImmediate(canvas);
  ui.reset();
  runtime.reset();  // ends the localization system
  EXPECT_EQ(Engine::Text::DefaultLanguage(), before);
}

}  // namespace
