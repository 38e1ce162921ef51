/*
 * Finds a named data resource and reads a width and height from its JSON, handing back a reason
 * when the resource is missing or refused.
 */
#include "engine/content/RenderTextureResource.h"

#include "engine/content/BuiltinResources.h"
#include "engine/kernel/JsonRead.h"

namespace Engine::Content {

namespace {
constexpr int kMaxSide = 8192;
}  // namespace

std::optional<RenderTextureSize> LoadRenderTextureSize(const std::string& name, std::string* error) {
  auto fail = [&](std::string reason) -> std::optional<RenderTextureSize> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  if (!BuiltinResources::HasCurrent()) return fail("no built-in resources");
  auto asset = BuiltinResources::Current().Load<DataAsset>(name);
  if (!asset) return fail("no data resource '" + name + "'");
  try {
    Json::Cursor root(asset->Data(), name);
    auto texture = root.Member("renderTexture");
    // Each side must lie between 1 and kMaxSide, so a width of 0 or 8193 is refused with a
    // ReadError that the handler below turns into the reason.
    return RenderTextureSize{texture.Member("width").AsInt<int>(1, kMaxSide),
                             texture.Member("height").AsInt<int>(1, kMaxSide)};
  } catch (const Json::ReadError& e) {
    return fail(e.what());
  }
}

}  // namespace Engine::Content
