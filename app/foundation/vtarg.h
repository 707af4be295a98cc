// The typed argument list of vtprintf and of every "Fmt" operation: a braced
// list of values, each of which keeps its kind ({42, "texto", 3.5L, obj}).
// Kinds: integer (signed 32-bit), boolean, character, extended float, short
// string, text (nil allowed), pointer, string value, object. 64-bit integers
// and size_t have no kind: narrow them explicitly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velor::foundation {

class TObject;

// A length-prefixed text of at most 255 bytes.
struct ShortString {
  unsigned char length = 0;
  char chars[255] = {};

  ShortString() = default;
  // Keeps the first 255 bytes of `s`.
  explicit ShortString(std::string_view s) {
    length = static_cast<unsigned char>(s.size() > 255 ? 255 : s.size());
    for (unsigned i = 0; i < length; ++i) chars[i] = s[i];
  }
  std::string_view view() const { return {chars, length}; }
};

class VtArg {
 public:
  enum class Kind { Integer, Boolean, Char, Extended, ShortStr, Text, Pointer, StrValue, Object };

  VtArg(std::int32_t v) : kind_(Kind::Integer) { u_.i = v; }
  // Read as the same 32 bits (%u shows them unsigned).
  VtArg(std::uint32_t v) : kind_(Kind::Integer) { u_.i = static_cast<std::int32_t>(v); }
  VtArg(bool v) : kind_(Kind::Boolean) { u_.b = v; }
  VtArg(char v) : kind_(Kind::Char) { u_.c = v; }
  VtArg(long double v) : kind_(Kind::Extended) { u_.e = v; }
  VtArg(double v) : kind_(Kind::Extended) { u_.e = v; }
  VtArg(float v) : kind_(Kind::Extended) { u_.e = v; }
  // requires: the short string outlives the call it is passed to.
  VtArg(const ShortString& v) : kind_(Kind::ShortStr) { u_.ss = &v; }
  VtArg(const char* v) : kind_(Kind::Text) { u_.text = v; }
  VtArg(char* v) : kind_(Kind::Text) { u_.text = v; }
  VtArg(std::nullptr_t) : kind_(Kind::Text) { u_.text = nullptr; }
  VtArg(const void* v) : kind_(Kind::Pointer) { u_.p = v; }
  // requires: the string outlives the call it is passed to.
  VtArg(const std::string& v) : kind_(Kind::StrValue) { u_.str = {v.data(), v.size()}; }
  VtArg(std::string_view v) : kind_(Kind::StrValue) { u_.str = {v.data(), v.size()}; }
  VtArg(const TObject* v) : kind_(Kind::Object) { u_.obj = v; }
  VtArg(const TObject& v) : kind_(Kind::Object) { u_.obj = &v; }

  // No silent narrowing of 64-bit values into another kind.
  VtArg(long) = delete;
  VtArg(unsigned long) = delete;
  VtArg(long long) = delete;
  VtArg(unsigned long long) = delete;

  Kind kind() const { return kind_; }
  std::int32_t integer() const { return u_.i; }
  bool boolean() const { return u_.b; }
  char character() const { return u_.c; }
  long double extended() const { return u_.e; }
  const ShortString& shortString() const { return *u_.ss; }
  const char* text() const { return u_.text; }
  const void* pointer() const { return u_.p; }
  std::string_view strValue() const { return {u_.str.data, u_.str.size}; }
  const TObject* object() const { return u_.obj; }

 private:
  Kind kind_;
  union {
    std::int32_t i;
    bool b;
    char c;
    long double e;
    const ShortString* ss;
    const char* text;
    const void* p;
    struct {
      const char* data;
      std::size_t size;
    } str;
    const TObject* obj;
  } u_;
};

using VtArgs = std::initializer_list<VtArg>;

}  // namespace velor::foundation
