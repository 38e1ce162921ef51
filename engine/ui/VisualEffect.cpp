/*
 * Emits bursts of sparks and draws them from very little state. Play and the timer in Update call
 * Burst, which appends to _sparks; Update ages and removes them, and OnPopulateMesh works out
 * place, size and alpha from each age, so no positions are stored. Changes to the list mark the
 * vertices dirty, which gets the mesh rebuilt.
 */
#include "engine/ui/VisualEffect.h"

#include "engine/kernel/Runtime.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Engine {

void VisualEffect::DescribeFields(FieldList<VisualEffect>& f) {
  f.AddProperty<Color>(
      "color", [](const VisualEffect& e) { return e.GetColor(); }, [](VisualEffect& e, Color c) { e.SetColor(c); });
  f.AddProperty<bool>(
      "raycastTarget", [](const VisualEffect& e) { return e.RaycastTarget(); },
      [](VisualEffect& e, bool v) { e.SetRaycastTarget(v); });
  f.Add("sparkCount", &VisualEffect::sparkCount);
  f.Add("burstInterval", &VisualEffect::burstInterval);
  f.Add("lifetime", &VisualEffect::lifetime);
  f.Add("speed", &VisualEffect::speed);
  f.Add("sparkSize", &VisualEffect::sparkSize);
  f.Add("playOnAwake", &VisualEffect::playOnAwake);
  f.AddOperation("Reinit", &VisualEffect::Reinit);
  f.AddOperation("Play", &VisualEffect::Play);
  f.AddOperation("Stop", &VisualEffect::Stop);
}

void VisualEffect::Wake() {
  Graphic::Wake();
  if (playOnAwake) Play();
}

void VisualEffect::Reinit() {
  _sparks.clear();
  _events.clear();
  _playing = false;
  _sinceBurst = 0;
  _sequence = 0;
  SetVerticesDirty();
}

void VisualEffect::Play() {
  if (_playing) return;
  _playing = true;
  _sinceBurst = 0;
  Burst();
}

void VisualEffect::Stop() { _playing = false; }

void VisualEffect::SendEvent(const std::string& eventName) {
  _events.push_back(eventName);
  if (eventName == "OnPlay") Play();
  else if (eventName == "OnStop") Stop();
}

void VisualEffect::Burst() {
  int count = std::clamp(sparkCount, 0, 4096);
  for (int i = 0; i < count; ++i, ++_sequence) {
    // Golden-angle directions and a repeating spread of speeds: even, and the same every run.
    double angle = _sequence * std::numbers::pi * (3 - std::sqrt(5.0));
    // The remainder runs through 0 to 10, so spread lies between 0.5 and 1: sequence 0 gives 0.5,
    // 1 gives 0.85, 2 gives 0.65.
    float spread = 0.5f + 0.5f * static_cast<float>((_sequence * 7 % 11) / 10.0);
    _sparks.push_back({{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))}, speed * spread, 0});
  }
  SetVerticesDirty();
}

void VisualEffect::Update() {
  float dt = static_cast<float>(Runtime::Current().Time().DeltaTime);
  // An idle effect leaves here without dirtying its mesh. The frame in which the last spark dies
  // still reaches the end, so its quad is cleared.
  if (_sparks.empty() && !_playing) return;
  for (Spark& s : _sparks) s.age += dt;
  std::erase_if(_sparks, [this](const Spark& s) { return s.age >= lifetime; });
  if (_playing && burstInterval > 0) {
    _sinceBurst += dt;
    // A long frame catches up: 1.2 seconds at an interval of 0.5 makes two bursts and carries 0.2
    // over. Ageing comes first, so new sparks start at age 0.
    while (_sinceBurst >= burstInterval) {
      _sinceBurst -= burstInterval;
      Burst();
    }
  }
  SetVerticesDirty();
}

void VisualEffect::OnPopulateMesh(VertexBuilder& builder) {
  if (_sparks.empty() || lifetime <= 0) return;
  Vector2 centre = Rect().GetRect().Center();
  Color32 tinted = VertexColor();
  for (const Spark& s : _sparks) {
    // Falls from 1 to 0 over the lifetime: at a quarter of it, a spark of size 8 is 6 wide.
    float left = 1 - s.age / lifetime;
    float half = sparkSize * 0.5f * left;
    if (half <= 0) continue;
    Vector2 p{centre.x + s.direction.x * s.speed * s.age, centre.y + s.direction.y * s.speed * s.age};
    Color32 c = tinted;
    c.a = static_cast<std::uint8_t>(std::lround(tinted.a * left));
    AddRectQuad(builder, {p.x - half, p.y - half, half * 2, half * 2}, c);
  }
}

}  // namespace Engine
