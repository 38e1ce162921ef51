#pragma once
// The pooling demonstration: its loader data's templates become pools with one object taken
// from each; then every 1 s one more object is taken and every 1.1 s the oldest goes back, so
// the queue grows by one about every 11 s.
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"

#include <deque>
#include <string>
#include <vector>

namespace Halfday {

class DemoAddressable : public Engine::Component {
  HALFDAY_COMPONENT(DemoAddressable, "Halfday::DemoAddressable")

 public:
  static void DescribeFields(Engine::FieldList<DemoAddressable>& f);

  // Names in the built-in resources' "LoaderData/"; the sound data is carried, not loaded.
  std::string _assetLoaderData;
  std::string _soundLoaderData;
  std::string LoadLocationKey;

  Engine::Task<void> LoadObject(std::string unusedKey = {});
  void LoadObjectButton() { _running = LoadObject(); }
  void TryCallObject();
  void ReleaseObject();

  const std::deque<Engine::Ref<Engine::GameObject>>& Queue() const { return _queue; }
  const Engine::Task<void>& Running() const { return _running; }

 private:
  std::deque<Engine::Ref<Engine::GameObject>> _queue;
  std::vector<std::string> _poolNames;  // in load order: the first feeds the interval takes
  Engine::Task<void> _running;
};

// The demo scene's asset button; it does nothing.
class UIAddressabeDemo : public Engine::Component {
  HALFDAY_COMPONENT(UIAddressabeDemo, "Halfday::UIAddressabeDemo")

 public:
  static void DescribeFields(Engine::FieldList<UIAddressabeDemo>& f) {
    f.AddOperation("CallAssets", &UIAddressabeDemo::CallAssets);
  }
  void CallAssets() {}
};

}  // namespace Halfday
