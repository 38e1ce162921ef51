#pragma once
// A small spark effect drawn on a canvas: while playing it sends out sparkCount sparks from
// the rectangle's centre every burstInterval seconds (once when 0), each flying outwards at
// speed pixels a second, shrinking and fading over its lifetime. The sparks go through the
// graphic's mesh, one quad each, in the graphic's colour, so a canvas group fades them too.
// The calls screens make: Reinit (back to nothing, not playing), Play, Stop (no new sparks;
// the live ones finish) and SendEvent: "OnPlay" plays, "OnStop" stops, any other event is
// only counted. Directions and speeds come from a fixed sequence, so every run looks the same.
#include "engine/ui/Graphic.h"

#include <string>
#include <vector>

namespace Engine {

class VisualEffect : public Graphic {
  HALFDAY_COMPONENT(VisualEffect, "Engine.VisualEffect")

 public:
  static void DescribeFields(FieldList<VisualEffect>& f);
  // Sparks never catch the pointer meant for what lies under them (scene data may say otherwise).
  VisualEffect() { SetRaycastTarget(false); }

  int sparkCount = 24;
  float burstInterval = 0.5f;
  float lifetime = 1;
  float speed = 200;
  float sparkSize = 8;
  bool playOnAwake = false;

  void Reinit();
  void Play();
  void Stop();
  void SendEvent(const std::string& eventName);

  bool IsPlaying() const { return _playing; }
  std::size_t AliveSparks() const { return _sparks.size(); }
  // Events received since the last Reinit, in order.
  const std::vector<std::string>& ReceivedEvents() const { return _events; }

 protected:
  void Wake() override;
  void Update() override;
  void OnPopulateMesh(VertexBuilder& builder) override;

 private:
  struct Spark {
    Vector2 direction;
    float speed;
    float age;
  };
  void Burst();

  std::vector<Spark> _sparks;
  std::vector<std::string> _events;
  bool _playing = false;
  float _sinceBurst = 0;
  std::uint32_t _sequence = 0;
};

}  // namespace Engine
