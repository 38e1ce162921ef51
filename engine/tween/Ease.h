#pragma once
// Easing curves: progress t in [0, 1] to eased progress (0 at 0, 1 at 1; Back and Elastic
// overshoot in between).
#include <optional>
#include <string_view>

namespace Engine {

// The curves the game uses; OutQuad is the default (see Tweens::SetDefaultEase).
enum class Ease { Linear, InOutSine, OutQuad, OutExpo, InBack, OutBack, OutElastic };

float ApplyEase(Ease ease, float t);

std::string_view EaseName(Ease ease);
// For eases named in scene data; nothing for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

}  // namespace Engine
