#include "content/fragments/FragmentLoaderHandle.h"

namespace Halfday {

Engine::Task<void> FragmentLoaderHandle::Start() { co_return; }

void FragmentLoaderHandle::Dispose() {
  for (auto& d : _disposables) d.Dispose();
}

}  // namespace Halfday
