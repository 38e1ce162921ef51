#pragma once
// The scene-switching test bed: buttons in the test scenes release every scene and load another
// in single mode; switching by name also puts a copy of the test UI (the content under
// "TestSceneFlowUI", loaded on first use) into the new scene.
#include "core/singletons/MonoSingleton.h"
#include "engine/content/Asset.h"
#include "engine/kernel/Scene.h"
#include "engine/kernel/Task.h"

#include <string>
#include <vector>

namespace Halfday {

class TestSceneFlow : public MonoSingleton<TestSceneFlow> {
  HALFDAY_COMPONENT(TestSceneFlow, "Halfday::TestSceneFlow")

 public:
  static void DescribeFields(Engine::FieldList<TestSceneFlow>& f);
  static constexpr const char* UIContentKey = "TestSceneFlowUI";

  // The buttons' operations: each starts its switch, which Running() then holds.
  void ChangeScene1();
  void ChangeScene2();
  void ChangeScene3();
  void ChangeScene4();
  void ChangeScene5();
  const Engine::Task<void>& Running() const { return _running; }

  Engine::Task<void> ChangeAddressableSceneByName(std::string key, Engine::LoadSceneMode mode);
  const Engine::Ref<Engine::GameObject>& UITemplate() const { return _uiTemplate; }

 private:
  static Engine::Task<void> ReleaseThenLoad(std::string_view key);

  Engine::Task<void> _running;
  Engine::Task<void> LoadUITemplate();

  Engine::Ref<Engine::GameObject> _uiTemplate;
  std::vector<Engine::Ref<Engine::Content::Asset>> _templateLoads;  // kept: the template lives with its asset
};

class TestSceneFlowUI : public Engine::Component {
  HALFDAY_COMPONENT(TestSceneFlowUI, "Halfday::TestSceneFlowUI")

 public:
  static void DescribeFields(Engine::FieldList<TestSceneFlowUI>& f);
  std::vector<std::string> _sceneName;

  // An index outside the list is logged and changes nothing. (Bindings carry no argument: a
  // scene's own button component calls it.)
  Engine::Task<void> GoToScenIndex(int index);
};

class TestReleaseScene : public Engine::Component {
  HALFDAY_COMPONENT(TestReleaseScene, "Halfday::TestReleaseScene")

 public:
  static void DescribeFields(Engine::FieldList<TestReleaseScene>& f);
  // Releases every scene, then loads the event lobby alone.
  static Engine::Task<void> ReleaseScene();
  void ReleaseSceneButton() { _running = ReleaseScene(); }
  const Engine::Task<void>& Running() const { return _running; }

 private:
  Engine::Task<void> _running;
};

}  // namespace Halfday
