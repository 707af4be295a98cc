/*
 * Turns a format and a list of typed arguments into calls on two caller-supplied sinks. Run copies
 * literal text up to each '%' and hands the rest to Parse, which gathers flags, width and
 * precision, takes the arguments left to right, builds the digits or text and passes the piece to
 * Emit for padding. The output goes out piece by piece, so whatever precedes a bad directive has
 * already reached the sink when EVtPrintf is thrown. The entry points at the end differ only in
 * their sinks: the caller's own, a bounded buffer or a growing string.
 */
#include "foundation/vtprintf.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/exceptions.h"
#include "foundation/formatsettings.h"
#include "foundation/gui_bridge.h"
#include "foundation/object.h"
#include "foundation/strtable.h"
#include "foundation/vtfloat.h"

namespace velor::foundation {
namespace {

constexpr char kNil[] = "(nil)";
constexpr std::int32_t kMaxWidth = 0x7FFFFFFF;

// Thrown by the emitters when a sink answered false; ends the call quietly.
struct SinkStopped {};

// Directive state, reset before each directive.
struct Directive {
  bool left = false;    // left-justify
  bool zero = false;    // zero-pad
  bool prefix = false;  // hexadecimal prefix 0x / 0X
  bool repeat = false;  // %C: the piece's first character, width times
  bool alternate = false;
  char sign = 0;           // 0, '+', ' ' or '-'
  std::int32_t width = 0;  // 0: none
  // Stays -1 when none was given, which differs from 0: "%.0s" prints no text, "%s" prints all of
  // it.
  std::int32_t precision = -1;
  // Set by Integer alone, so a precision on a text or float conversion never adds leading zeros in
  // Emit.
  std::int32_t minDigits = 0;
  char conversion = 0;
};

class Formatter {
 public:
  Formatter(void* object, const char* format, const VtArg* args, std::size_t count, VtTextSink text,
            VtRepeatSink repeat)
      : object_(object),
        format_(format),
        args_(args),
        count_(count),
        text_(text),
        repeat_(repeat) {}

  void Run();

 private:
  // The sink's count has 32 bits, so a longer run is handed over in several pieces.
  void Text(const char* p, std::size_t n) {
    while (n > 0) {
      auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(n, 0x7FFFFFFF));
      if (!text_(object_, p, piece)) throw SinkStopped{};
      p += piece;
      n -= piece;
    }
  }
  void Repeat(char ch, std::int64_t n) {
    if (n > 0 && !repeat_(object_, ch, static_cast<std::uint32_t>(n))) throw SinkStopped{};
  }

  // Arguments are consumed strictly in order, so a '*' takes its value before the conversion that
  // follows it. The returned reference points into the caller's list.
  const VtArg& Take() {
    if (next_ >= count_) throw EVtPrintf(format_, 5048);
    return args_[next_++];
  }
  std::int32_t TakeInteger();
  char TakeChar();
  long double TakeExtended();
  std::string_view TakeString(std::string& scratch);

  // Parses the directive after a '%' at p; returns the position after it,
  // or nil at the end of the format.
  const char* Parse(const char* p);
  void Emit(const Directive& d, std::string_view piece);
  void Integer(Directive& d, std::uint64_t value, unsigned base, bool upper);

  void* object_;
  const char* format_;
  const VtArg* args_;
  std::size_t count_;
  std::size_t next_ = 0;
  VtTextSink text_;
  VtRepeatSink repeat_;
};

std::int32_t Formatter::TakeInteger() {
  const VtArg& a = Take();
  switch (a.kind()) {
    case VtArg::Kind::Integer:
      return a.integer();
    case VtArg::Kind::Boolean:
      return a.boolean() ? 1 : 0;
    case VtArg::Kind::Char:
      // Going through unsigned char keeps codes above 127 positive: the byte 0xFF gives 255, not
      // -1.
      return static_cast<unsigned char>(a.character());
    default:
      throw EVtPrintf(format_, 5050);
  }
}

char Formatter::TakeChar() {
  const VtArg& a = Take();
  if (a.kind() != VtArg::Kind::Char) throw EVtPrintf(format_, 5049);
  return a.character();
}

long double Formatter::TakeExtended() {
  const VtArg& a = Take();
  if (a.kind() != VtArg::Kind::Extended) throw EVtPrintf(format_, 5051);
  return a.extended();
}

// The result may point into scratch (booleans and characters) or into the argument's own storage,
// so the caller must keep scratch alive and unchanged until the piece has been emitted.
std::string_view Formatter::TakeString(std::string& scratch) {
  const VtArg& a = Take();
  switch (a.kind()) {
    case VtArg::Kind::Boolean:
      scratch = LoadStrStr(a.boolean() ? 5080 : 5081);
      return scratch;
    case VtArg::Kind::Char:
      scratch.assign(1, a.character());
      return scratch;
    case VtArg::Kind::ShortStr:
      return a.shortString().view();
    case VtArg::Kind::Text:
      return a.text() ? std::string_view(a.text()) : kNil;
    case VtArg::Kind::StrValue:
      return a.strValue();
    case VtArg::Kind::Object: {
      const TObject* obj = a.object();
      if (!obj) return kNil;
      const char* text = nullptr;
      std::uint32_t length = 0;
      if (!obj->GetObjectText(text, length))
        throw EVtPrintf(format_, 5054, std::string("'") + obj->ClassName() + "'");
      return text ? std::string_view(text, length) : kNil;
    }
    default:
      throw EVtPrintf(format_, 5053);
  }
}

// Emission of one piece: padding, sign, prefix, zeros, the piece, padding.
void Formatter::Emit(const Directive& d, std::string_view piece) {
  std::int64_t len = static_cast<std::int64_t>(piece.size());
  // The sum is made in 64 bits because minDigits may already be the largest 32-bit value before
  // sign and prefix are added.
  std::int64_t shown =
      std::max<std::int64_t>(d.minDigits, len) + (d.sign ? 1 : 0) + (d.prefix ? 2 : 0);
  std::int64_t pad = d.width > shown ? d.width - shown : 0;
  if (!d.left && !d.zero && !d.repeat) Repeat(' ', pad);
  if (d.sign) Text(&d.sign, 1);
  if (d.prefix) {
    const char prefix[2] = {'0', d.conversion};
    Text(prefix, 2);
  }
  // Zero padding comes after sign and prefix, space padding before them: "%05d" with -42 gives pad
  // 2 and "-0042", while "%5d" gives "  -42". Left-justifying overrides zero padding, so the
  // padding then follows as spaces.
  if (d.zero && !d.left && !d.repeat) Repeat('0', pad);
  if (len < d.minDigits) Repeat('0', d.minDigits - len);
  if (d.repeat) {
    if (!piece.empty()) Repeat(piece[0], d.width);
  } else if (!piece.empty()) {
    Text(piece.data(), piece.size());
  }
  if (d.left) Repeat(' ', pad);
}

// Takes the magnitude only; the caller has already put sign and prefix in the directive. The value
// has 64 bits so that %p can pass a whole pointer.
void Formatter::Integer(Directive& d, std::uint64_t value, unsigned base, bool upper) {
  static constexpr char kLower[] = "0123456789abcdef";
  static constexpr char kUpper[] = "0123456789ABCDEF";
  const char* set = upper ? kUpper : kLower;
  d.minDigits = d.precision < 0 ? 0 : d.precision;
  // An explicit precision fixes the digit count and turns off zero padding: "%06.3d" with 5 prints
  // "   005".
  if (d.precision >= 0) d.zero = false;
  // The digits are filled in from the end. The longest case, 64 bits in octal, needs 22 places.
  char digits[24];
  int n = 0;
  // Zero with precision 0 yields no digits at all; the width padding is still written.
  if (!(value == 0 && d.precision == 0)) {
    do {
      digits[sizeof digits - 1 - n++] = set[value % base];
      value /= base;
    } while (value);
  }
  std::string_view piece(digits + sizeof digits - n, n);
  // Declared outside the block below because piece refers to its storage until Emit returns. With
  // '#', 8 becomes "010"; a zero that already prints as "0" gets no second one.
  std::string octal;
  if (base == 8 && d.alternate && (piece.empty() || piece[0] != '0')) {
    octal = "0";
    octal += piece;
    piece = octal;
  }
  Emit(d, piece);
}

// Reads a decimal number at p, clamped to kMaxWidth.
std::int32_t ReadNumber(const char*& p) {
  // Clamping after every digit keeps the 64-bit product from overflowing however long the number
  // is: "99999999999" gives 2147483647. On return p stands on the first character that is not a
  // digit.
  std::int64_t n = 0;
  while (*p >= '0' && *p <= '9') {
    n = std::min<std::int64_t>(n * 10 + (*p - '0'), kMaxWidth);
    ++p;
  }
  return static_cast<std::int32_t>(n);
}

// The smallest 32-bit integer has no positive counterpart, so it is mapped to kMaxWidth instead of
// being negated.
std::int32_t Magnitude(std::int32_t v) {
  return v == INT32_MIN ? kMaxWidth : (v < 0 ? -v : v);
}

// Each continue below goes through the loop's ++p, so a case must leave p on the last character it
// used. Flags, width and precision may therefore come in any order before the conversion.
const char* Formatter::Parse(const char* p) {
  Directive d;
  for (;; ++p) {
    char c = *p;
    d.conversion = c;
    switch (c) {
      // A format that ends inside a directive, as in "100%", prints nothing for it. Run then
      // leaves its loop and still checks for surplus arguments.
      case 0:
        return nullptr;
      case ' ':
        // A '+' wins over a space in either order, since '+' overwrites the sign and the space
        // only fills an empty one.
        if (!d.sign) d.sign = ' ';
        continue;
      // Size letters are skipped because each argument carries its own kind: "%ld" reads the same
      // 32 bits as "%d".
      case 'L':
      case 'h':
      case 'l':
        continue;
      case '#':
        d.alternate = true;
        continue;
      case '*': {
        std::int32_t w = TakeInteger();
        if (w < 0) d.left = true;
        d.width = Magnitude(w);
        continue;
      }
      case '-':
        d.left = true;
        continue;
      case '+':
        d.sign = '+';
        continue;
      case '.': {
        if (p[1] == '*') {
          ++p;
          d.precision = TakeInteger();
        } else {
          // A '.' without digits reads as precision 0. Stepping back to q - 1 lets the loop's ++p
          // land on the character after the number.
          const char* q = p + 1;
          d.precision = ReadNumber(q);
          p = q - 1;
        }
        if (d.precision < 0) d.precision = -1;
        continue;
      }
      case '0':
        d.zero = true;
        continue;
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': {
        d.width = ReadNumber(p);
        --p;
        continue;
      }
      case 'c': {
        char ch = TakeChar();
        Emit(d, std::string_view(&ch, 1));
        return p + 1;
      }
      case 'C': {
        char ch = TakeChar();
        // With repeat set, Emit writes the character width times instead of padding, so "%5C" with
        // '=' prints "=====". These flags are cleared to keep the final left padding out of it.
        d.left = d.zero = d.prefix = false;
        d.repeat = true;
        if (d.width == 0) d.width = 1;
        Emit(d, std::string_view(&ch, 1));
        return p + 1;
      }
      case 'd':
      case 'i':
      case 'D': {
        std::int32_t v = TakeInteger();
        std::uint32_t mag = static_cast<std::uint32_t>(v);
        if (v < 0) {
          d.sign = '-';
          // Negating without sign also works for the smallest integer, whose magnitude 2147483648
          // does not fit the signed type.
          mag = 0u - mag;
        }
        Integer(d, mag, 10, false);
        return p + 1;
      }
      case 'u':
      case 'U':
        Integer(d, static_cast<std::uint32_t>(TakeInteger()), 10, false);
        return p + 1;
      case 'o':
      case 'O':
        Integer(d, static_cast<std::uint32_t>(TakeInteger()), 8, false);
        return p + 1;
      case 'x':
      case 'X': {
        auto v = static_cast<std::uint32_t>(TakeInteger());
        // Zero gets no prefix. Emit takes the letter from the conversion, so 255 prints as "0xff"
        // with "%#x" and "0XFF" with "%#X".
        if (d.alternate && v != 0) d.prefix = true;
        Integer(d, v, 16, c == 'X');
        return p + 1;
      }
      case 'p': {
        const VtArg& a = Take();
        std::uint64_t v;
        if (a.kind() == VtArg::Kind::Pointer)
          v = reinterpret_cast<std::uintptr_t>(a.pointer());
        else if (a.kind() == VtArg::Kind::Integer)
          v = static_cast<std::uint32_t>(a.integer());
        else
          throw EVtPrintf(format_, 5052);
        Integer(d, v, 16, false);
        return p + 1;
      }
      case 'r':
      case 'R':
      case 's':
      case 'S': {
        std::string scratch;
        std::string_view text;
        if (c == 'r' || c == 'R') {
          const char* entry = FindStr(TakeInteger());
          if (entry) {
            // The entry is cut to kStrLoadLimit - 1 bytes before precision and width apply.
            scratch.assign(entry, std::min<std::size_t>(std::strlen(entry), kStrLoadLimit - 1));
            text = scratch;
          } else {
            text = kNil;
          }
        } else {
          text = TakeString(scratch);
        }
        // Precision cuts first, then the width for the capital forms: "%5.3S" with "abcdef" keeps
        // "abc" and Emit pads it to "  abc". The "(nil)" text is cut the same way.
        if (d.precision >= 0) text = text.substr(0, static_cast<std::size_t>(d.precision));
        if ((c == 'R' || c == 'S') && d.width > 0)
          text = text.substr(0, static_cast<std::size_t>(d.width));
        Emit(d, text);
        return p + 1;
      }
      case 'e':
      case 'E':
      case 'g':
      case 'G':
      case 'f': {
        long double v = TakeExtended();
        // FloatText returns the magnitude only, so the minus must travel in the directive; this
        // also puts it ahead of zero padding, as in "-0003.50" for "%08.2f" with -3.5.
        if (v < 0) d.sign = '-';
        detail::FloatForm form = (c == 'f')               ? detail::FloatForm::Fixed
                                 : (c == 'e' || c == 'E') ? detail::FloatForm::Exponent
                                                          : detail::FloatForm::General;
        Emit(d, detail::FloatText(v, form, d.precision, DecimalSeparator()));
        return p + 1;
      }
      default:
        // Any other character is printed as it stands, without padding, which is how "%%" gives
        // "%".
        Text(p, 1);
        return p + 1;
    }
  }
}

void Formatter::Run() {
  const char* p = format_;
  try {
    while (p) {
      const char* percent = std::strchr(p, '%');
      if (!percent) {
        if (*p) Text(p, std::strlen(p));
        break;
      }
      if (percent > p) Text(p, static_cast<std::size_t>(percent - p));
      p = Parse(percent + 1);
    }
  } catch (const SinkStopped&) {
    return;
  }
  if (next_ < count_) {
    std::string message = LoadStrFmtStr(5055, {format_, static_cast<std::int32_t>(count_ - next_)});
    detail::ShowErrorBox("Error", message);
  }
}

struct BufferSink {
  char* buffer;
  std::size_t size;    // bytes, terminator included
  std::size_t length;  // characters written
};

bool BufferText(void* object, const char* text, std::uint32_t count) {
  auto* b = static_cast<BufferSink*>(object);
  // Cannot wrap below zero: vtsnprintf admits only sizes of at least 1, and length never exceeds
  // size - 1. With size 4, "abcdef" stores "abc" and answers false, while "abc" fits exactly and
  // answers true.
  std::size_t room = b->size - 1 - b->length;
  std::size_t n = std::min<std::size_t>(room, count);
  std::memcpy(b->buffer + b->length, text, n);
  b->length += n;
  b->buffer[b->length] = 0;
  return n == count;
}

bool BufferRepeat(void* object, char ch, std::uint32_t count) {
  auto* b = static_cast<BufferSink*>(object);
  std::size_t room = b->size - 1 - b->length;
  std::size_t n = std::min<std::size_t>(room, count);
  std::memset(b->buffer + b->length, ch, n);
  b->length += n;
  b->buffer[b->length] = 0;
  return n == count;
}

bool StringText(void* object, const char* text, std::uint32_t count) {
  static_cast<std::string*>(object)->append(text, count);
  return true;
}

bool StringRepeat(void* object, char ch, std::uint32_t count) {
  static_cast<std::string*>(object)->append(count, ch);
  return true;
}

}  // namespace

void vtprintf(void* object, const char* format, const VtArg* args, std::size_t count,
              VtTextSink text, VtRepeatSink repeat) {
  if (!format || !*format || !text || !repeat) return;
  Formatter(object, format, args, count, text, repeat).Run();
}

void vtprintf(void* object, const char* format, VtArgs args, VtTextSink text, VtRepeatSink repeat) {
  vtprintf(object, format, args.begin(), args.size(), text, repeat);
}

int vtsnprintf(char* buffer, int size, const char* format, VtArgs args) {
  if (!buffer || !format || size <= 0) return 0;
  BufferSink sink{buffer, static_cast<std::size_t>(size), 0};
  // Needed before the call because an empty format, or an error in the first directive, reaches no
  // sink that would write the terminator.
  buffer[0] = 0;
  vtprintf(&sink, format, args, BufferText, BufferRepeat);
  return static_cast<int>(sink.length);
}

// These sinks never stop the output. If a directive throws, the text gathered so far is lost with
// the local string.
std::string VtFormat(const char* format, VtArgs args) {
  std::string out;
  vtprintf(&out, format, args, StringText, StringRepeat);
  return out;
}

}  // namespace velor::foundation
