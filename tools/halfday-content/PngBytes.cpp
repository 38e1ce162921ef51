/*
 * Assembles the signature and three chunks: IHDR with the size and format, IDAT with the pixels,
 * and IEND. PngBytes puts a filter byte before each row, StoredZlib wraps the result, and Chunk
 * adds the length and checksum.
 */
#include "tools/halfday-content/PngBytes.h"

#include <algorithm>
#include <array>

namespace Tools::Content {

namespace {

std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
  // Built on the first call and kept for later ones.
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < bytes.size(); ++i) c = table[(c ^ std::uint8_t(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Big32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

void Chunk(std::string& out, const char* type, const std::string& data) {
  Big32(out, std::uint32_t(data.size()));
  // The checksum covers the type and the data but not the length, so its start is taken after the
  // length is written.
  const std::size_t start = out.size();
  out += type;
  out += data;
  Big32(out, Crc32(out, start));
}

// A zlib stream of stored blocks (at most 65535 bytes each) with its Adler-32.
std::string StoredZlib(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  // A do loop, so that empty input still gets its one final block. 70000 bytes make two blocks, of
  // 65535 and 4465 bytes, and the second carries the final flag.
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    out += char(at + n == raw.size() ? 1 : 0);
    out += char(n & 0xFF);
    out += char(n >> 8);
    // The length's complement follows the length, both low byte first, unlike the big-endian
    // numbers elsewhere in the file.
    out += char(~n & 0xFF);
    out += char((~n >> 8) & 0xFF);
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Big32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string PngBytes(int width, int height, const std::vector<std::uint8_t>& rgba) {
  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  Big32(header, std::uint32_t(width));
  Big32(header, std::uint32_t(height));
  // The explicit length is needed because the zero bytes would end a plain C string.
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  Chunk(out, "IHDR", header);
  std::string raw;
  raw.reserve(std::size_t(height) * (std::size_t(width) * 4 + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    raw.append(reinterpret_cast<const char*>(rgba.data()) + std::size_t(y) * width * 4, std::size_t(width) * 4);
  }
  Chunk(out, "IDAT", StoredZlib(raw));
  Chunk(out, "IEND", "");
  return out;
}

}  // namespace Tools::Content
