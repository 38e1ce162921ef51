#include "authoring/editor/RenderTextureResource.h"

#include "engine/content/BuiltinResources.h"
#include "engine/kernel/JsonRead.h"
#include "engine/kernel/Log.h"

namespace Halfday::Editor {

namespace {
constexpr RenderTextureSize kFallback{320, 180};
constexpr int kMaxSide = 8192;
}  // namespace

RenderTextureSize LoadVideoRenderTextureSize() {
  if (!Engine::Content::BuiltinResources::HasCurrent()) {
    Engine::Log::Error("No built-in resources: '{}' falls back to {}x{}", VideoRenderTextureName, kFallback.Width,
                       kFallback.Height);
    return kFallback;
  }
  auto asset = Engine::Content::BuiltinResources::Current().Load<Engine::Content::DataAsset>(VideoRenderTextureName);
  if (!asset) return kFallback;
  try {
    Engine::Json::Cursor root(asset->Data(), VideoRenderTextureName);
    auto texture = root.Member("renderTexture");
    return {texture.Member("width").AsInt<int>(1, kMaxSide), texture.Member("height").AsInt<int>(1, kMaxSide)};
  } catch (const Engine::Json::ReadError& e) {
    Engine::Log::Error("Resource refused: {}", e.what());
    return kFallback;
  }
}

}  // namespace Halfday::Editor
