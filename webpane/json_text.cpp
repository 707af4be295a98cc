/*
 * Walks text one UTF-8 sequence at a time, so that both results are valid UTF-8 whatever comes in.
 * ForEachSequence passes on each whole sequence, or U+FFFD for a byte that starts none; one caller
 * joins the pieces, the other also quotes and escapes them.
 */
#include "json_text.h"

#include <cstdint>

namespace webpane {
namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence starting at text[i], or 0 when the byte
// there does not start one (overlong forms, surrogates and values above
// U+10FFFF are invalid).
size_t SequenceLength(std::string_view text, size_t i) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t b = byte(i);
  if (b < 0x80) return 1;
  size_t n;
  uint32_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    // After E0 a second byte below A0 would be overlong; after ED one above 9F would make a
    // surrogate.
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid, and the reads below stay inside it.
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

// Calls `out(piece, is_valid)` for each valid sequence or invalid byte.
template <typename Out>
void ForEachSequence(std::string_view text, Out out) {
  size_t i = 0;
  while (i < text.size()) {
    size_t n = SequenceLength(text, i);
    if (n == 0) {
      out(std::string_view(kReplacement, 3));
      // Skips a single byte, so valid text behind it survives: E2 82 41 gives two replacements,
      // then A.
      ++i;
    } else {
      out(text.substr(i, n));
      i += n;
    }
  }
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachSequence(text, [&](std::string_view piece) { out.append(piece); });
  return out;
}

std::string JsonStringLiteral(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  out.push_back('"');
  ForEachSequence(text, [&](std::string_view piece) {
    if (piece.size() == 1) {
      unsigned char c = static_cast<unsigned char>(piece[0]);
      switch (c) {
        case '"': out += "\\\""; return;
        case '\\': out += "\\\\"; return;
        case '/': out += "\\/"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default:
          if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
            return;
          }
          out.push_back(static_cast<char>(c));
          return;
      }
    }
    // U+2028 and U+2029 may stand raw in JSON, but JavaScript counts them as line terminators.
    if (piece == "\xE2\x80\xA8") {
      out += "\\u2028";
    } else if (piece == "\xE2\x80\xA9") {
      out += "\\u2029";
    } else {
      out.append(piece);
    }
  });
  out.push_back('"');
  return out;
}

}  // namespace webpane
