/*
 * Switches between test scenes by releasing what is loaded and then loading the target through
 * SceneFlow. The buttons take the short path, ReleaseThenLoad; a switch by name also fetches the
 * test UI template if none is alive and copies it once the scene is in. TestSceneFlowUI turns an
 * index into such a name, and TestReleaseScene goes to the lobby. In each path the release is
 * awaited before the load begins.
 */
#include "debug/testscenes/TestSceneFlow.h"

#include "core/sceneflow/SceneFlow.h"
#include "core/sceneflow/SceneName.h"
#include "engine/content/ContentSystem.h"
#include "engine/kernel/Log.h"
#include "engine/kernel/SceneData.h"

namespace Halfday {

namespace {
// Passed to every scene load here.
constexpr int kPriority = 1;

}  // namespace

void TestSceneFlow::DescribeFields(Engine::FieldList<TestSceneFlow>& f) {
  f.AddOperation("ChangeScene1", &TestSceneFlow::ChangeScene1);
  f.AddOperation("ChangeScene2", &TestSceneFlow::ChangeScene2);
  f.AddOperation("ChangeScene3", &TestSceneFlow::ChangeScene3);
  f.AddOperation("ChangeScene4", &TestSceneFlow::ChangeScene4);
  f.AddOperation("ChangeScene5", &TestSceneFlow::ChangeScene5);
}

// The key is a view that is copied only after the release has finished, so its characters must
// outlive that wait; do not pass a temporary string.
Engine::Task<void> TestSceneFlow::ReleaseThenLoad(std::string_view key) {
  auto flow = SceneFlow::Instance();
  auto release = flow->ReleaseAllScene();
  co_await release;
  auto load = flow->AddressableLoadScene(std::string(key), Engine::LoadSceneMode::Single, true, kPriority);
  co_await load;
}

// Assigning _running replaces the handle of any earlier switch.
void TestSceneFlow::ChangeScene1() { _running = ReleaseThenLoad(SceneName::TESTSCENEFLOW_SCENE1); }
void TestSceneFlow::ChangeScene2() { _running = ReleaseThenLoad(SceneName::TESTSCENEFLOW_SCENE2); }
void TestSceneFlow::ChangeScene3() { _running = ReleaseThenLoad(SceneName::TESTSCENEFLOW_SCENE3); }
void TestSceneFlow::ChangeScene4() { _running = ReleaseThenLoad(SceneName::TESTSCENEFLOW_SCENE4); }
void TestSceneFlow::ChangeScene5() { _running = ReleaseThenLoad(SceneName::TESTSCENEFLOW_SCENE5); }

// Loads the assets one after another and keeps those that are templates. If none is found
// _uiTemplate stays unset, so the next switch by name tries again.
Engine::Task<void> TestSceneFlow::LoadUITemplate() {
  auto& content = Engine::Content::ContentSystem::Current();
  auto locate = content.LoadResourceLocations({UIContentKey});
  std::vector<Engine::Content::ResourceLocation> locations = co_await locate;
  for (const auto& location : locations) {
    auto load = content.LoadAsset(location);
    Engine::Ref<Engine::Content::Asset> asset = co_await load;
    // Each template becomes the one to copy as it arrives: the last wins.
    if (auto templ = std::dynamic_pointer_cast<Engine::Content::TemplateAsset>(asset)) {
      _uiTemplate = templ->Root();
      _templateLoads.push_back(templ);
    }
  }
  if (locations.empty()) Engine::Log::Error("TestSceneFlow: no content under '{}'", UIContentKey);
}

Engine::Task<void> TestSceneFlow::ChangeAddressableSceneByName(std::string key, Engine::LoadSceneMode mode) {
  // Holds the component across the waits, since _uiTemplate is read after them.
  auto self = std::static_pointer_cast<TestSceneFlow>(shared_from_this());
  auto flow = SceneFlow::Instance();
  // In the other modes the loaded scenes stay and the new one joins them.
  if (mode == Engine::LoadSceneMode::Single) {
    auto release = flow->ReleaseAllScene();
    co_await release;
  }
  auto load = flow->AddressableLoadScene(key, mode, true, kPriority);
  co_await load;
  // Once loaded, the template serves later switches for as long as it is alive.
  if (!Engine::Alive(_uiTemplate)) {
    auto templ = LoadUITemplate();
    co_await templ;
  }
  // The copy is made after the scene load, so that it lands in the new scene. Without a template
  // the switch still stands, only without the UI.
  if (Engine::Alive(_uiTemplate)) Engine::Instantiate(_uiTemplate);
}

void TestSceneFlowUI::DescribeFields(Engine::FieldList<TestSceneFlowUI>& f) {
  f.Add("_sceneName", &TestSceneFlowUI::_sceneName);
}

Engine::Task<void> TestSceneFlowUI::GoToScenIndex(int index) {
  // With three names, 0 to 2 pass. A negative index must be refused before the cast below, which
  // would turn it into a huge position.
  if (index < 0 || index >= static_cast<int>(_sceneName.size())) {
    Engine::Log::Error("TestSceneFlowUI: scene index {} is outside the {} listed", index, _sceneName.size());
    co_return;
  }
  auto change = TestSceneFlow::Instance()->ChangeAddressableSceneByName(_sceneName[static_cast<std::size_t>(index)],
                                                                        Engine::LoadSceneMode::Single);
  co_await change;
}

void TestReleaseScene::DescribeFields(Engine::FieldList<TestReleaseScene>& f) {
  f.AddOperation("ReleaseScene", &TestReleaseScene::ReleaseSceneButton);
}

// Being static, it uses nothing of the component whose button started it.
Engine::Task<void> TestReleaseScene::ReleaseScene() {
  auto flow = SceneFlow::Instance();
  auto release = flow->ReleaseAllScene();
  co_await release;
  auto load = flow->AddressableLoadScene(std::string(SceneName::EVENT_LOBBY), Engine::LoadSceneMode::Single, true,
                                         kPriority);
  co_await load;
}

}  // namespace Halfday
