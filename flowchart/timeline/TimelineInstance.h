#pragma once
// The flowchart panel of one mode (the play-through or the story). Show toggles it; each time
// its alpha turns positive it builds its chart: the generator (play-through only), a wait for
// the layout, the shown nodes moved under the content root and the scaffolding destroyed, the
// fader cleared and the newest scene of the journey brought into view.
//
// A new build cancels the running one before it destroys anything, and hiding or disabling the
// panel cancels it too; a build that fails is logged and clears the fader. Only a shown panel
// acts on OnBackTimeline, and its switch to the main menu runs once per enable. In play the
// panel holds the Timeline state and its back button's place on the back-button stack while it
// is shown; elsewhere showing and hiding touch neither.
#include "core/keys/Enums.h"

#include "engine/kernel/Cancellation.h"
#include "engine/kernel/ComponentRegistry.h"
#include "engine/kernel/Task.h"
#include "engine/reactive/Disposable.h"

#include <limits>
#include <string>
#include <vector>

namespace Engine {
class Button;
class CanvasGroup;
class ContentSizeFitter;
class HorizontalLayoutGroup;
class Image;
class RectTransform;
}  // namespace Engine

namespace Halfday::Graph {
class CustomScrollRect;
class GraphManager;
class Node;
}  // namespace Halfday::Graph

namespace Halfday {

class TimelineNodeCharacterEvent;

class TimelineInstance : public Engine::Component {
  HALFDAY_COMPONENT(TimelineInstance, "Halfday::TimelineInstance")

 public:
  static void DescribeFields(Engine::FieldList<TimelineInstance>& f);

  static constexpr float FocusNodeSeconds = 0.1618f;
  static constexpr double LayoutSeconds = 0.1;
  static constexpr double FadeInSeconds = 0.25;

  // Scene data.
  TimelineMode _timelineMode = TimelineMode::GameTimeline;
  Engine::Ref<Engine::CanvasGroup> _canvasGroup;
  Engine::Ref<TimelineNodeCharacterEvent> _timelineNodeCharacterEvent;  // none for the story panel
  Engine::Ref<Engine::GameObject> ContentObject;
  Engine::Ref<Engine::Button> _backButton;
  Engine::Ref<Engine::HorizontalLayoutGroup> _horizontalLayoutGroup;
  Engine::Ref<Engine::ContentSizeFitter> _contentSizeFitter;
  Engine::Ref<Engine::RectTransform> contentRectTransform;
  Engine::Ref<Engine::RectTransform> contentRootTransform;
  Engine::Ref<Engine::RectTransform> viewportRectTransform;
  Engine::Ref<Graph::CustomScrollRect> scrollRect;
  Engine::Ref<Graph::GraphManager> graphManager;
  float offsetFromEdge = 750;
  Engine::Ref<Engine::Image> _imgFader;

  bool IsShow = false;
  // Node bounds of the last fitting: minimum x, maximum x, minimum y, maximum y.
  float bounds[4] = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
  Engine::Vector2 boundsCenter{0, 0};
  std::vector<Engine::Ref<Graph::Node>> activeNodes;
  bool hasReparented = false;

  void Show();
  void Back();
  void ToMenuScene();
  void FocusOnNode(const std::string& id, float duration);
  void FocusOnNode(const Graph::Node* node, float duration);
  // The first node of the kit's global list with that id, or none.
  static Graph::Node* FindNode(const std::string& id);

  // Steps of the build.
  void TryAdjustCameraPosition();
  void CollectActiveNodes();
  void ReparentNodesToContentRoot();
  void CleanupContentChildren();

  // Reached only from bindings in scene data.
  void AdjustContentSizeToFitNodes();
  void CenterContentRoot();
  void UpdateConnection();

  // Whether a build is waiting (for tests and the panel's own bookkeeping).
  bool IsBuilding() const { return _building; }

 protected:
  void OnEnable() override;
  void FirstFrame() override;
  void OnDisable() override;

 private:
  void OnAlphaShown(bool shown);
  void StartBuild();
  void CancelBuild();
  void SetLayoutEnabled(bool enabled);
  void FadeFader(float alpha, double seconds);
  static Engine::Task<void> Build(std::shared_ptr<TimelineInstance> self, Engine::CancellationToken token);
  static Engine::Task<void> StartStep(std::weak_ptr<TimelineInstance> self, Engine::CancellationToken token);

  Engine::DisposableList _disposables;
  Engine::CancellationTokenSource _buildLifetime;
  Engine::CancellationTokenSource _enableLifetime;
  bool _building = false;
  bool _menuRequested = false;
};

}  // namespace Halfday
