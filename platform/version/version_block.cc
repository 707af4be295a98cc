/*
 * Writes and reads version records as a tree of nodes in one flat run of bytes. BuildVersionBlock
 * nests calls of Node, whose callbacks append to one shared vector, so a child lies inside its
 * parent and the parent's sizes are filled in last. QueryValue goes the other way: Parse checks
 * one node and splits it into key, value and children, and the walk picks a child by key at each
 * level of the path. Both directions rely on the same 4-byte alignment.
 */
#include "version/version_block.h"

#include <cstring>

namespace velor::version {
namespace {

constexpr std::size_t kHeaderSize = 6;  // length, value_length, type

std::size_t Align4(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

// Low byte first. The index is not checked here, so the caller makes sure that at + 1 is inside
// the span.
std::uint16_t Get16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}

void Pad4(std::vector<std::uint8_t>& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

// UTF-8 to UTF-16LE units, with the terminating NUL.
std::vector<std::uint8_t> ToUtf16(std::string_view s) {
  std::vector<std::uint8_t> out;
  std::size_t i = 0;
  while (i < s.size()) {
    auto b0 = static_cast<unsigned char>(s[i]);
    char32_t ch = 0xFFFD;
    // The lead byte tells how many continuation bytes follow. A stray continuation byte gives -1;
    // it, like a lead byte whose sequence is cut off by the end of the text, becomes U+FFFD with
    // one byte consumed.
    int extra = b0 < 0x80 ? 0 : b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    ++i;
    if (extra >= 0 && i + extra <= s.size()) {
      ch = extra == 0 ? b0 : (b0 & (0x3F >> extra));
      for (int k = 0; k < extra; ++k) ch = (ch << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    if (ch >= 0x10000) {
      ch -= 0x10000;
      Put16(out, static_cast<std::uint16_t>(0xD800 + (ch >> 10)));
      Put16(out, static_cast<std::uint16_t>(0xDC00 + (ch & 0x3FF)));
    } else {
      Put16(out, static_cast<std::uint16_t>(ch));
    }
  }
  Put16(out, 0);
  return out;
}

// Appends one node; `fill` appends the value and the children. The node's
// length and value length are patched in afterwards.
template <typename Fill>
void Node(std::vector<std::uint8_t>& out, std::string_view key, bool text, Fill fill) {
  // Pads behind the previous sibling, so that padding counts in the parent's length and not in the
  // sibling's own.
  Pad4(out);
  const std::size_t start = out.size();
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, text ? 1 : 0);
  auto k = ToUtf16(key);
  out.insert(out.end(), k.begin(), k.end());
  Pad4(out);
  // fill returns the bytes of the value alone, without the children it appended; a pure container
  // returns 0. Text nodes count UTF-16 units, so "1.0" with its NUL is 8 bytes and is stored as 4.
  std::size_t value_length = fill(out);
  if (text) value_length /= 2;
  const std::size_t length = out.size() - start;
  // Patched by index, because the vector may have moved its storage while fill appended to it.
  out[start] = static_cast<std::uint8_t>(length);
  out[start + 1] = static_cast<std::uint8_t>(length >> 8);
  out[start + 2] = static_cast<std::uint8_t>(value_length);
  out[start + 3] = static_cast<std::uint8_t>(value_length >> 8);
}

char HexDigit(int v) { return "0123456789ABCDEF"[v & 15]; }

// Compares one byte of key with one UTF-16 unit, so the span must be exactly twice as long.
// Folding covers a to z and leaves accented letters as they are.
bool SameKey(std::span<const std::uint8_t> units, std::string_view key) {
  if (units.size() != key.size() * 2) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    std::uint16_t u = Get16(units, 2 * i);
    auto fold = [](unsigned c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    if (fold(u) != fold(static_cast<unsigned char>(key[i]))) return false;
  }
  return true;
}

// One node read from a span that holds exactly the node's bytes and what
// follows it among its siblings.
struct ParsedNode {
  std::span<const std::uint8_t> key;       // UTF-16 units, no NUL
  BlockValue value;
  std::span<const std::uint8_t> children;  // the child nodes' bytes
  std::size_t length = 0;                  // bytes of the node
};

// Reads the first node of b, which may go on with siblings. Once the node's length is known to fit
// in b, key and value are measured against that length, so neither can run into the next sibling.
std::optional<ParsedNode> Parse(std::span<const std::uint8_t> b) {
  if (b.size() < kHeaderSize) return std::nullopt;
  const std::size_t length = Get16(b, 0);
  const std::size_t value_length = Get16(b, 2);
  const std::uint16_t type = Get16(b, 4);
  if (length < kHeaderSize || length > b.size() || type > 1) return std::nullopt;
  auto node = b.first(length);
  std::size_t at = kHeaderSize;
  const std::size_t key_start = at;
  while (true) {
    if (at + 2 > node.size()) return std::nullopt;
    if (Get16(node, at) == 0) break;
    at += 2;
  }
  ParsedNode p;
  p.length = length;
  p.key = node.subspan(key_start, at - key_start);
  at = Align4(at + 2);
  const std::size_t value_bytes = type == 1 ? value_length * 2 : value_length;
  // The position is tested first because the subtraction is unsigned and would wrap if the padding
  // after the key ran past the node.
  if (at > node.size() || value_bytes > node.size() - at) return std::nullopt;
  auto value = node.subspan(at, value_bytes);
  p.value.text = type == 1;
  if (p.value.text) {
    // Text values end at their first NUL, if any.
    std::size_t n = 0;
    while (n + 2 <= value.size() && Get16(value, n) != 0) n += 2;
    value = value.first(n);
  }
  p.value.bytes = value;
  // The last value may end unpadded: if it ends at 42 with the node, this gives 44, past the end,
  // and the node has no children.
  at = Align4(at + value_bytes);
  p.children = at < node.size() ? node.subspan(at) : std::span<const std::uint8_t>{};
  return p;
}

}  // namespace

std::vector<std::uint8_t> BuildVersionBlock(const VersionRecord& r) {
  std::vector<std::uint8_t> out;
  auto ms = [](const std::uint16_t v[4]) { return (std::uint32_t{v[0]} << 16) | v[1]; };
  auto ls = [](const std::uint16_t v[4]) { return (std::uint32_t{v[2]} << 16) | v[3]; };
  Node(out, kRootKey, false, [&](std::vector<std::uint8_t>& o) {
    Put32(o, kFixedSignature);
    Put32(o, kFixedStructVersion);
    Put32(o, ms(r.file_version));
    Put32(o, ls(r.file_version));
    Put32(o, ms(r.product_version));
    Put32(o, ls(r.product_version));
    Put32(o, 0x3F);        // flags mask
    Put32(o, 0);           // flags
    Put32(o, 0x00040004);  // OS: the 32-bit Windows family
    Put32(o, 0);           // type: unknown
    Put32(o, 0);           // subtype
    Put32(o, 0);           // date MS
    Put32(o, 0);           // date LS
    Pad4(o);
    std::string table(8, '0');
    // HexDigit keeps the low four bits, so shifts of 12, 8, 4 and 0 turn 0x0C0A into the digits 0,
    // C, 0, A.
    for (int i = 0; i < 4; ++i) table[i] = HexDigit(r.language >> (12 - 4 * i));
    for (int i = 0; i < 4; ++i) table[4 + i] = HexDigit(r.code_page >> (12 - 4 * i));
    Node(o, "StringFileInfo", true, [&](std::vector<std::uint8_t>& sfi) {
      Node(sfi, table, true, [&](std::vector<std::uint8_t>& st) {
        for (const auto& entry : r.strings) {
          Node(st, entry.first, true, [&](std::vector<std::uint8_t>& s) {
            auto v = ToUtf16(entry.second);
            s.insert(s.end(), v.begin(), v.end());
            return v.size();
          });
        }
        return std::size_t{0};
      });
      return std::size_t{0};
    });
    // Without a translation the string table still gets its language key, but a lookup of
    // Translation finds nothing.
    if (r.has_translation) {
      Node(o, "VarFileInfo", true, [&](std::vector<std::uint8_t>& vfi) {
        // Language goes first so that it is the low half when the four bytes are read as one
        // little-endian u32.
        Node(vfi, "Translation", false, [&](std::vector<std::uint8_t>& t) {
          Put16(t, r.language);
          Put16(t, r.code_page);
          return std::size_t{4};
        });
        return std::size_t{0};
      });
    }
    return kFixedInfoSize;
  });
  return out;
}

std::optional<BlockValue> QueryValue(std::span<const std::uint8_t> block,
                                     std::string_view path) {
  auto root = Parse(block);
  if (!root || !SameKey(root->key, kRootKey)) return std::nullopt;
  ParsedNode node = *root;
  std::size_t at = 0;
  while (at < path.size() && path[at] == '\\') ++at;
  while (at < path.size()) {
    std::size_t end = path.find('\\', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view key = path.substr(at, end - at);
    auto rest = node.children;
    std::optional<ParsedNode> found;
    // Each child is at least a header long, so the walk ends.
    while (rest.size() >= kHeaderSize) {
      auto child = Parse(rest);
      // A malformed sibling ahead of the wanted one ends the whole lookup, since its length can't
      // be used to step over it.
      if (!child) return std::nullopt;
      if (SameKey(child->key, key)) {
        found = child;
        break;
      }
      // A child's length leaves out the padding behind it: after a child of 42 bytes the next
      // sibling starts at 44.
      const std::size_t next = Align4(child->length);
      if (next >= rest.size()) break;
      rest = rest.subspan(next);
    }
    if (!found) return std::nullopt;
    node = *found;
    at = end;
    while (at < path.size() && path[at] == '\\') ++at;
  }
  return node.value;
}

std::string Utf16ToUtf8(std::span<const std::uint8_t> units) {
  std::string out;
  const std::size_t n = units.size() / 2;
  for (std::size_t i = 0; i < n; ++i) {
    char32_t ch = Get16(units, 2 * i);
    if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < n) {
      char32_t lo = Get16(units, 2 * (i + 1));
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The extra step of i skips
        // the low surrogate just used.
        ch = 0x10000 + ((ch - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      } else {
        // i stays put, so the unit after a lone high surrogate is converted on its own.
        ch = 0xFFFD;
      }
    } else if (ch >= 0xD800 && ch <= 0xDFFF) {
      ch = 0xFFFD;
    }
    if (ch < 0x80) {
      out += static_cast<char>(ch);
    } else if (ch < 0x800) {
      out += static_cast<char>(0xC0 | (ch >> 6));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      out += static_cast<char>(0xE0 | (ch >> 12));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (ch >> 18));
      out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (ch & 0x3F));
    }
  }
  return out;
}

}  // namespace velor::version
