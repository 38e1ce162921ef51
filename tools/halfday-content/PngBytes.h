#pragma once
// PNG bytes of an RGBA picture, for pictures the build makes itself. The image data goes in
// stored (uncompressed) deflate blocks, so the bytes depend on the pixels alone.
#include <cstdint>
#include <string>
#include <vector>

namespace Tools::Content {

// rgba: width * height * 4 bytes, rows top to bottom.
std::string PngBytes(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace Tools::Content
