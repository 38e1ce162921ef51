#pragma once
// Child processes for tests that kill a process in the middle of its work. A fresh process, not
// a fork: a fork of a process that already runs threads would copy dead ones.
// A test that needs its own code in the child runs this test binary again with
// HALFDAY_TEST_CHILD set to a registered child's name: the test main then runs that child
// instead of the tests and exits with what it returns, so a child never shows up among the tests.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace TestSupport {

inline constexpr const char* kChildEnv = "HALFDAY_TEST_CHILD";
// The write end of the pipe a child reports its steps through.
inline constexpr const char* kChildPipeEnv = "HALFDAY_TEST_CHILD_PIPE";

using ChildMain = int (*)();

inline std::map<std::string, ChildMain>& Children() {
  static std::map<std::string, ChildMain> children;
  return children;
}

// At namespace scope: `const bool registered = TestSupport::RegisterChild("name", &Main);`
inline bool RegisterChild(const std::string& name, ChildMain main) { return Children().emplace(name, main).second; }

// For the test main: nothing when no child is asked for; 127 for a name nobody registered.
inline std::optional<int> RunChildFromEnvironment() {
  const char* name = std::getenv(kChildEnv);
  if (!name) return std::nullopt;
  auto it = Children().find(name);
  return it == Children().end() ? 127 : it->second();
}

// Starts args[0] with args, env ("NAME=value") added to this process's environment, and its
// output to /dev/null (its errors too when quiet). The child's id, or -1 when it did not start.
inline pid_t SpawnProcess(std::vector<std::string> args, const std::vector<std::string>& env = {}, bool quiet = false) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries(env);
  for (char** e = environ; *e; ++e) entries.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Starts args[0] with args, its output and errors written to `output` (replaced). The child's
// id, or -1 when it did not start.
inline pid_t SpawnProcessTo(std::vector<std::string> args, const std::string& output) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// A registered child of this test binary, run quietly with env added; killed when it goes.
class ChildProcess {
 public:
  // Id() is -1 when it did not start.
  ChildProcess(const std::string& child, std::vector<std::string> env)
      : _pid(SpawnProcess({"/proc/self/exe"}, WithChild(child, std::move(env)), /*quiet=*/true)) {}
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int Id() const { return _pid; }
  // True once it has ended (it is then reaped).
  bool Ended() {
    if (_pid < 0) return true;
    if (::waitpid(_pid, &_status, WNOHANG) != _pid) return false;
    _pid = -1;
    return true;
  }
  // SIGKILL, then waits for it to be gone.
  void Kill() {
    if (_pid < 0) return;
    ::kill(_pid, SIGKILL);
    ::waitpid(_pid, &_status, 0);
    _pid = -1;
  }

 private:
  static std::vector<std::string> WithChild(const std::string& child, std::vector<std::string> env) {
    env.push_back(std::string(kChildEnv) + "=" + child);
    return env;
  }

  pid_t _pid = -1;
  int _status = 0;
};

// For a child: one step of its work is done. It exits when it has no parent to tell.
inline void ReportStepToParent() {
  static const int fd = [] {
    const char* pipe = std::getenv(kChildPipeEnv);
    return pipe ? std::atoi(pipe) : -1;
  }();
  const char tick = 1;
  if (fd < 0 || ::write(fd, &tick, 1) != 1) std::_Exit(3);
}

// Runs a registered child with env added until it has reported `steps` steps, then kills it
// with SIGKILL. False, with why, when it did not start or stopped before it was killed.
inline bool RunChildAndKillAfter(const std::string& child, std::vector<std::string> env, int steps, std::string* why) {
  int fds[2];
  if (::pipe(fds) != 0) {
    *why = "no pipe";
    return false;
  }
  env.push_back(std::string(kChildPipeEnv) + "=" + std::to_string(fds[1]));
  ChildProcess process(child, std::move(env));
  ::close(fds[1]);
  int reported = 0;
  char buffer[64];
  while (reported < steps) {
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    reported += static_cast<int>(n);
  }
  ::close(fds[0]);
  if (process.Id() < 0) *why = "the child did not start";
  else if (reported < steps) *why = "the child stopped before it was killed";
  process.Kill();
  return reported >= steps;
}

}  // namespace TestSupport
