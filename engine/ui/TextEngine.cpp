/*
 * Lays out and rasterises text once per cached request and shares the result through a map keyed
 * by the request. A caller gets a block from Layout and passes it with the same request to
 * Texture, since the lines are byte ranges into that text. EndFrame sets the frame number that
 * later uses are stamped with and drops old blocks.
 */
#include "engine/ui/TextEngine.h"

#include <fmt/format.h>

#include <cmath>

namespace Engine {

namespace {
constexpr std::uint64_t kUnusedFramesBeforeDrop = 300;
}

// The text goes last, so bars inside it cannot shift the other fields.
std::string TextRequest::Key() const {
  return fmt::format("{}|{}|{}|{}|{}|{}", language, pixelSize, wrapWidth, alignX, lineSpacing, text);
}

TextEngine::TextEngine(Renderer* renderer, FontLibrary& fonts)
    : _renderer(renderer),
      _fonts(fonts),
      _measures([&fonts](std::string_view text, std::string_view language, int pixelSize) {
        return fonts.Measure(text, language, pixelSize);
      }) {}

TextEngine::~TextEngine() {
  for (auto& [key, block] : _blocks) {
    if (_renderer && block->texture) _renderer->DestroyTexture(block->texture);
    // A text may still hold the block after the engine is gone, so it must not keep a destroyed
    // texture's id.
    block->texture = 0;
  }
}

std::shared_ptr<TextBlock> TextEngine::Layout(const TextRequest& request) {
  std::string key = request.Key();
  auto it = _blocks.find(key);
  if (it != _blocks.end()) {
    it->second->lastUsedFrame = _frame;
    return it->second;
  }
  ++_layouts;
  auto block = std::make_shared<TextBlock>();
  block->lines = WrapText(request.text, request.language, static_cast<float>(request.wrapWidth),
                          [&](std::string_view s) { return _measures.Width(s, request.language, request.pixelSize); });
  int lineHeight = _fonts.LineHeight(request.language, request.pixelSize);
  int step = static_cast<int>(std::lround(lineHeight * request.lineSpacing));
  float widest = 0;
  for (auto& line : block->lines) widest = std::max(widest, line.width);
  block->width = static_cast<int>(std::ceil(widest));
  // The last line takes its natural height, the others a full step: 3 lines of height 20 at
  // spacing 1.5 give 30 * 2 + 20 = 80.
  block->height = block->lines.empty() ? 0 : step * (static_cast<int>(block->lines.size()) - 1) + lineHeight;
  block->lastUsedFrame = _frame;
  _blocks.emplace(std::move(key), block);
  return block;
}

TextureId TextEngine::Texture(const TextRequest& request, TextBlock& block) {
  block.lastUsedFrame = _frame;
  if (block.rasterised || !_renderer) return block.texture;
  // Set before rendering, so a text whose image is empty is not rendered again on each draw.
  block.rasterised = true;
  PixelImage image = _fonts.Render(request.text, block.lines, request.language, request.pixelSize, request.alignX,
                                   request.lineSpacing);
  if (!image.Empty()) block.texture = _renderer->CreateTexture(image);
  return block.texture;
}

void TextEngine::EndFrame(std::uint64_t frame) {
  _frame = frame;
  for (auto it = _blocks.begin(); it != _blocks.end();) {
    // A use count of 1 means only the map holds it. A block last used at frame 100 survives frame
    // 400 and goes at 401.
    if (it->second.use_count() == 1 && frame - it->second->lastUsedFrame > kUnusedFramesBeforeDrop) {
      if (_renderer && it->second->texture) _renderer->DestroyTexture(it->second->texture);
      it = _blocks.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace Engine
