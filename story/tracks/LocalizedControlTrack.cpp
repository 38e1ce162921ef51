/*
 * Turns clip weights into subtitle keys for the bound target. ProcessFrame sends a key when it
 * differs from _shown and the empty key when the last clip falls from full weight. It also keeps
 * hold of the target, because OnDestroy receives no frame and still has to clear the line.
 */
#include "story/tracks/LocalizedControlTrack.h"

#include "engine/kernel/Object.h"
#include "engine/timeline/JsonFields.h"

#include <optional>

namespace Halfday {

namespace {

class LocalizedControlMixer final : public Engine::TrackMixer {
 public:
  void ProcessFrame(const Engine::MixerFrame& frame) override {
    auto target = frame.Binding.As<LocalizedControlTarget>();
    // Stored before the null check, so a frame without a binding also makes OnDestroy forget the
    // earlier target.
    _target = target;
    if (!target) return;
    const std::size_t n = frame.Inputs.size();
    if (n < 1) return;
    std::size_t inactive = 0;
    for (const auto& input : frame.Inputs) {
      const auto* behaviour = dynamic_cast<const LocalizedControlBehaviour*>(input.Behaviour);
      if (input.Weight >= 1.0f) {
        // No key shown and an empty key shown are different states: a clip with an empty key is
        // still sent once.
        if (behaviour && _shown != behaviour->Key()) {
          _shown = behaviour->Key();
          target->OnInvokeEntry(*_shown);
        }
      } else {
        ++inactive;
      }
      // Testing _shown keeps the empty key to one call, not one per idle frame.
      if (inactive >= n && _shown) {
        _shown.reset();
        target->OnInvokeEntry("");
      }
    }
    target->ClearTrackValues();
  }

  void OnDestroy() override {
    auto target = _target.lock();
    // A destroyed component can still be held by a shared pointer, so a successful lock is not
    // enough and Alive is asked too. A target that is not a component needs the lock alone.
    const auto* component = dynamic_cast<const Engine::Component*>(target.get());
    if (target && (!component || Engine::Alive(component))) target->OnInvokeEntry("");
  }

 private:
  // The key shown last; none once no clip is at full weight.
  std::optional<std::string> _shown;
  std::weak_ptr<LocalizedControlTarget> _target;
};

}  // namespace

std::shared_ptr<LocalizedControlAsset> LocalizedControlAsset::Read(const Engine::Json::Cursor& j) {
  Engine::JsonFields fields(j);
  auto asset = std::make_shared<LocalizedControlAsset>();
  asset->Key = fields.String("Key", "");
  fields.RefuseOthers();
  return asset;
}

nlohmann::json LocalizedControlAsset::ToJson() const { return {{"Key", Key}}; }

std::unique_ptr<Engine::ClipBehaviour> LocalizedControlAsset::CreateBehaviour(Engine::TimelineDirector&,
                                                                              const Engine::TimelineClip&) const {
  return std::make_unique<LocalizedControlBehaviour>(Key);
}

Engine::TrackType LocalizedControlTrackType() {
  Engine::TrackType type;
  type.Kind = std::string(LocalizedControlAsset::Kind);
  type.ReadClip = [](const Engine::Json::Cursor& j) { return LocalizedControlAsset::Read(j); };
  type.NewClip = [] { return std::make_shared<LocalizedControlAsset>(); };
  type.CreateMixer = [](Engine::TimelineDirector&, const Engine::TimelineTrack&) {
    return std::make_unique<LocalizedControlMixer>();
  };
  return type;
}

}  // namespace Halfday
