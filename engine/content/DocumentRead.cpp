#include "engine/content/DocumentRead.h"

#include "engine/kernel/Runtime.h"
#include "engine/kernel/SceneData.h"

namespace Engine::Content {

std::shared_ptr<DocumentRead> DocumentRead::Start(std::filesystem::path file) {
  std::shared_ptr<DocumentRead> read(new DocumentRead(std::move(file)));
  // Nobody awaits the job: Take waits for the read, or reads itself when the job has not
  // started, so the job's timing changes nothing a frame sees.
  Runtime::Current().RunAheadOnWorker([read] {
    if (read->Claim()) read->Read();
  });
  return read;
}

bool DocumentRead::Claim() {
  std::lock_guard lock(_mutex);
  if (_stage != Stage::Waiting) return false;
  _stage = Stage::Reading;
  return true;
}

void DocumentRead::Read() {
  nlohmann::json document;
  std::exception_ptr failure;
  try {
    document = SceneData::ReadFile(_file);
  } catch (...) {
    failure = std::current_exception();
  }
  {
    std::lock_guard lock(_mutex);
    _document = std::move(document);
    _failure = failure;
    _stage = Stage::Done;
  }
  _done.notify_all();
}

nlohmann::json DocumentRead::Take() {
  if (Claim()) Read();
  std::unique_lock lock(_mutex);
  _done.wait(lock, [this] { return _stage == Stage::Done; });
  if (_failure) std::rethrow_exception(_failure);
  return std::move(_document);
}

}  // namespace Engine::Content
