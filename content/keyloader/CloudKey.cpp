/*
 * A strict Base64 decoder behind the CloudKey accessors. White space is removed first, so the
 * length and padding checks count only symbols; each group of four symbols then yields one to
 * three bytes, and the result must be ASCII.
 */
#include "content/keyloader/CloudKey.h"

#include <array>

namespace Halfday {

namespace {
// Maps a symbol to its 6-bit value, 0 to 63, or -1 when it is outside the alphabet. '=' also gives
// -1, so the caller handles padding before calling.
int SextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string CloudKey::Decrypt(std::string_view base64) {
  // White space between groups is allowed, as the usual decoders allow it.
  std::string text;
  for (char c : base64)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') text += c;
  if (text.size() % 4 != 0) throw CloudKeyFormatError("cloud key: not Base64 (its length is not a multiple of 4)");
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 4) {
    std::array<int, 4> s{};
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + static_cast<std::size_t>(k)];
      if (c == '=') {
        // Padding only at the very end, and at most two.
        if (i + 4 != text.size() || k < 2) throw CloudKeyFormatError("cloud key: not Base64 (misplaced padding)");
        ++padding;
        s[static_cast<std::size_t>(k)] = 0;
        continue;
      }
      // A symbol after '=' within the group, as in "TQ=a", is refused.
      if (padding > 0) throw CloudKeyFormatError("cloud key: not Base64 (misplaced padding)");
      s[static_cast<std::size_t>(k)] = SextetOf(c);
      if (s[static_cast<std::size_t>(k)] < 0)
        throw CloudKeyFormatError("cloud key: not Base64 (a character outside the alphabet)");
    }
    // Four 6-bit values make 24 bits: "TWFu" is 19, 22, 5, 46, or 0x4D616E, giving "Man". Each '='
    // drops one byte from the end, so "TQ==" gives only "M".
    const unsigned bits = static_cast<unsigned>(s[0] << 18 | s[1] << 12 | s[2] << 6 | s[3]);
    out += static_cast<char>(bits >> 16 & 0xff);
    if (padding < 2) out += static_cast<char>(bits >> 8 & 0xff);
    if (padding < 1) out += static_cast<char>(bits & 0xff);
  }
  // Read as unsigned char because a signed char would hold bytes above 0x7f as negative values and
  // pass the test.
  for (unsigned char c : out)
    if (c > 0x7f) throw CloudKeyFormatError("cloud key: the decoded text is not ASCII");
  return out;
}

}  // namespace Halfday
