/*
 * Runs a web server as a child process tied to one object. The constructor picks a port, writes a
 * configuration into the work folder, spawns the binary and blocks until the port accepts a
 * connection, the child exits or the wait gives up. The destructor signals the child and reaps it.
 * Url() builds on the stored port, so Port() has to be checked for zero first.
 */
#pragma once
// Debian's nginx serving one folder on 127.0.0.1 (a free port), started and stopped by a test or
// benchmark: the packs must also come through a real server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/WaitUntil.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace PackTests {

class NginxServer {
 public:
  static constexpr const char* kBinary = "/usr/sbin/nginx";
  static bool Available() { return ::access(kBinary, X_OK) == 0; }

  // Serves root; Port() is 0 when nginx did not come up.
  NginxServer(const std::filesystem::path& root, const std::filesystem::path& workDir) : _work(workDir) {
    // Also creates the work folder itself, which the configuration file below needs.
    std::filesystem::create_directories(_work / "temp");
    _port = FreePort();
    // With the daemon off, the spawned pid is the server's own and can be signalled and waited
    // for. The stream is a temporary, so the file is closed before the spawn.
    std::ofstream(_work / "nginx.conf") << "daemon off;\nworker_processes 1;\npid " << (_work / "nginx.pid").string()
                                        << ";\nerror_log " << (_work / "error.log").string()
                                        << ";\nevents { worker_connections 256; }\nhttp {\n  access_log off;\n"
                                        << "  client_body_temp_path " << (_work / "temp").string() << ";\n"
                                        << "  proxy_temp_path " << (_work / "temp").string() << ";\n"
                                        << "  fastcgi_temp_path " << (_work / "temp").string() << ";\n"
                                        << "  uwsgi_temp_path " << (_work / "temp").string() << ";\n"
                                        << "  scgi_temp_path " << (_work / "temp").string() << ";\n"
                                        << "  sendfile on;\n  default_type application/octet-stream;\n"
                                        << "  server {\n    listen 127.0.0.1:" << _port << ";\n    root "
                                        << root.string() << ";\n  }\n}\n";
    std::vector<std::string> args{kBinary, "-p", _work.string(), "-c", (_work / "nginx.conf").string(), "-e",
                                  (_work / "error.log").string()};
    // These pointers lead into the strings of args, which must not change until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&_pid, kBinary, nullptr, nullptr, argv.data(), environ) != 0) {
      _pid = -1;
      _port = 0;
      return;
    }
    bool exited = false;
    bool accepts = TestSupport::WaitUntil([&] {
      if (Accepts(_port)) return true;
      // WNOHANG gives 0 while the child runs; an early exit ends the wait at once instead of using
      // up the timeout.
      exited = ::waitpid(_pid, nullptr, WNOHANG) == _pid;
      return exited;
    });
    // The wait also ends with true on an exit, so accepts alone does not mean the server is up.
    if (!accepts || exited) _port = 0;
  }
  ~NginxServer() {
    // A pid of -1 passed to kill would signal every process it may reach.
    if (_pid > 0) {
      ::kill(_pid, SIGTERM);
      ::waitpid(_pid, nullptr, 0);
    }
  }
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  std::uint16_t Port() const { return _port; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + "/" + path; }

 private:
  // Binding to port 0 lets the kernel choose; getsockname then reads the choice, and closing frees
  // it for nginx.
  static std::uint16_t FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
  }
  static bool Accepts(std::uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
  }

  std::filesystem::path _work;
  pid_t _pid = -1;
  std::uint16_t _port = 0;
};

}  // namespace PackTests
