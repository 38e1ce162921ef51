#pragma once
// Loads the interface assets when play is entered: the loader data "UILoader". It logs every
// loader completion and disposes itself when the key "UI" completes.
#include "content/fragments/FragmentLoaderHandle.h"

namespace Halfday {

class UILoaderFragment : public FragmentLoaderHandle {
 public:
  static constexpr std::string_view LoaderDataName = "UILoader";

  // Fails (MissingLoaderData, or the loader's own failure) when the interface assets could
  // not be loaded; the fragment's subscription is then ended.
  Engine::Task<void> Start() override;

 private:
  void AddListener();
};

}  // namespace Halfday
