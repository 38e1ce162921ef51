/*
 * Checks text and audio lookup, locale selection, change notices and the handling of faulty files.
 * Most tests build their own LocalizationSystem on a folder written for that test and call
 * Initialize before looking anything up; a few use the system that comes with a Runtime. A locale
 * change travels from SetSelectedLocale to the system's handlers and to the string and audio
 * references, as long as their subscriptions are held.
 */
#include "engine/kernel/Runtime.h"
#include "engine/localization/DialogueLanguage.h"
#include "engine/localization/Localization.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Engine::LogLevel;
using Engine::Localization::LocalizationSystem;
using Engine::Localization::LocalizedAudio;
using Engine::Localization::LocalizedString;

// A small localization folder written per test.
class LocalizationFolder : public ::testing::Test {
 protected:
  // Starts from an empty folder, so leftovers of an earlier run cannot leak in, and the test name
  // keeps tests apart. The entry only_en has no Thai text on purpose, for the fallback tests. It
  // can be called again within a test to restore the files.
  void SetUp() override {
    _folder = std::filesystem::path(::testing::TempDir()) /
              ("halfday-localization-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(_folder);
    std::filesystem::create_directories(_folder / "strings");
    std::filesystem::create_directories(_folder / "audio");
    Write("locales.json", R"({"locales":[{"code":"en","name":"English"},{"code":"th","name":"Thai"}]})");
    Write("strings/Menu.json", R"({"hello":{"en":"Hello","th":"Sawasdee"},"only_en":{"en":"English only"}})");
    Write("audio/Voice.json", R"({"line1":{"en":"voice/en/line1","th":"voice/th/line1"}})");
  }
  void TearDown() override { std::filesystem::remove_all(_folder); }
  // The stream is a temporary, so the file is closed, and its text written out, before the next
  // statement reads it. An existing file is replaced.
  void Write(const std::string& name, const std::string& text) { std::ofstream(_folder / name) << text; }

  std::filesystem::path _folder;
  TestSupport::LogCapture _log;
};

TEST(LocalizationAssets, DemoDataListsTheFourLocalesInLanguageOrder) {
  Engine::Runtime runtime;
  auto& system = LocalizationSystem::Current();
  ASSERT_TRUE(system.IsInitialized());
  ASSERT_EQ(system.AvailableLocales().size(), 4u);
  // The position in this list is the index SetSelectedLocale takes, so index 3 below selects
  // zh-Hant.
  const char* codes[] = {"en", "th", "zh-Hans", "zh-Hant"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(system.AvailableLocales()[i].Code, codes[i]);
  EXPECT_EQ(system.SelectedLocaleIndex(), 0);
  ASSERT_TRUE(system.HasStringTable("GoogleLocalTable"));
  EXPECT_EQ(system.GetString("GoogleLocalTable", "stxt_Popup_Confirm"), "Confirm");
  ASSERT_TRUE(system.SetSelectedLocale(3));
  EXPECT_EQ(system.GetString("GoogleLocalTable", "stxt_Popup_Confirm"), "確認");
  // Every demo entry is translated into every locale.
  for (auto& locale : system.AvailableLocales())
    for (const char* key : {"stxt_Popup_Confirm", "stxt_Popup_Cancel", "stxt_Menu_NewGame_Message"})
      EXPECT_TRUE(system.FindString("GoogleLocalTable", key, locale.Code)) << key << " " << locale.Code;
}

// The inner scope ends the first runtime before the second starts; the second must begin at locale
// 0 and not inherit index 2.
TEST(LocalizationAssets, EachRuntimeHasItsOwnSystem) {
  {
    Engine::Runtime runtime;
    LocalizationSystem::Current().SetSelectedLocale(2);
  }
  Engine::Runtime runtime;
  EXPECT_EQ(LocalizationSystem::Current().SelectedLocaleIndex(), 0);
}

TEST_F(LocalizationFolder, SelectingALocaleChangesTextsAndTellsHandlersOnce) {
  LocalizationSystem system(_folder);
  ASSERT_TRUE(system.Initialize());
  std::vector<std::string> seen;
  // Subscribing here does not call the handler, unlike StringChanged on a reference: the first
  // code seen is that of the first change.
  auto sub = system.OnSelectedLocaleChanged([&](const Engine::Localization::Locale& l) { seen.push_back(l.Code); });
  EXPECT_EQ(system.GetString("Menu", "hello"), "Hello");
  EXPECT_TRUE(system.SetSelectedLocale(1));
  // True means the index is valid, not that something changed.
  EXPECT_TRUE(system.SetSelectedLocale(1));  // no change, no call
  EXPECT_EQ(system.GetString("Menu", "hello"), "Sawasdee");
  EXPECT_EQ(seen, std::vector<std::string>{"th"});
  sub.Reset();
  system.SetSelectedLocale(0);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LocalizationFolder, AnIndexOutsideTheListIsRefusedAndChangesNothing) {
  LocalizationSystem system(_folder);
  ASSERT_TRUE(system.Initialize());
  int calls = 0;
  auto sub = system.OnSelectedLocaleChanged([&](auto&) { ++calls; });
  // With two locales the valid indices are 0 and 1, so 2 is the first one past the end.
  for (int index : {2, -1, 99}) {
    EXPECT_FALSE(system.SetSelectedLocale(index));
    EXPECT_EQ(system.SelectedLocaleIndex(), 0);
  }
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(_log.Contains(LogLevel::Error, "No locale at index 2"));
}

TEST_F(LocalizationFolder, AMissingEntryOrTranslationShowsTheKeyWithAWarning) {
  LocalizationSystem system(_folder);
  ASSERT_TRUE(system.Initialize());
  struct Case {
    int locale;
    const char* table;
    const char* key;
  };
  // The three ways to miss: no such key, a key without a text in the selected locale, and no such
  // table.
  for (Case c : {Case{0, "Menu", "absent"}, Case{1, "Menu", "only_en"}, Case{0, "NoSuchTable", "hello"}}) {
    system.SetSelectedLocale(c.locale);
    // Cleared for each case, after the locale change, so the warning found below belongs to this
    // lookup.
    _log.Clear();
    EXPECT_EQ(system.GetString(c.table, c.key), c.key);
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, c.key)) << c.table << "/" << c.key;
  }
  system.SetSelectedLocale(0);
  EXPECT_EQ(system.GetString("Menu", "only_en"), "English only");
}

TEST_F(LocalizationFolder, StringReferenceGivesItsTextAtOnceAndFollowsChanges) {
  LocalizationSystem system(_folder);
  ASSERT_TRUE(system.Initialize());
  LocalizedString text("Menu", "hello");
  EXPECT_EQ(text.GetLocalizedString(system), "Hello");
  std::vector<std::string> shown;
  // The handler is called during subscription with the current text, which is why the expected
  // list begins with "Hello" before any change.
  auto sub = text.StringChanged([&](const std::string& s) { shown.push_back(s); }, system);
  system.SetSelectedLocale(1);
  text.SetEntry("only_en");  // missing in th: the key
  text.SetEntry("only_en");  // same reference: nothing
  EXPECT_EQ(shown, (std::vector<std::string>{"Hello", "Sawasdee", "only_en"}));

  LocalizedString copy = text;  // refers to the same entry, without the handler
  EXPECT_EQ(copy.Entry(), "only_en");
  // Changing the copy must not reach the handler, which stays with the original reference.
  copy.SetEntry("hello");
  EXPECT_EQ(shown.size(), 3u);

  sub.Reset();
  system.SetSelectedLocale(0);
  EXPECT_EQ(shown.size(), 3u);
}

TEST_F(LocalizationFolder, ANewHandlerReplacesTheOldOneAndOldSubscriptionsStayHarmless) {
  LocalizationSystem system(_folder);
  ASSERT_TRUE(system.Initialize());
  LocalizedString text("Menu", "hello");
  int first = 0, second = 0;
  auto a = text.StringChanged([&](auto&) { ++first; }, system);
  auto b = text.StringChanged([&](auto&) { ++second; }, system);
  a.Reset();  // must not end the newer handler
  system.SetSelectedLocale(1);
  // The first handler got only its call on subscribing; the second got that and the locale change,
  // which also shows that resetting the old subscription left it in place.
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

TEST_F(LocalizationFolder, SubscriptionsOutliveTheirReferenceOrSystemSafely) {
  Engine::Localization::Subscription orphan;
  int orphanCalls = 0, laterCalls = 0, localeCalls = 0;
  {
    LocalizationSystem system(_folder);
    ASSERT_TRUE(system.Initialize());
    {
      LocalizedString text("Menu", "hello");
      // Kept in the outer scope, so the subscription is still held when its reference is destroyed
      // at the end of the inner block.
      orphan = text.StringChanged([&](auto&) { ++orphanCalls; }, system);
    }
    EXPECT_EQ(orphanCalls, 1);
    system.SetSelectedLocale(1);  // the reference is gone: nothing to call
    EXPECT_EQ(orphanCalls, 1);
    LocalizedString text("Menu", "hello");
    auto sub = text.StringChanged([&](auto&) { ++laterCalls; }, system);
    auto systemSub = system.OnSelectedLocaleChanged([&](auto&) { ++localeCalls; });
    // the system goes first; the references and subscriptions must not touch it
    orphan = std::move(sub);
    (void)systemSub;
  }
  // By now the subscription moved in from sub has outlived both its reference and the system, so
  // ending it must not reach into either.
  orphan.Reset();
  EXPECT_EQ(orphanCalls, 1);
  EXPECT_EQ(laterCalls, 1);
  // Stays 0 because this handler was added after the last locale change and is not called on
  // subscribing.
  EXPECT_EQ(localeCalls, 0);
}

TEST_F(LocalizationFolder, AudioReferenceGivesTheAssetKeyOfTheSelectedLocale) {
  LocalizationSystem system(_folder);
  ASSERT_TRUE(system.Initialize());
  LocalizedAudio voice("Voice", "line1");
  std::vector<std::string> assets;
  auto sub = voice.AssetChanged([&](const std::string& a) { assets.push_back(a); }, system);
  system.SetSelectedLocale(1);
  voice.SetEntry("missing");
  // A missing audio entry yields an empty asset key, not the entry name as texts do, so the name
  // is never taken for a file to load.
  EXPECT_EQ(assets, (std::vector<std::string>{"voice/en/line1", "voice/th/line1", ""}));
  EXPECT_TRUE(_log.Contains(LogLevel::Warning, "missing"));
}

TEST_F(LocalizationFolder, ABrokenTableIsSkippedAndTheOthersLoad) {
  // In turn: text that is not JSON, an entry that is not an object, a translation that is not a
  // string, and a top level that is not an object.
  for (const char* broken : {"{not json", R"({"k":"flat"})", R"({"k":{"en":1}})", "[]"}) {
    Write("strings/Broken.json", broken);
    LocalizationSystem system(_folder);
    _log.Clear();
    // A bad string table costs only itself: initialisation still succeeds, and the table is
    // dropped as a whole.
    ASSERT_TRUE(system.Initialize()) << broken;
    EXPECT_FALSE(system.HasStringTable("Broken")) << broken;
    EXPECT_TRUE(system.HasStringTable("Menu"));
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "Broken.json")) << broken;
  }
}

TEST_F(LocalizationFolder, WithoutAUsableLocaleListInitialisationFails) {
  // In turn: an empty file, an empty list, a locale without a code, and the same code twice.
  for (const char* locales : {"", R"({"locales":[]})", R"({"locales":[{"name":"x"}]})",
                              R"({"locales":[{"code":"en"},{"code":"en"}]})"}) {
    Write("locales.json", locales);
    LocalizationSystem system(_folder);
    _log.Clear();
    EXPECT_FALSE(system.Initialize()) << locales;
    EXPECT_FALSE(system.IsInitialized());
    EXPECT_TRUE(system.AvailableLocales().empty());
    EXPECT_EQ(system.SelectedLocale(), nullptr);
    // Lookups stay usable without a locale and fall back to the key, while SelectedLocale gives
    // null, which callers have to check.
    EXPECT_EQ(system.GetString("Menu", "hello"), "hello");
    EXPECT_GE(_log.Count(LogLevel::Error), 1) << locales;
  }
}

// The logged error names the file and the element path of the fault.
TEST_F(LocalizationFolder, AFaultyFileIsNamedWithTheElementPath) {
  struct Case {
    const char* file;
    const char* text;
    const char* expected;
  };
  // Paths use a dot for a member and a zero-based index for a list element, so locales[1].code is
  // the code of the second locale. The number 9223372036854775808 is one more than a signed 64-bit
  // integer holds; it must still be reported as a wrong type at its path.
  const Case cases[] = {
      {"locales.json", R"({"locales":{}})", "locales.json: locales: expected a list"},
      {"locales.json", R"({"locale":[]})", "locales.json: locales: is missing"},
      {"locales.json", R"({"locales":[]})", "locales.json: locales: must be a non-empty list"},
      {"locales.json", R"({"locales":["en"]})", "locales.json: locales[0]: expected an object"},
      {"locales.json", R"({"locales":[{"code":"en"},{"code":9223372036854775808}]})",
       "locales.json: locales[1].code: expected a string"},
      {"locales.json", R"({"locales":[{"code":""}]})", "locales.json: locales[0].code: must not be empty"},
      {"locales.json", R"({"locales":[{"code":"en","name":1e308}]})", "locales.json: locales[0].name: expected a string"},
      {"locales.json", R"({"locales":[{"code":"en"},{"code":"en"}]})", "locales.json: locales[1]: locale 'en' is listed twice"},
      {"strings/Menu.json", R"({"hello":{"en":"Hello","th":false}})", "Menu.json: hello.th: expected a string"},
      {"strings/Menu.json", R"({"hello":["Hello"]})", "Menu.json: hello: expected an object"},
      {"audio/Voice.json", R"([{"en":"x"}])", "Voice.json: expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Restores all files before each case; otherwise the broken locales.json of an earlier case
    // would still be there when the table cases run.
    SetUp();
    Write(c.file, c.text);
    LocalizationSystem system(_folder);
    _log.Clear();
    // The result is not checked because it differs by case: a bad locale list makes it fail, a bad
    // string table does not.
    system.Initialize();
    EXPECT_TRUE(_log.Contains(LogLevel::Error, c.expected));
  }
}

TEST_F(LocalizationFolder, InitializationOperationCompletesFromATask) {
  Engine::Runtime runtime;
  LocalizationSystem system(_folder);
  // Initialize is not called before: the operation does the work itself and is finished without a
  // single tick.
  auto op = system.InitializationOperation();
  ASSERT_TRUE(op.IsDone());
  EXPECT_TRUE(op.Result());
  EXPECT_TRUE(system.IsInitialized());
}

struct RecordingSetter : Engine::Localization::DialogueLanguageSetter {
  std::string code;
  void SetLanguage(const std::string& c) override { code = c; }
};

TEST(DialogueLanguage, TheRegistrationEndsWithTheSetter) {
  auto setter = std::make_shared<RecordingSetter>();
  Engine::Localization::SetDialogueLanguageSetter(setter);
  ASSERT_EQ(Engine::Localization::GetDialogueLanguageSetter(), setter);
  // The returned pointer is used and dropped in the same statement; keeping it would hold the
  // setter alive past the reset below.
  Engine::Localization::GetDialogueLanguageSetter()->SetLanguage("th");
  EXPECT_EQ(setter->code, "th");
  // Drops the last owner. The registration does not keep the setter alive, so the getter gives
  // null from here on without an explicit unregister.
  setter.reset();
  EXPECT_EQ(Engine::Localization::GetDialogueLanguageSetter(), nullptr);
}

}  // namespace
