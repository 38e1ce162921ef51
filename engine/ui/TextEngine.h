#pragma once
// Shaped, wrapped and rasterised text, cached by everything that changes its pixels. A text
// keeps its block alive; blocks nobody holds are dropped after some frames unused.
#include "engine/render/Renderer.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/TextMeasureCache.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace Engine {

struct TextRequest {
  std::string text;
  std::string language;
  int pixelSize = 16;
  int wrapWidth = 0;  // pixels; 0: no wrapping
  float alignX = 0;   // 0 left, 0.5 centre, 1 right
  float lineSpacing = 1;
  std::string Key() const;
};

struct TextBlock {
  std::vector<TextLine> lines;
  int width = 0;   // pixels
  int height = 0;  // pixels
  TextureId texture = 0;
  bool rasterised = false;
  std::uint64_t lastUsedFrame = 0;
};

class TextEngine {
 public:
  TextEngine(Renderer* renderer, FontLibrary& fonts);
  ~TextEngine();
  TextEngine(const TextEngine&) = delete;
  TextEngine& operator=(const TextEngine&) = delete;

  // Laid out (measured and wrapped) once per distinct request.
  std::shared_ptr<TextBlock> Layout(const TextRequest& request);
  // The block's texture, rasterised on first use.
  TextureId Texture(const TextRequest& request, TextBlock& block);
  // Drops blocks unused for a while that no text holds.
  void EndFrame(std::uint64_t frame);

  std::size_t CachedBlocks() const { return _blocks.size(); }
  int LayoutsComputed() const { return _layouts; }
  // Pieces shaped for layouts so far; a piece measured before comes from the cache.
  int PiecesMeasured() const { return _measures.Measured(); }
  FontLibrary& Fonts() { return _fonts; }

 private:
  Renderer* _renderer;
  FontLibrary& _fonts;
  TextMeasureCache _measures;
  std::unordered_map<std::string, std::shared_ptr<TextBlock>> _blocks;
  std::uint64_t _frame = 0;
  int _layouts = 0;
};

}  // namespace Engine
