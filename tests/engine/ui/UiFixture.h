/*
 * Builds small object trees for UI tests: MakeCanvas gives a root, MakeRect hangs a placed child
 * under it, and MakeImage puts a coloured Image on such a child. Tests then tick the runtime to
 * have the tree drawn.
 */
#pragma once
// A runtime with a null renderer and a UI system, and helpers to build small screens.
#include "engine/kernel/Runtime.h"
#include "engine/render/NullRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

#include <gtest/gtest.h>

namespace UiTest {

class UiFixture : public ::testing::Test {
 protected:
  // The order of these members matters: ui takes the other two, so it is built after them and
  // destroyed before them.
  Engine::Runtime runtime;
  Engine::NullRenderer renderer{800, 600};
  Engine::UISystem ui{runtime, &renderer};

  Engine::Ref<Engine::GameObject> MakeCanvas(const std::string& name, int order = 0, bool raycaster = true) {
    auto object = Engine::GameObject::Create(name);
    Engine::RectTransform::Ensure(*object);
    object->AddComponent<Engine::Canvas>()->SetSortingOrder(order);
    if (raycaster) object->AddComponent<Engine::GraphicRaycaster>();
    return object;
  }
  // A child with anchors at the parent's bottom left, placed by its bottom-left corner.
  Engine::Ref<Engine::GameObject> MakeRect(const std::string& name, const Engine::Ref<Engine::GameObject>& parent,
                                           Engine::Rect r) {
    auto object = Engine::GameObject::Create(name, parent);
    auto rect = Engine::RectTransform::Ensure(*object);
    // With both anchors on one point the size delta is the whole size, so {100, 400, 200, 40}
    // spans x 100 to 300 and y 400 to 440.
    rect->SetAnchors({0, 0}, {0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({r.width, r.height});
    rect->SetAnchoredPosition({r.x, r.y});
    return object;
  }
  Engine::Ref<Engine::Image> MakeImage(const std::string& name, const Engine::Ref<Engine::GameObject>& parent,
                                       Engine::Rect r, Engine::Color color = {1, 1, 1, 1}) {
    auto image = MakeRect(name, parent, r)->AddComponent<Engine::Image>();
    image->SetColor(color);
    return image;
  }
};

}  // namespace UiTest
