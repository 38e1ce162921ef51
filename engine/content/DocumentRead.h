#pragma once
// A scene-data file read and parsed on the worker pool while its load waits out its latency
// frames, so the frame that builds the objects does not also read the bytes. Whoever comes
// first reads: the worker, or the main thread when it takes the document before the worker
// started (it then reads in place, as without a worker); a read already running is waited for.
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

namespace Engine::Content {

class DocumentRead {
 public:
  // Main thread, inside a running frame loop.
  static std::shared_ptr<DocumentRead> Start(std::filesystem::path file);

  const std::filesystem::path& File() const { return _file; }
  // The parsed document; throws what SceneData::ReadFile threw (SceneDataError naming the
  // file). Once.
  nlohmann::json Take();

 private:
  explicit DocumentRead(std::filesystem::path file) : _file(std::move(file)) {}
  // True when this caller claimed the read; false when another already has.
  bool Claim();
  void Read();

  enum class Stage { Waiting, Reading, Done };
  const std::filesystem::path _file;
  std::mutex _mutex;
  std::condition_variable _done;
  Stage _stage = Stage::Waiting;
  nlohmann::json _document;
  std::exception_ptr _failure;
};

}  // namespace Engine::Content
