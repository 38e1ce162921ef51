/*
 * Paints a grid picture, builds a scene around one camera that shows it as sky, and turns that
 * camera by frame number, so each run sees the same views. BuildLookAround takes a TextureId and
 * not pixels, so the picture has to become a texture between the two calls. OpenSoftware supplies
 * the window and renderer on the caller's Runtime.
 */
#pragma once
// The survey's look-around scene for the camera and stereo benches: the sky over a 3840×1920
// equirectangular picture, three markers on one world canvas, an overlay with a leave button.
#include "engine/backends/sdl/SdlBackend.h"
#include "engine/kernel/Runtime.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace LookAround {

using namespace Engine;

// White lines over a colour ramp make every direction look different: red grows with x and green
// with y, so x = 1000 gives 1000 * 255 / 3840 = 66.
inline PixelImage Equirectangular() {
  PixelImage image(3840, 1920);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* p = image.At(x, y);
      const bool line = x % 160 < 4 || y % 160 < 4;
      p[0] = line ? 255 : static_cast<std::uint8_t>(x * 255 / image.width);
      p[1] = line ? 255 : static_cast<std::uint8_t>(y * 255 / image.height);
      p[2] = line ? 255 : 96;
      p[3] = 255;
    }
  return image;
}

inline Ref<Camera> BuildLookAround(TextureId frame) {
  auto eye = GameObject::Create("CameraVR");
  auto camera = eye->AddComponent<Camera>();
  camera->SetClearMode(Camera::ClearMode::Sky);
  auto sky = std::make_shared<Material>("Sky");
  sky->SetTexture(frame, "Teyra_SurveyVR_S1");
  sky->SetColor("_Tint", {1, 1, 1, 1});
  camera->SetSkyMaterial(sky);

  auto world = GameObject::Create("World");
  // With a root of no size, anchors fall on its origin wherever they are set, so the markers'
  // positions count from that point.
  RectTransform::Ensure(*world)->SetSizeDelta({0, 0});
  auto canvas = world->AddComponent<Canvas>();
  canvas->SetRenderMode(Canvas::RenderMode::WorldSpace);
  canvas->SetWorldCamera(camera);
  world->AddComponent<GraphicRaycaster>();
  const Vector3 places[3] = {{0, 0, 5}, {4, 1, 3}, {-3, -1, 4}};
  for (const Vector3& at : places) {
    auto marker = GameObject::Create("Marker", world);
    auto rect = RectTransform::Ensure(*marker);
    rect->SetSizeDelta({100, 100});
    rect->SetAnchoredPosition({at.x, at.y});
    // The anchored position holds only x and y, so depth goes in through the transform. The scale
    // of 0.01 turns the 100-unit square into one world unit.
    marker->LocalTransform().LocalPosition.z = at.z;
    marker->LocalTransform().LocalScale = {0.01f, 0.01f, 0.01f};
    marker->AddComponent<Image>()->SetColor({1, 0.8f, 0.2f, 1});
  }

  auto overlay = GameObject::Create("Overlay");
  RectTransform::Ensure(*overlay);
  overlay->AddComponent<Canvas>()->SetSortingOrder(10);
  auto button = GameObject::Create("Leave", overlay);
  auto rect = RectTransform::Ensure(*button);
  // Both anchors sit on one corner, so the size below is the button's full size and the negative x
  // offset moves it inward.
  rect->SetAnchors({1, 0}, {1, 0});
  rect->SetSizeDelta({240, 90});
  rect->SetAnchoredPosition({-160, 80});
  button->AddComponent<Image>()->SetColor({0.1f, 0.1f, 0.1f, 0.8f});
  return camera;
}

// The first angle sweeps from -60 up to just under 60 and the second runs through the full circle.
// Frame 100 gives about 10 and 130 degrees. The two periods differ, so the pair of angles keeps
// changing.
inline void Turn(Camera& camera, int frame) {
  camera.SetEulerAngles({std::fmod(frame * 0.7f, 120.0f) - 60, std::fmod(frame * 1.3f, 360.0f), 0});
}

// SDL's software renderer in an offscreen window; false, with the bench skipped, when none opens.
inline bool OpenSoftware(Runtime& runtime, std::unique_ptr<SdlBackend>& backend, int width, int height,
                         benchmark::State& state) {
  // The 0 keeps a driver already set in the environment. This has to come before Open, as SDL
  // reads the variable when its video starts.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  SdlWindowOptions options;
  options.Width = width;
  options.Height = height;
  options.SoftwareRenderer = true;
  backend = std::make_unique<SdlBackend>(runtime, options);
  std::string error;
  if (backend->Open(error)) return true;
  state.SkipWithError(error.c_str());
  return false;
}

}  // namespace LookAround
