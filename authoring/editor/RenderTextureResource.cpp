/*
 * Asks the engine's content loader for the video texture's size and passes it on unchanged, or
 * logs the loader's reason and answers with a fixed size.
 */
#include "authoring/editor/RenderTextureResource.h"

#include "engine/kernel/Log.h"

namespace Halfday::Editor {

namespace {
constexpr RenderTextureSize kFallback{320, 180};
}  // namespace

RenderTextureSize LoadVideoRenderTextureSize() {
  std::string error;
  if (auto size = Engine::Content::LoadRenderTextureSize(VideoRenderTextureName, &error)) return *size;
  Engine::Log::Error("'{}' falls back to {}x{}: {}", VideoRenderTextureName, kFallback.Width, kFallback.Height, error);
  return kFallback;
}

}  // namespace Halfday::Editor
