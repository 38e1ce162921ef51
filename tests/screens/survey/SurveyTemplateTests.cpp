// The demo's shipped survey template (assets/templates/Teyra_SurveyVR_S1_Prefab.json) read by the
// real scene data, pooled and taken as the look-around takes it: its markers' buttons record
// their points, the leave button shows once all are viewed, and its press moves the clip on once.
#include "core/events/GamePlayEvents.h"
#include "core/pools/ObjectPoolManager.h"
#include "devices/settings/CameraManager.h"
#include "devices/survey/SurveyDeviceComponents.h"
#include "engine/kernel/SceneData.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIComponents.h"
#include "engine/ui/UISystem.h"
#include "screens/survey/SurveyVRPrefab.h"
#include "screens/survey/UIWorldSurway.h"
#include "story/state/DialogueVariableManager.h"
#include "story/survey/SurveyWatchedManager.h"
#include "tests/story/state/StoryFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Halfday;

namespace {

// One name serves for loading the template, for pooling it and for asking the pool for it, so the
// three cannot drift apart.
constexpr const char* kSurvey = "Teyra_SurveyVR_S1_Prefab";

// Runs the survey from its template file, so the links between buttons, markers and leave button
// are the file's own and no test adds a listener. Start has to come before Enter, which takes the
// survey out of the pool that Start fills.
class SurveyTemplateTest : public TestSupport::StoryTest {
 protected:
  void Start(bool newGamePlus) {
    _run = std::make_unique<TestSupport::StoryRun>(_data, std::vector<std::string>{"0", "1", "2", "3", "7", "11"},
                                                   HALFDAY_TEST_ASSETS_DIR);
    _run->StartDialogue();
    _run->Gameplay->Data->HasNewGamePlus = newGamePlus;
    Engine::GameObject::Create("DialogueVariableManager")->AddComponent<DialogueVariableManager>();
    Engine::GameObject::Create("SurveyWatchedManager")->AddComponent<SurveyWatchedManager>();
    _ui = std::make_unique<Engine::UISystem>(_run->Runtime(), &_renderer);
    Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    auto eye = Engine::GameObject::Create("CameraVR");
    eye->AddComponent<Engine::Camera>();
    Engine::GameObject::Create("CameraManager")->AddComponent<CameraManager>()->CameraVR = eye;
    _subs.Add(GamePlayEvents::OnSurveyWatchCompleted().Subscribe([this](Engine::Unit) { ++_completions; }));
    // Pressing the leave button is expected to raise both of these events; separate counters show
    // if one of them is missing or raised twice.
    _subs.Add(GamePlayEvents::OnSkipVideo().Subscribe([this](float) { ++_skips; }));
    _subs.Add(GamePlayEvents::OnPlayVideo().Subscribe([this](Engine::Unit) { ++_plays; }));
    // The component types have to be registered before the template is loaded, because loading
    // creates them from what the file describes.
    Engine::RegisterUIComponents();
    RegisterSurveyDeviceComponents();
    RegisterSurveyScreenComponents();
    _template = Engine::LoadTemplate(kSurvey);
    ASSERT_TRUE(_template);
    ObjectPoolManager::Instance()->CreateAssetToPool(_template, kSurvey);
    _run->Runtime().Tick();
  }
  // The callbacks write to this fixture, so they go first. The UI system and the template are
  // released while the run still exists, and the run goes last.
  void TearDown() override {
    _subs.Clear();
    _ui.reset();
    _template.reset();
    _run.reset();
    TestSupport::StoryTest::TearDown();
  }
  // Searches depth first, the root itself included, and returns the first object of that name or
  // null. Going by name keeps the tests free of the order and depth of objects in the file.
  static Engine::Ref<Engine::GameObject> Find(const Engine::Ref<Engine::GameObject>& root, const std::string& name) {
    if (root->Name() == name) return root;
    for (auto& child : root->Children())
      if (auto found = Find(child, name)) return found;
    return nullptr;
  }
  struct Survey {
    std::vector<Engine::Ref<Engine::Button>> Icons;
    Engine::Ref<Engine::GameObject> Leave;
  };
  Survey Enter() {
    Survey s;
    auto root = ObjectPoolManager::Instance()->Get(kSurvey, RootName::GameObject);
    if (!root) {
      ADD_FAILURE() << "no survey template in the pool";
      return s;
    }
    // The icons follow this list and not the order in the file, so index 0 is the window whatever
    // the file's layout.
    for (const char* name : {"Window", "Board", "Desk"}) {
      auto marker = Find(root, name);
      if (!marker || !marker->GetComponent<UIWorldSurway>()) {
        ADD_FAILURE() << "no marker " << name;
        // A missing marker is reported and the rest are still looked up, so one run names all that
        // are absent. Icons is then shorter than three, which the test on pressing them checks
        // before it uses them.
        continue;
      }
      // The button is expected on the marker's first child, not on the marker itself.
      s.Icons.push_back(marker->Children()[0]->GetComponent<Engine::Button>());
    }
    s.Leave = Find(root, "Leave");
    _run->Runtime().Tick(0.02);
    return s;
  }

  std::unique_ptr<TestSupport::StoryRun> _run;
  Engine::NullRenderer _renderer{800, 600};
  std::unique_ptr<Engine::UISystem> _ui;
  Engine::Ref<Engine::GameObject> _template;
  Engine::DisposableList _subs;
  int _completions = 0;
  int _skips = 0;
  int _plays = 0;
};

TEST_F(SurveyTemplateTest, ThreeMarkersPressedShowTheLeaveButtonWhosePressMovesTheClipOnOnce) {
  Start(false);
  auto survey = Enter();
  ASSERT_EQ(survey.Icons.size(), 3u);
  ASSERT_TRUE(survey.Leave);
  EXPECT_FALSE(survey.Leave->ActiveSelf());
  for (std::size_t i = 0; i < survey.Icons.size(); ++i) {
    // Checked ahead of each press, so the last check comes with two markers viewed and the button
    // still hidden.
    EXPECT_FALSE(survey.Leave->ActiveSelf()) << "before marker " << i;
    // The click is raised on the button directly, without a pointer, so the camera and the hit
    // testing play no part here.
    survey.Icons[i]->onClick.Invoke();
    _run->Runtime().Tick(0.02);
  }
  EXPECT_EQ(_completions, 1);
  EXPECT_TRUE(survey.Leave->ActiveSelf());
  auto leave = survey.Leave->GetComponent<Engine::Button>();
  // Two presses in a row with no tick between them: the second must already find the first one
  // taken, so both counters stay at 1.
  leave->onClick.Invoke();
  leave->onClick.Invoke();
  EXPECT_EQ(_skips, 1);
  EXPECT_EQ(_plays, 1);
}

TEST_F(SurveyTemplateTest, WithANewGamePlusTheLeaveButtonShowsAtOnce) {
  Start(true);
  auto survey = Enter();
  ASSERT_TRUE(survey.Leave);
  EXPECT_TRUE(survey.Leave->ActiveSelf());
  // Showing the button from the start must not pass for a finished survey, so no completion is
  // announced.
  EXPECT_EQ(_completions, 0);
}

}  // namespace
