// The open-file dialog: zenity's argument list, its output, and the refusals without a display
// or without zenity.
#include "engine/ui/FileDialog.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Engine::FileDialog;

// Options with only a title, the rest at their defaults.
OpenOptions Titled(std::string title) {
  OpenOptions options;
  options.Title = std::move(title);
  return options;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // A null value removes the variable. The old value is copied into a string, because the pointer
  // from getenv may stop being valid once the environment changes. The name is kept as a pointer
  // only, so pass a literal.
  ScopedEnv(const char* name, const char* value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    // A variable that was not set before is removed again, not left as an empty string.
    if (_old) setenv(_name, _old->c_str(), 1);
    else unsetenv(_name);
  }

 private:
  const char* _name;
  std::optional<std::string> _old;
};

TEST(FileDialog, ZenityGetsEachOptionAsItsOwnArgument) {
  OpenOptions options;
  // The spaces and shell characters have to stay plain text within the one title argument.
  options.Title = "Select video file; rm -rf ~";
  options.Multiple = true;
  options.Filters = {{"*mp4", {"mp4"}}, {"*wmv", {"wmv"}}};
  EXPECT_EQ(ZenityArguments(options),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Select video file; rm -rf ~", "--multiple",
                                      "--separator=\n", "--file-filter=*mp4 | *.mp4", "--file-filter=*wmv | *.wmv"}));
  options.Multiple = false;
  options.Filters.clear();
  options.Directory = "/home/me/videos";
  // Without Multiple both --multiple and --separator disappear. The directory gets a slash at its
  // end, which tells zenity to open inside it and not to take "videos" as a file name.
  EXPECT_EQ(ZenityArguments(options),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Select video file; rm -rf ~",
                                      "--filename=/home/me/videos/"}));
}

TEST(FileDialog, ZenityOutputGivesOneFileALineInOrder) {
  // Only a newline separates files, so a space or a "|" in a path is kept. The last newline is
  // optional, and empty lines give no entries.
  EXPECT_EQ(ParseZenityOutput("/a/b c.mp4\n/a/d|e.mp4\n"), (std::vector<std::string>{"/a/b c.mp4", "/a/d|e.mp4"}));
  EXPECT_EQ(ParseZenityOutput("/one.mp4"), std::vector<std::string>{"/one.mp4"});
  EXPECT_TRUE(ParseZenityOutput("").empty());
  EXPECT_TRUE(ParseZenityOutput("\n\n").empty());
}

TEST(FileDialog, WithoutADisplayTheDialogLogsAnErrorAndGivesNoFiles) {
  // Both variables have to go, since either one would count as a display.
  ScopedEnv x11("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  TestSupport::LogCapture log;
  EXPECT_TRUE(OpenFiles(Titled("Select video file")).empty());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "no display"));
}

TEST(FileDialog, WithoutZenityTheDialogLogsAnErrorAndGivesNoFiles) {
  // A display is named so that the dialog gets past that check and fails on the missing program
  // instead.
  ScopedEnv display("DISPLAY", ":99");
  ScopedEnv path("PATH", "/nonexistent");
  TestSupport::LogCapture log;
  EXPECT_TRUE(OpenFiles(Titled("Select video file")).empty());
  EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "zenity"));
}

TEST(FileDialog, AnInstalledBackendAnswersUntilItIsRemoved) {
  SetBackend([](const OpenOptions& o) { return std::vector<std::string>{o.Title}; });
  EXPECT_EQ(OpenFiles(Titled("x")), std::vector<std::string>{"x"});
  // An empty function removes the backend. It is set for the whole process, so one left in place
  // would also answer in later tests.
  SetBackend({});
  // With no display, the real dialog can only refuse, so an empty result shows that the removed
  // backend no longer answers, and no window opens on a desktop.
  ScopedEnv x11("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  TestSupport::LogCapture log;
  EXPECT_TRUE(OpenFiles(Titled("x")).empty());
}

}  // namespace
