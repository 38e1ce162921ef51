#pragma once
// A small static file server for the demo video packs: GET and HEAD of the files under one
// folder, one byte range per request (206 with Content-Range, 416 when unsatisfiable),
// keep-alive, bound to 127.0.0.1 only. Request paths are kept inside the folder.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Halfday::Tools {

class PackServer {
 public:
  // Binds 127.0.0.1:port (0: a free port); false with the reason in error.
  bool Listen(std::filesystem::path root, std::uint16_t port, std::string& error);
  std::uint16_t Port() const { return _port; }
  // Serves until Stop() (one thread per connection); returns once every connection has ended.
  void Run();
  // Any thread: ends the accept loop and every open connection.
  void Stop();

 private:
  void Serve(int fd);

  std::filesystem::path _root;
  int _listenFd = -1;
  std::uint16_t _port = 0;
  std::atomic<bool> _stopping{false};
  std::mutex _mutex;
  std::vector<int> _openFds;
  std::vector<std::thread> _threads;
};

}  // namespace Halfday::Tools
