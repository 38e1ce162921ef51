/*
 * Gives each test its own temporary folder and connects the parts the HTTP tests share. The
 * constructor writes the files before it starts the server on them, and tests then send requests
 * through the client to addresses the server supplies. Finish and WaitForBytes follow a request
 * without ticking the runtime, so a test decides itself when frames run.
 */
#pragma once
// A served folder with a few files, a test server on it, a client and a virtual-clock runtime.
#include "engine/http/HttpClient.h"
#include "engine/kernel/Runtime.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/http/TestHttpServer.h"
#include "tests/support/ProcessId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace HttpTests {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Byte i is (i * 31 + seed) % 251, so the default seed starts 7, 38, 69. The sequence repeats only
// after 251 bytes, which makes a body shifted by a few bytes compare unequal.
inline std::string Pattern(std::size_t size, unsigned seed = 7) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + seed) % 251);
  return s;
}

// A file that cannot be opened reads as an empty string, so absence needs its own check.
inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

class HttpFixture : public ::testing::Test {
 public:
  static constexpr std::size_t kSize = 300 * 1024;

 protected:

  HttpFixture() {
    static std::atomic<int> counter{0};
    // The process id separates test runs going on at once, and the counter separates fixtures
    // within one process.
    _dir = fs::temp_directory_path() / ("halfday-http-" + std::to_string(TestSupport::ThisProcessId()) + "-" + std::to_string(counter++));
    fs::create_directories(_dir / "served");
    fs::create_directories(_dir / "out");
    _data = Pattern(kSize);
    WriteFile(_dir / "served" / "data.bin", _data);
    WriteFile(_dir / "served" / "sub" / "small.txt", "hello");
    server = std::make_unique<TestSupport::TestHttpServer>(_dir / "served");
  }
  ~HttpFixture() override {
    // The client goes first, while the server its transfers talk to still exists, and the folder
    // goes once neither can use it.
    client.reset();
    server.reset();
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }

  // Runs the request to its end without the frame loop.
  Engine::HttpResponse Finish(const Engine::HttpRequest& request) {
    EXPECT_TRUE(request.Wait(20s)) << "request did not finish";
    return request.Response();
  }
  // Waits (on the transfer thread's progress) until the request has this many body bytes.
  bool WaitForBytes(const Engine::HttpRequest& request, std::int64_t bytes) {
    TestSupport::WaitUntil([&] { return request.DownloadedBytes() >= bytes || request.IsDone(); });
    // The wait also ends when the request does, so the count is checked again: a request that
    // finished short gives false.
    return request.DownloadedBytes() >= bytes;
  }
  fs::path Out(const std::string& name) const { return _dir / "out" / name; }
  std::string Url(const std::string& path) const { return server->Url(path); }
  const std::string& Data() const { return _data; }

  Engine::Runtime runtime;
  std::unique_ptr<TestSupport::TestHttpServer> server;
  std::unique_ptr<Engine::HttpClient> client = std::make_unique<Engine::HttpClient>();

 private:
  fs::path _dir;
  std::string _data;
};

}  // namespace HttpTests
