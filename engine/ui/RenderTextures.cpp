/*
 * Keeps a per-runtime list that maps a renderer and a name to a texture id. Acquire reuses,
 * creates or replaces the texture, while Find only looks it up.
 */
#include "engine/ui/RenderTextures.h"

#include "engine/kernel/Log.h"
#include "engine/kernel/PerRuntime.h"

#include <vector>

namespace Engine::RenderTextures {

namespace {

struct Entry {
  // Compared by address as part of the key, so two renderers can each hold a texture of the same
  // name.
  const Renderer* Owner = nullptr;
  std::string Name;
  TextureId Id = 0;
};

// The renderer owns the textures and the list only names them: nothing is freed at the
// runtime's teardown, whichever of the two goes first.
struct State {
  std::vector<Entry> Entries;
};

PerRuntime<State>& States() {
  static PerRuntime<State> states;
  return states;
}

Entry* Lookup(const Renderer& renderer, const std::string& name) {
  if (!Runtime::HasCurrent()) return nullptr;
  for (auto& entry : States().Get(Runtime::Current()).Entries)
    if (entry.Owner == &renderer && entry.Name == name) return &entry;
  return nullptr;
}

}  // namespace

TextureId Acquire(Renderer& renderer, const std::string& name, int width, int height) {
  if (!Runtime::HasCurrent()) {
    Log::Error("Render texture '{}': no runtime to keep it", name);
    return 0;
  }
  Entry* entry = Lookup(renderer, name);
  if (entry && renderer.TextureSize(entry->Id) == Vector2{float(width), float(height)}) return entry->Id;
  if (!entry) {
    auto& entries = States().Get(Runtime::Current()).Entries;
    entries.push_back({&renderer, name, 0});
    // Taken after the push, which may move the entries.
    entry = &entries.back();
  }
  // Reached with an id only when the size differs. The old id dies here, so users must ask for the
  // texture again rather than keep it.
  if (entry->Id) renderer.DestroyTexture(entry->Id);
  PixelImage black(width, height);
  // Sets the fourth byte of each pixel, its alpha, to make the black opaque.
  for (std::size_t i = 3; i < black.pixels.size(); i += 4) black.pixels[i] = 255;
  entry->Id = renderer.CreateTexture(black);
  return entry->Id;
}

TextureId Find(const Renderer& renderer, const std::string& name) {
  const Entry* entry = Lookup(renderer, name);
  return entry ? entry->Id : 0;
}

}  // namespace Engine::RenderTextures
