/*
 * Lets the user choose files by running zenity as a child process and turning its standard output
 * into a list of paths. OpenFiles takes a copy of the back end under a mutex and calls it after
 * the lock is released, so an open dialog does not hold up SetBackend. The zenity back end checks
 * for a display, builds the arguments, collects the output until the child ends, and parses it
 * only after exit code 0.
 */
#include "engine/ui/FileDialog.h"

#include "engine/kernel/Log.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

extern char** environ;

namespace Engine::FileDialog {

namespace {

std::mutex& BackendMutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty until SetBackend stores something, which CurrentBackend takes to mean zenity. Hold
// BackendMutex for as long as the returned reference is used.
Backend& Installed() {
  static Backend backend;
  return backend;
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

// Runs zenity and collects its standard output; false (logged) when it could not start.
bool RunZenity(std::vector<std::string> args, std::string& output, int& status) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    Log::Error("File dialog: no pipe for zenity: {}", std::strerror(errno));
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard output becomes the pipe's write end. Both original descriptors can then
  // be closed in the child, because descriptor 1 keeps the pipe open.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must stay unchanged until the spawn has
  // returned.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  // posix_spawnp returns its error number instead of setting errno, so the message below is made
  // from spawned.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end before reading: read reports the end only when no write end
  // is left open, and the loop below would otherwise wait forever.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    Log::Error("File dialog: zenity could not be started ({}); install zenity to choose files", std::strerror(spawned));
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  close(pipeEnds[0]);
  // Waiting comes after the output is drained; the other way round, a child with more output than
  // the pipe holds would block while the parent waited for it.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

std::vector<std::string> OpenWithZenity(const OpenOptions& options) {
  if (!HasDisplay()) {
    Log::Error("File dialog '{}': no display to show it on", options.Title);
    return {};
  }
  std::string output;
  int status = 0;
  if (!RunZenity(ZenityArguments(options), output, status)) return {};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 1) return {};  // cancelled
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Log::Error("File dialog '{}': zenity failed (status {})", options.Title, status);
    return {};
  }
  return ParseZenityOutput(output);
}

}  // namespace

void SetBackend(Backend backend) {
  std::lock_guard lock(BackendMutex());
  Installed() = std::move(backend);
}

Backend CurrentBackend() {
  std::lock_guard lock(BackendMutex());
  if (Installed()) return Installed();
  return &OpenWithZenity;
}

std::vector<std::string> OpenFiles(const OpenOptions& options) { return CurrentBackend()(options); }

std::vector<std::string> ZenityArguments(const OpenOptions& options) {
  std::vector<std::string> args{"zenity", "--file-selection", "--title=" + options.Title};
  if (options.Multiple) {
    args.push_back("--multiple");
    // ParseZenityOutput splits at newlines, so the separator must match it; zenity's default '|'
    // would run the paths together.
    args.push_back("--separator=\n");
  }
  if (!options.Directory.empty()) {
    std::string folder = options.Directory;
    // The trailing slash makes zenity open the folder itself instead of selecting it by name
    // inside its parent.
    if (folder.back() != '/') folder += '/';
    args.push_back("--filename=" + folder);
  }
  for (const auto& filter : options.Filters) {
    std::string patterns;
    // The extensions "png" and "jpg" become "*.png *.jpg".
    for (const auto& extension : filter.Extensions) patterns += (patterns.empty() ? "" : " ") + ("*." + extension);
    args.push_back("--file-filter=" + filter.Name + " | " + patterns);
  }
  return args;
}

std::vector<std::string> ParseZenityOutput(const std::string& output) {
  std::vector<std::string> files;
  std::size_t begin = 0;
  // For "a\nb\n" (size 4) begin goes 0, 2, 4, 5: the step at 4 finds an empty piece and adds
  // nothing, and 5 ends the loop.
  while (begin <= output.size()) {
    std::size_t end = output.find('\n', begin);
    if (end == std::string::npos) end = output.size();
    if (end > begin) files.push_back(output.substr(begin, end - begin));
    begin = end + 1;
  }
  return files;
}

}  // namespace Engine::FileDialog
