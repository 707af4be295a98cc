// The duty-expression parser: ReadACode (main record) and ReadACodeCAN
// (Canary record).
//
// Stored syntax of a main record (FILE-D), after the 11-byte code key and the
// 3-byte reference:
//   ["r" text "|"] f1 "|" f2 "|" f3 "|" f4 "|" f5 "|" ["@" x y "|"]
//   ["RCE" text "|"] f6 "|" f7 "|" f8 "$" line { "$" line }
//   "#C" d items "#E" d items "#M" d items "#L" d items "#T" d items
//   "#1" d items "#2" d items
// where items are "!" countries "=" d, "%" prefix countries "=" d or
// "&" code "=" d, and d is a line character (line index + '0').
// A duty line is: origin letter, two digit characters, one flag character,
// ["<" six digits ">"], ["(" notes ")"], base [" " final],
// ["/" kind "/" base [" " final] ["/" kind "/" base [" " final]]].
// A Canary record (CFILE-D), after its 11-byte code key:
//   ["r" text "|"] nine fields each ended by "|", then "$" line, then items
//   "#" L "&" c "=" or "#" L "%" text "=", after which "#" starts the next
//   item, the end ends the record and any other character the next line.
//
// The text always ends with a NUL and nothing past the first NUL (from the
// body on) is read: every step checks for the end before it moves on.
// Errors travel by return value; the state of one parse lives in Parser.
#include <cstring>

#include "agr_internal.h"

namespace vask {
namespace {

// Error numbers of the parser.
enum : int {
  kOk = 0,
  kErrEnd = 1,           // the text ends where more is required
  kErrOrigin = 2,        // an origin letter outside "CEMLT12"
  kErrLines = 3,         // a 101st line
  kErrNotes = 4,         // an 11th note
  kErrNoteClose = 5,     // a note list not closed by ")"
  kErrSummands = 6,      // a fifth summand
  kErrAfterSummand = 7,  // unexpected character after a levy code or continuing amount
  kErrLength = 10,       // a text longer than its field
  kErrBoundSlash = 11,   // a bound kind not followed by "/"
  kErrHash = 12,         // "#" missing after the lines / a Canary line
  kErrLetter = 14,       // wrong section letter / Canary item group
  kErrBoundZero = 15,    // a bound kind "0"
  kErrItem = 17,         // an item of unknown kind, or the end inside sections 1..6
  kErrCountries = 18,    // a country list of odd length
  kErrOrder = 19,        // an order number not "<" six digits ">"
  kErrFranchise = 20,    // an "@" field not of three characters
  kErrReference = 21,    // a line character naming no parsed line, or a full list
  kErrPool = 126,        // no pool memory
};

constexpr char kOrigins[] = "CEMLT12";
constexpr std::size_t kFieldMax = 30;
constexpr std::size_t kRTextMax = 256;
constexpr std::size_t kItemMax = 64;
constexpr std::size_t kNumberMax = 10;
constexpr std::size_t kQualifierMax = 4;
constexpr std::uint32_t kMaxNoteDigits = 9;

#define TRY(expr)               \
  do {                          \
    int rc_ = (expr);           \
    if (rc_ != kOk) return rc_; \
  } while (0)

bool IsDigit(unsigned char c) {
  return c >= '0' && c <= '9';
}
bool EndsSum(unsigned char c) {
  return c == '#' || c == '$' || c == '/';
}

constexpr int OriginIndex(unsigned char c) {
  switch (c) {
    case 'C': return 0;
    case 'E': return 1;
    case 'M': return 2;
    case 'L': return 3;
    case 'T': return 4;
    case '1': return 5;
    case '2': return 6;
    default: return -1;
  }
}
constexpr bool OriginIndexMatchesLetters() {
  for (int i = 0; i < 7; ++i)
    if (OriginIndex(static_cast<unsigned char>(kOrigins[i])) != i) return false;
  return OriginIndex(0) == -1;
}
static_assert(OriginIndexMatchesLetters());

// SummandValue(s) == 0 without computing the value: every digit SummandValue
// reads is a "0".
bool NumberIsZero(const ASummand& s) {
  bool point = false;
  for (std::size_t i = 0; i < sizeof s.number && s.number[i]; ++i) {
    const char c = s.number[i];
    if ((c == ',' || c == '.') && !point)
      point = true;
    else if (c == '0')
      continue;
    else
      return !IsDigit(static_cast<unsigned char>(c));
  }
  return true;
}

bool SumIsEmptyOrZero(const ASum& s) {
  return s.count == 0 || SumIsZero(s);
}

void RemoveSummand(ASum& s, int i) {
  for (int k = i; k + 1 < s.count; ++k) s.summand[k] = s.summand[k + 1];
  --s.count;
  std::memset(&s.summand[s.count], 0, sizeof(ASummand));
}

bool IsMinimum(unsigned char kind) {
  return kind == 1 || kind == 3;
}

struct Parser {
  const unsigned char* s;  // the record; s[pos] == 0 is the end
  std::size_t pos;
  ACode* ac;
  bool zero_base;
  char r_text[kRTextMax + 1];  // kept for the leading "r" field; nothing reads it

  // A parser at the start of `text`. The "r" text buffer is left as it is:
  // each parse writes it before it keeps anything there.
  static Parser Of(const char* text, ACode* ac, bool zero_base) {
    Parser p;
    p.s = reinterpret_cast<const unsigned char*>(text);
    p.pos = 0;
    p.ac = ac;
    p.zero_base = zero_base;
    return p;
  }

  unsigned char cur() const { return s[pos]; }
  bool at_end() const { return s[pos] == 0; }
  void next() { ++pos; }  // only called when !at_end()

  // Text up to `delim` into dest (capacity max + 1; dest may be null), then
  // past the delimiter. The end before the delimiter gives 1, a longer text
  // 10; with `must_follow`, the end right after the delimiter gives 1.
  int Field(unsigned char delim, std::size_t max, char* dest, bool must_follow) {
    std::size_t start = pos, n = 0;
    while (!at_end() && cur() != delim) {
      if (++n > max) return kErrLength;
      next();
    }
    if (at_end()) return kErrEnd;
    if (dest) {
      std::memcpy(dest, s + start, n);
      dest[n] = 0;
    }
    next();
    if (must_follow && at_end()) return kErrEnd;
    return kOk;
  }

  int RField() {
    // pos is at the "r".
    next();
    if (at_end()) return kErrEnd;
    return Field('|', kRTextMax, r_text, true);
  }

  // --- sums ---

  int Number(char* dest) {
    if (at_end()) return kErrEnd;
    std::size_t n = 0;
    auto take = [&]() -> int {
      if (n == kNumberMax) return kErrLength;
      dest[n++] = static_cast<char>(cur());
      next();
      return kOk;
    };
    while (IsDigit(cur())) TRY(take());
    if (cur() == ',') {
      TRY(take());
      while (IsDigit(cur())) TRY(take());
    }
    dest[n] = 0;
    return kOk;
  }

  int Qualifier(ASummand& sm) {
    if (cur() != '(') return kOk;
    std::size_t n = 0;
    while (!at_end()) {
      if (n == kQualifierMax) return kErrLength;
      unsigned char c = cur();
      sm.qualifier[n++] = static_cast<char>(c);
      next();
      if (c == ')') break;
    }
    sm.qualifier[n] = 0;
    return kOk;
  }

  void AtFlag(ASummand& sm) {
    if (cur() == '@') {
      sm.at_flag = 1;
      next();
    }
  }

  // How a summand left the sum: kDone ends it, otherwise the next summand's state.
  static constexpr int kDone = -1;

  // After a levy code or a continuing amount: what may follow.
  int Tail(int plus_state, int* state) {
    if (at_end()) {
      *state = kDone;
    } else if (cur() == ' ') {
      next();
      *state = kDone;
    } else if (EndsSum(cur())) {
      *state = kDone;
    } else if (cur() == '+') {
      next();
      *state = plus_state;
    } else {
      return kErrAfterSummand;
    }
    return kOk;
  }

  int Sum(ASum& sum) {
    int state = 0;
    sum.count = 0;
    for (;;) {
      if (at_end()) return kErrEnd;  // an empty sum, or nothing after "+"
      if (sum.count == 4) return kErrSummands;
      ASummand& sm = sum.summand[sum.count++];
      unsigned char c = cur();
      if (state == 0 || (state == 1 && !IsDigit(c))) {
        if (IsDigit(c)) {
          // Percentage form; a unit character turns it into an amount.
          sm.kind = 0;
          TRY(Number(sm.number));
          TRY(Qualifier(sm));
          AtFlag(sm);
          if (at_end()) return kOk;
          c = cur();
          if (c == ' ') {
            next();
            return kOk;
          }
          if (EndsSum(c)) return kOk;
          if (c == '+') {
            next();
            state = 0;
            continue;
          }
          sm.kind = 2;
          sm.unit = c;
          next();
          AtFlag(sm);
          if (at_end()) return kOk;
          c = cur();
          if (c == ' ') {
            next();
            return kOk;
          }
          if (EndsSum(c)) return kOk;
          if (c == '+') next();
          state = 2;
          continue;
        }
        // Levy code.
        sm.kind = 1;
        sm.unit = c;
        next();
        TRY(Qualifier(sm));
        AtFlag(sm);
        TRY(Tail(1, &state));
      } else {
        // Continuing amount form: number (maybe empty), unit, qualifier, "@".
        sm.kind = 2;
        if (IsDigit(c)) {
          TRY(Number(sm.number));
        }
        if (at_end()) return kErrEnd;
        sm.unit = cur();
        next();
        TRY(Qualifier(sm));
        AtFlag(sm);
        TRY(Tail(2, &state));
      }
      if (state == kDone) return kOk;
    }
  }

  // Base and final stages of a fresh sum block.
  int BaseAndFinal(ASum* block) {
    if (at_end()) return kErrEnd;
    if (cur() == ' ') {
      SetSumZero(block[0]);
      next();
    } else {
      TRY(Sum(block[0]));
    }
    if (at_end()) return kErrEnd;
    unsigned char c = cur();
    if (c == '/' || c == ' ' || c == '#' || c == '$') {
      SetSumZero(block[kFinalStage]);
      if (c == ' ') next();
    } else {
      TRY(Sum(block[kFinalStage]));
    }
    return kOk;
  }

  int NewSumBlock(VaskCell32& cell, ASum** block) {
    std::uint32_t ref = AgrAllocSumBlock(ac);
    if (ref == 0) return kErrPool;
    cell.set(ref);
    *block = VaskSumBlock(ac, ref);
    return kOk;
  }

  // --- duty lines ---

  int Line(ADuty& d) {
    for (int k = 0; k < 3; ++k)
      if (s[pos + k] == 0) return kErrEnd;  // stops at the first NUL
    int origin = OriginIndex(cur());
    if (origin < 0) return kErrOrigin;
    d.origin = static_cast<unsigned char>(origin);
    d.digit1 = static_cast<unsigned char>(s[pos + 1] - '0');
    d.digit2 = static_cast<unsigned char>(s[pos + 2] - '0');
    d.final_stage = kFinalStage;
    pos += 3;
    if (at_end()) return kErrEnd;
    d.y_flag = cur() == 'Y';
    next();
    if (at_end()) return kErrEnd;

    if (cur() == '<') {
      next();
      if (at_end()) return kErrEnd;
      for (int k = 0; k < 6; ++k) {
        if (!IsDigit(cur())) return kErrOrder;
        d.order[k] = static_cast<char>(cur());
        next();
      }
      if (cur() != '>') return kErrOrder;
      next();
      if (at_end()) return kErrEnd;
    }

    if (cur() == '(') {
      next();
      int count = 0;
      if (cur() == ')') {
        next();
      } else {
        for (;;) {
          if (count == kMaxNotes) return kErrNotes;
          while (!at_end() && !IsDigit(cur())) next();
          if (at_end()) return kErrEnd;
          std::int32_t value = 0;
          std::uint32_t digits = 0;
          while (IsDigit(cur())) {
            if (++digits > kMaxNoteDigits) return kErrLength;
            value = value * 10 + (cur() - '0');
            next();
          }
          d.notes[count++].set_signed(value);
          d.note_count.set_signed(count);
          if (at_end()) return kErrEnd;
          if (cur() == ' ') {
            next();
            continue;
          }
          if (cur() != ')') return kErrNoteClose;
          next();
          break;
        }
      }
      if (at_end()) return kErrEnd;
    }

    ASum* block;
    TRY(NewSumBlock(d.duty, &block));
    TRY(BaseAndFinal(block));
    for (int b = 0; b < 2 && cur() == '/'; ++b) {
      next();
      if (at_end()) return kErrEnd;
      if (cur() == '0') return kErrBoundZero;
      d.bound_kind[b] = static_cast<unsigned char>(cur() - '0');
      next();
      if (cur() != '/') return kErrBoundSlash;
      next();
      TRY(NewSumBlock(d.bound[b], &block));
      TRY(BaseAndFinal(block));
    }
    if (at_end()) return kErrEnd;
    return kOk;
  }

  // --- main record ---

  void CodeText() {
    char* out = ac->code;
    std::size_t n = 0;
    for (int k = 0; k < 11; ++k)
      if (s[k] != ' ') out[n++] = static_cast<char>(s[k]);
    out[n] = 0;
    // Dots after these digit counts, by length.
    static const int kDots4[] = {2}, kDots6[] = {4}, kDots8[] = {4, 6}, kDots10[] = {4, 6, 8};
    const int* dots = nullptr;
    int ndots = 0;
    if (n == 4) dots = kDots4, ndots = 1;
    if (n == 6) dots = kDots6, ndots = 1;
    if (n == 8) dots = kDots8, ndots = 2;
    if (n == 10) dots = kDots10, ndots = 3;
    if (!dots) return;
    char tmp[16];
    std::size_t m = 0, d = 0;
    for (std::size_t k = 0; k < n; ++k) {
      if (d < static_cast<std::size_t>(ndots) && static_cast<int>(k) == dots[d]) {
        tmp[m++] = '.';
        ++d;
      }
      tmp[m++] = out[k];
    }
    std::memcpy(out, tmp, m);
    out[m] = 0;
  }

  // Stores an item text as a pool copy with its country codes joined by ",",
  // keeping `prefix` characters in front.
  int CountryText(std::size_t start, std::size_t length, std::size_t prefix, VaskCell32& cell) {
    if (length < prefix || (length - prefix) % 2 != 0) return kErrCountries;
    char buf[kItemMax * 2];
    std::size_t n = 0;
    for (std::size_t k = 0; k < length; ++k) {
      if (k > prefix && (k - prefix) % 2 == 0) buf[n++] = ',';
      buf[n++] = static_cast<char>(s[start + k]);
    }
    std::uint32_t ref = AgrStrDup(buf, n, ac);
    if (ref == 0) return kErrPool;
    cell.set(ref);
    return kOk;
  }

  // The item text from pos up to "=", then past it: start and length.
  int ItemText(std::size_t max, std::size_t* start, std::size_t* length) {
    *start = pos;
    std::size_t n = 0;
    while (!at_end() && cur() != '=') {
      if (++n > max) return kErrLength;
      next();
    }
    if (at_end()) return kErrEnd;
    next();
    *length = n;
    return kOk;
  }

  // A line character naming a parsed line: its reference.
  int ItemLine(std::uint32_t* ref) {
    if (at_end()) return kErrEnd;
    unsigned v = static_cast<unsigned char>(cur() - '0');
    next();
    if (v >= ac->line_count) return kErrReference;
    *ref = VaskLineRef(static_cast<int>(v));
    return kOk;
  }

  int Sections() {
    for (int g = 0; g < 7; ++g) {
      if (cur() != '#') return kErrHash;
      next();
      if (at_end()) return kErrEnd;
      if (cur() != static_cast<unsigned char>(kOrigins[g])) return kErrLetter;
      next();
      if (at_end()) return kErrEnd;
      AOrigin& o = ac->origin[g];
      unsigned v = static_cast<unsigned char>(cur() - '0');
      next();
      o.main_count = 1;
      if (v <= 99) {
        if (v >= ac->line_count) return kErrReference;
        o.main[0].set(VaskLineRef(static_cast<int>(v)));
      }
      if (at_end()) {
        if (g < 6) return kErrEnd;
        break;
      }
      while (!at_end() && cur() != '#') {
        unsigned char kind = cur();
        next();
        std::size_t start, length;
        std::uint32_t ref;
        if (kind == '!') {
          TRY(ItemText(kItemMax, &start, &length));
          TRY(ItemLine(&ref));
          if (o.main_count >= kMainSlots) return kErrReference;
          TRY(CountryText(start, length, 0, o.country[o.main_count]));
          o.main[o.main_count++].set(ref);
        } else if (kind == '%') {
          TRY(ItemText(kItemMax, &start, &length));
          TRY(ItemLine(&ref));
          if (o.pct_count >= kListSlots) return kErrReference;
          TRY(CountryText(start, length, 2, o.pct_text[o.pct_count]));
          o.pct[o.pct_count++].set(ref);
        } else if (kind == '&') {
          TRY(ItemText(1, &start, &length));
          TRY(ItemLine(&ref));
          if (o.amp_count >= kListSlots) return kErrReference;
          o.amp_code[o.amp_count][0] = length ? static_cast<char>(s[start]) : 0;
          o.amp[o.amp_count++].set(ref);
        } else {
          return kErrItem;
        }
      }
      if (at_end() && g < 6) return kErrItem;
    }
    if (ac->origin[5].main[0].get() == 0) ac->origin[5].main[0] = ac->origin[4].main[0];
    return kOk;
  }

  int Lines(bool zero_base_rules) {
    for (;;) {
      if (ac->line_count >= kMaxLines) return kErrLines;
      ADuty& d = ac->line[ac->line_count++];
      TRY(Line(d));
      if (zero_base_rules) ZeroBase(d);
      Normalise(d);
      if (cur() != '$') return kOk;
      next();
    }
  }

  int Main() {
    for (int k = 0; k < 11; ++k)
      if (s[k] == 0) return kErrEnd;
    CodeText();
    pos = 14;
    if (at_end()) return kErrEnd;
    if (cur() == 'r') {
      TRY(RField());
    } else {
      r_text[0] = 0;
    }
    char* const fields[] = {ac->field1, ac->field2, ac->field3, ac->field4, ac->field5};
    for (char* f : fields) TRY(Field('|', kFieldMax, f, true));
    if (cur() == '@') {
      char flags[kFieldMax + 1];
      TRY(Field('|', kFieldMax, flags, true));
      if (std::strlen(flags) != 3) return kErrFranchise;
      ac->franchise1 = flags[1] == 'S';
      ac->franchise2 = flags[2] == 'S';
    }
    if (s[pos] == 'R' && s[pos + 1] == 'C' && s[pos + 2] == 'E') {
      pos += 3;
      TRY(Field('|', kFieldMax, ac->rce, true));
    }
    TRY(Field('|', kFieldMax, ac->field6, true));
    TRY(Field('|', kFieldMax, ac->field7, true));
    TRY(Field('$', kFieldMax, ac->field8, true));
    TRY(Lines(zero_base));
    return Sections();
  }

  // --- Canary record ---

  int Canary() {
    for (int k = 0; k < 11; ++k)
      if (s[k] == 0) return kErrEnd;
    pos = 11;
    if (at_end()) return kErrEnd;
    if (cur() == 'r') {
      TRY(RField());
    } else {
      r_text[0] = 0;
    }
    char* const fields[] = {ac->field8, ac->can_field3, ac->can_field4, ac->can_field5,
                            ac->apic,   ac->field7,     ac->aiem_c,     ac->aiem_e};
    for (char* f : fields) TRY(Field('|', kFieldMax, f, true));
    // The ninth field may close the record without "|".
    {
      std::size_t start = pos, n = 0;
      while (!at_end() && cur() != '|') {
        if (++n > kFieldMax) return kErrLength;
        next();
      }
      std::memcpy(ac->aiem_rest, s + start, n);
      ac->aiem_rest[n] = 0;
      if (at_end()) return kOk;
      next();
      if (cur() != '$') return kOk;
      next();
    }
    for (;;) {
      if (ac->line_count >= kMaxLines) return kErrLines;
      int index = ac->line_count++;
      ADuty& d = ac->line[index];
      TRY(Line(d));
      Normalise(d);
      if (cur() != '#') return kErrHash;
      for (;;) {
        // pos is at "#".
        next();
        if (at_end()) return kErrEnd;
        int g = OriginIndex(cur());
        if (g < 0) return kErrOrigin;
        if (g != d.origin) return kErrLetter;
        next();
        if (at_end()) return kErrEnd;
        AOrigin& o = ac->origin[g];
        unsigned char kind = cur();
        next();
        std::size_t start, length;
        if (kind == '&') {
          TRY(ItemText(1, &start, &length));
          if (o.amp_count >= kListSlots) return kErrReference;
          o.amp_code[o.amp_count][0] = length ? static_cast<char>(s[start]) : 0;
          o.amp[o.amp_count++].set(VaskLineRef(index));
        } else if (kind == '%') {
          TRY(ItemText(kItemMax, &start, &length));
          if (o.pct_count >= kListSlots) return kErrReference;
          TRY(CountryText(start, length, 2, o.pct_text[o.pct_count]));
          o.pct[o.pct_count++].set(VaskLineRef(index));
        } else {
          return kErrItem;
        }
        if (at_end()) return kOk;
        if (cur() == '#') continue;
        next();  // the "$" before the next line
        break;
      }
    }
  }

  // --- zero base and normalisation ---

  void ZeroBase(ADuty& d) {
    SetSumZero(VaskSumBlock(ac, d.duty.get())[0]);
    ASum* b1 = VaskSumBlock(ac, d.bound[0].get());
    if (b1) {
      std::memset(&b1[0], 0, sizeof(ASum));
      if (SumIsEmptyOrZero(b1[kFinalStage])) {
        d.bound[0] = d.bound[1];
        d.bound_kind[0] = d.bound_kind[1];
        d.bound[1].set(0);
        d.bound_kind[1] = 0;
        b1 = VaskSumBlock(ac, d.bound[0].get());
        if (b1) {
          std::memset(&b1[0], 0, sizeof(ASum));
          if (SumIsEmptyOrZero(b1[kFinalStage])) {
            d.bound[0].set(0);
            d.bound_kind[0] = 0;
          }
        }
      }
      return;
    }
    ASum* b2 = VaskSumBlock(ac, d.bound[1].get());
    if (b2) {
      std::memset(&b2[0], 0, sizeof(ASum));
      if (SumIsEmptyOrZero(b2[kFinalStage])) d.bound_kind[1] = 0;
    }
  }

  void Normalise(ADuty& d) {
    ASum* duty = VaskSumBlock(ac, d.duty.get());
    ASum* bound[2] = {VaskSumBlock(ac, d.bound[0].get()), VaskSumBlock(ac, d.bound[1].get())};
    ASum& df = duty[kFinalStage];
    // 1. A final duty of "0" leaves nothing to bound.
    if (SumIsZero(df))
      for (ASum* b : bound)
        if (b) std::memset(&b[kFinalStage], 0, sizeof(ASum));
    // 2. Zero summands of the duty; a lone zero percentage stays.
    for (int i = 0; i < df.count;) {
      const ASummand& sm = df.summand[i];
      if ((sm.kind == 2 || (sm.kind == 0 && df.count >= 2)) && NumberIsZero(sm))
        RemoveSummand(df, i);
      else
        ++i;
    }
    // 3. Zero amounts of the bounds.
    for (ASum* b : bound) {
      if (!b) continue;
      ASum& bf = b[kFinalStage];
      for (int i = 0; i < bf.count;) {
        if (bf.summand[i].kind == 2 && NumberIsZero(bf.summand[i]))
          RemoveSummand(bf, i);
        else
          ++i;
      }
    }
    // 4. Percentage bounds of a percentage duty that cannot bind.
    if (df.count == 1 && df.summand[0].kind == 0) {
      double b = SummandValue(df.summand[0]);
      for (int k = 0; k < 2; ++k) {
        if (!bound[k]) continue;
        ASum& bf = bound[k][kFinalStage];
        if (bf.count != 1 || bf.summand[0].kind != 0) continue;
        int c = CompareValues(SummandValue(bf.summand[0]), b);
        if (c == 0 || (IsMinimum(d.bound_kind[k]) ? c < 0 : c > 0))
          std::memset(&bf, 0, sizeof(ASum));
      }
    }
    // 5. Bounds that cannot change the duty.
    for (int k = 0; k < 2; ++k) {
      if (!bound[k] || bound[k][kFinalStage].count == 0) continue;
      ASum& bf = bound[k][kFinalStage];
      int c = IsMinimum(d.bound_kind[k]) ? CompareASum(&bf, &df) : CompareASum(&df, &bf);
      if (c == -1 || c == 0) std::memset(&bf, 0, sizeof(ASum));
    }
    // 6. Duty stages: a lone levy code gets a "0" in front; empty becomes "0".
    // Stages 1..7 are copies of stage 8 after step 9, so stage 8 alone is
    // worked on.
    {
      ASum& sum = df;
      if (sum.count == 1 && sum.summand[0].kind == 1) {
        sum.summand[1] = sum.summand[0];
        std::memset(&sum.summand[0], 0, sizeof(ASummand));
        sum.summand[0].number[0] = '0';
        sum.count = 2;
      } else if (sum.count == 0) {
        SetSumZero(sum);
      }
    }
    for (int k = 0; k < 2; ++k) {
      if (!bound[k]) continue;
      ASum& bf = bound[k][kFinalStage];
      // 7. An empty bound has no kind.
      if (bf.count == 0) d.bound_kind[k] = 0;
      // 8. A bound of "0" is empty.
      if (d.bound_kind[k] != 0 && SumIsZero(bf)) std::memset(&bf, 0, sizeof(ASum));
    }
    // 9. Intermediate stages copy the final one.
    for (int st = 1; st < kFinalStage; ++st) duty[st] = df;
    for (int k = 0; k < 2; ++k)
      if (bound[k] && d.bound_kind[k] != 0)
        for (int st = 1; st < kFinalStage; ++st) bound[k][st] = bound[k][kFinalStage];
  }
};

}  // namespace
}  // namespace vask

using vask::Parser;

extern "C" {

int ReadACode(const char* text, ACode* ac, unsigned char zero_base, int /*unused*/) {
  vask::ClearForParse(ac);
  return Parser::Of(text, ac, zero_base != 0).Main();
}

int ReadACodeCAN(const char* text, ACode* ac) {
  return Parser::Of(text, ac, false).Canary();
}

}  // extern "C"
