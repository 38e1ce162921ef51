#pragma once
// The desktop's open-file dialog. The back end runs zenity by its argument list (never through a
// shell), which needs zenity and a display: without either the call logs an error and gives no
// files. Cancelling gives no files too. Tests install a stand-in with SetBackend. Blocking while
// the dialog is open: call it from a worker.
#include <functional>
#include <string>
#include <vector>

namespace Engine::FileDialog {

struct Filter {
  std::string Name;                     // shown in the dialog, e.g. "*mp4"
  std::vector<std::string> Extensions;  // without the dot
};

struct OpenOptions {
  std::string Title;
  std::string Directory;  // empty: the dialog's own choice
  bool Multiple = false;
  std::vector<Filter> Filters;
};

// The chosen files in the order the dialog returned them; empty when none.
using Backend = std::function<std::vector<std::string>(const OpenOptions&)>;

// Replaces the back end; an empty one puts zenity back.
void SetBackend(Backend backend);
// The back end in use now, to run on a worker without reading the global there.
Backend CurrentBackend();
std::vector<std::string> OpenFiles(const OpenOptions& options);

// zenity's arguments for the options (argv[0] included).
std::vector<std::string> ZenityArguments(const OpenOptions& options);
// The files of zenity's output: one a line, empty lines dropped.
std::vector<std::string> ParseZenityOutput(const std::string& output);

}  // namespace Engine::FileDialog
