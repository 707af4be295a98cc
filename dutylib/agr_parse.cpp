/*
 * Parses the text of a duty expression into an ADuty whose sums live in the record's pools.
 * AgrParse splits the text at blanks and reads two halves, base then final, each a sum followed by
 * bounds; SumParser takes one token apart into summands, looking up unit and levy names in the
 * caller's lists. An error travels up as a number with the offending text in focus, and
 * AgrParseMessage makes both readable. Pool blocks taken before an error are not given back here.
 * AgrCopyLine and AgrNextLine place lines in the record and end the process when room runs out.
 */
#include "agr_parse.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "agr_internal.h"
#include "codepage/codepage.h"
#include "util/rsbuf.h"

namespace vask {
namespace {

using velor::codepage::Literal;
using velor::codepage::Oem;

// The message table needs one element type, so Widen copies each literal into this common size; a
// text that is too long fails to compile.
constexpr std::size_t kMessageMax = 48;
template <std::size_t N>
constexpr Literal<kMessageMax> Widen(const Literal<N>& text) {
  static_assert(N <= kMessageMax);
  Literal<kMessageMax> out{};
  for (std::size_t i = 0; i < text.length; ++i) out.bytes[i] = text.bytes[i];
  out.length = text.length;
  return out;
}

char Fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// The prefix is given by length and needs no NUL; reaching the end of text first is a mismatch, so
// nothing beyond its NUL is read.
bool PrefixNoCase(const char* prefix, std::size_t n, const char* text) {
  for (std::size_t i = 0; i < n; ++i)
    if (text[i] == 0 || Fold(prefix[i]) != Fold(text[i])) return false;
  return true;
}

// Error numbers of AgrParse (indexes of its message table).
enum : int {
  // The values must stay equal to the positions in the table of AgrParseErrorText; the gaps are
  // numbers that have a text there but no name here.
  kSyntax = 1,
  kLevyUndefined = 2,
  kLevyRepeated = 3,
  kUnitUndefined = 4,
  kUnitRepeated = 5,
  kOverflow = 7,
  kTooManyNotes = 8,
  kTooManySummands = 9,
  kLevyOnlyInBase = 10,
  kNotesInFinal = 12,
  kBadNote = 13,
  kExpectedDuty = 14,
  kExpectedBoundValue = 15,
  kSameBoundsBase = 18,
  kSameBoundsFinal = 19,
  kNotesInBounds = 20,
  kNullFinalWithBounds = 21,
  kPointNotComma = 22,
  kMissingBracket = 23,
  kExpectedNumber = 24,
  kTwoCommas = 25,
  kPool = 26,
};

// The pointer from peek stays valid while the expression is read, because items no longer changes
// once the text is split.
struct Tokens {
  std::vector<std::string> items;
  std::size_t next = 0;
  const std::string* peek() const { return next < items.size() ? &items[next] : nullptr; }
};

// Case matters: mp and MP are different kinds. AgrMinName maps the numbers back to these names.
int BoundKind(const std::string& t) {
  if (t == "mp") return 1;
  if (t == "MP") return 2;
  if (t == "me") return 3;
  if (t == "ME") return 4;
  return 0;
}

// The closing bracket is not required here, so that "(RC12" is still taken as a note and then
// reported as a missing bracket.
bool IsNoteToken(const std::string& t) {
  return t.size() >= 4 && t[0] == '(' && std::isalpha(static_cast<unsigned char>(t[1])) &&
         std::isalpha(static_cast<unsigned char>(t[2])) &&
         std::isdigit(static_cast<unsigned char>(t[3]));
}

// Reads one blank-free token as a sum. The focus pointer must not be null, since Fail writes
// through it unchecked.
struct SumParser {
  const char* units;
  const char* levies;
  std::string* focus;

  int Fail(int error, const std::string& at) {
    *focus = at;
    return error;
  }

  // digits [, digits]; a point gives 22, a second comma 25.
  int Number(const std::string& t, std::size_t& i, std::string& out) {
    // On success i stands just after the number, and the caller decides what may follow.
    std::size_t start = i;
    bool comma = false;
    while (i < t.size() &&
           (std::isdigit(static_cast<unsigned char>(t[i])) || t[i] == ',' || t[i] == '.')) {
      if (t[i] == '.') return Fail(kPointNotComma, t);
      if (t[i] == ',') {
        if (comma) return Fail(kTwoCommas, t);
        comma = true;
      }
      ++i;
    }
    if (i == start) return Fail(kExpectedNumber, t);
    out = t.substr(start, i - start);
    // The comma counts towards the 10 characters. This limit is what bounds the strcpy into a
    // summand's number.
    if (out.size() > 10) return Fail(kOverflow, t);
    return 0;
  }

  // Summands are joined by '+': a number with an optional [coefficient] and then '%' or a unit, or
  // a levy name alone; a bracketed qualifier and <*> may follow. A number with neither '%' nor
  // unit keeps kind 0, so "5" and "5%" give the same summand.
  int Sum(const std::string& t, ASum& sum) {
    sum = ASum{};
    std::size_t i = 0;
    for (;;) {
      // Tested before the next summand is looked at, so a '+' after the fourth one gives this
      // error even when nothing follows it.
      if (sum.count == 4) return Fail(kTooManySummands, t);
      ASummand& s = sum.summand[sum.count++];
      // Catches a trailing or doubled '+', as in "5%+".
      if (i >= t.size() || t[i] == '+') return Fail(kExpectedNumber, t);
      if (std::isdigit(static_cast<unsigned char>(t[i]))) {
        std::string number;
        if (int e = Number(t, i, number)) return e;
        // The coefficient is multiplied in at once and only the product is stored: 12[0,5] is kept
        // as "6".
        if (i < t.size() && t[i] == '[') {
          std::size_t close = t.find(']', i);
          if (close == std::string::npos) return Fail(kSyntax, t);
          std::string coef = t.substr(i + 1, close - i - 1);
          std::size_t k = 0;
          std::string cnum;
          if (int e = Number(coef, k, cnum)) return e;
          if (k != coef.size()) return Fail(kSyntax, t);
          // Scratch summands, used only so that SummandValue can read both texts with their
          // decimal commas.
          ASummand a{}, b{};
          std::strcpy(a.number, number.c_str());
          std::strcpy(b.number, cnum.c_str());
          number = AgrCoefficientText(SummandValue(a), SummandValue(b));
          // The product can be longer than either factor, so its length is checked again before
          // the copy.
          if (number.size() > 10) return Fail(kOverflow, t);
          i = close + 1;
        }
        std::strcpy(s.number, number.c_str());
        if (i < t.size() && t[i] == '%') {
          ++i;
        } else if (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) {
          std::size_t start = i;
          while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
          std::string name = t.substr(start, i - start);
          int code = AgrLookupName(name.c_str(), units);
          // 0 means the name was not found, and the code must fit the single byte of unit.
          if (code <= 0 || code > 255) return Fail(kUnitUndefined, name);
          // The current summand is already counted, so the loop stops one short of it. Codes are
          // compared rather than names, so two spellings that match the same row count as a
          // repeat.
          for (int k = 0; k + 1 < sum.count; ++k)
            if (sum.summand[k].kind == 2 && sum.summand[k].unit == code)
              return Fail(kUnitRepeated, name);
          s.kind = 2;
          s.unit = static_cast<unsigned char>(code);
        }
      } else if (std::isalpha(static_cast<unsigned char>(t[i]))) {
        std::size_t start = i;
        while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
        std::string name = t.substr(start, i - start);
        int code = AgrLookupName(name.c_str(), levies);
        if (code <= 0 || code > 255) return Fail(kLevyUndefined, name);
        for (int k = 0; k + 1 < sum.count; ++k)
          if (sum.summand[k].kind == 1 && sum.summand[k].unit == code)
            return Fail(kLevyRepeated, name);
        // A levy has no amount in the expression; its number stays empty.
        s.kind = 1;
        s.unit = static_cast<unsigned char>(code);
      } else {
        return Fail(kSyntax, t);
      }
      if (i < t.size() && t[i] == '(') {
        std::size_t close = t.find(')', i);
        if (close == std::string::npos) return Fail(kMissingBracket, t);
        // At most four bytes, brackets included, so no more than two characters inside; they are
        // copied without a NUL.
        if (close - i + 1 > 4) return Fail(kOverflow, t);
        std::memcpy(s.qualifier, t.data() + i, close - i + 1);
        i = close + 1;
      }
      // At the end of the token i equals t.size(), which compare accepts as an empty remainder.
      if (t.compare(i, 3, "<*>") == 0) {
        s.at_flag = 1;
        i += 3;
      }
      if (i == t.size()) return 0;
      if (t[i] != '+') return Fail(kSyntax, t);
      ++i;
    }
  }
};

}  // namespace

// Returns the number in column 0 of the first row whose column 1 is a prefix of name, ignoring
// case, or 0. A row KG therefore also matches "kgs", and a short name placed above a longer one
// that starts with it wins.
int AgrLookupName(const char* name, const char* list) {
  if (name == nullptr || list == nullptr) return 0;
  int rows = velor::util::ListCount(list, nullptr);
  for (int r = 0; r < rows; ++r) {
    const char* start;
    int length;
    // An empty prefix would match every name, so rows without one are skipped.
    if (velor::util::ListGet(list, r, 1, &start, &length) != 0 || length == 0) continue;
    if (!PrefixNoCase(start, static_cast<std::size_t>(length), name)) continue;
    velor::util::ListGet(list, r, 0, &start, &length);
    int value = 0;
    for (int k = 0; k < length && start[k] >= '0' && start[k] <= '9'; ++k)
      value = value * 10 + (start[k] - '0');
    return value;
  }
  return 0;
}

// The position is the index into the record's origin groups; T is 4, as kGroupT in accessors.cpp.
// Lengths must agree, so "S" matches neither S1 nor S2.
int AgrOriginIndex(const char* name) {
  static const char* const kNames[] = {"C", "E", "M", "L", "T", "S1", "S2"};
  if (name == nullptr) return -1;
  for (int i = 0; i < 7; ++i) {
    std::size_t n = std::strlen(kNames[i]);
    if (std::strlen(name) == n && PrefixNoCase(kNames[i], n, name)) return i;
  }
  return -1;
}

// Each kind is shifted by its own offset: RA 5 gives 205 and CA 1 gives 700. The kind is compared
// with case, and -1 marks an unknown kind or a number outside 1..2000.
int AgrNoteNumber(const char* kind, int n) {
  static const struct {
    const char* name;
    int offset;
  } kKinds[] = {{"RC", 0}, {"RA", 200}, {"NT", 500}, {"CA", 699}, {"AI", 700}, {"DC", 1000}};
  if (kind == nullptr || n < 1 || n > 2000) return -1;
  for (const auto& k : kKinds)
    if (std::strcmp(kind, k.name) == 0) return n + k.offset;
  return -1;
}

const char* AgrNoteKindName(int kind) {
  static const char* const kNames[] = {"NT", "RA", "RC", "CA", "AIEM", "DC"};
  return kind >= 3 && kind <= 8 ? kNames[kind - 3] : "???";
}

// Keeps at most one decimal, cut and not rounded from the two printed: 12.5 times 0.5 prints as
// 6.25 and gives "6,2". When the first decimal is 0 the whole fraction goes, so 6.05 gives "6".
std::string AgrCoefficientText(double number, double coefficient) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%8.2lf", number * coefficient);
  std::string s = buf;
  s.erase(0, s.find_first_not_of(' '));
  std::size_t point = s.find('.');
  if (point == std::string::npos) return s;
  if (point + 1 < s.size() && s[point + 1] != '0') {
    s[point] = ',';
    return s.substr(0, point + 2);
  }
  return s.substr(0, point);
}

// The error number is the index, so entries may not be reordered or removed. The table is static,
// which keeps the returned pointer valid.
const char* AgrParseErrorText(int error) {
  static constexpr Literal<kMessageMax> kTexts[] = {
      Widen(Oem("")),
      Widen(Oem("Error sintáctico")),
      Widen(Oem("Exacción indefinida")),
      Widen(Oem("Exacción repetida")),
      Widen(Oem("Unidad indefinida")),
      Widen(Oem("Unidad repetida")),
      Widen(Oem("Esperaba una unidad no un número")),
      Widen(Oem("Overflow en tamaño de string")),
      Widen(Oem("Demasiadas notas")),
      Widen(Oem("Demasiados sumandos")),
      Widen(Oem("Exaccion en base y no en final")),
      Widen(Oem("Datos extra en exacción o unidad en base")),
      Widen(Oem("Hay notas en el derecho final")),
      Widen(Oem("Valor incorrecto para nota")),
      Widen(Oem("Esperaba un derecho")),
      Widen(Oem("Esperaba el valor del mínimo")),
      Widen(Oem("Esperaba un mínimo")),
      Widen(Oem("Datos extra al final")),
      Widen(Oem("Mínimos del mismo tipo en la base")),
      Widen(Oem("Mínimos del mismo tipo en el final")),
      Widen(Oem("Hay notas en mínimos")),
      Widen(Oem("Derecho final nulo con mínimos")),
      Widen(Oem("El punto debe ser una coma")),
      Widen(Oem("Falta un ')' al final")),
      Widen(Oem("Esperaba un número")),
      Widen(Oem("Hay dos ',' en el número")),
      Widen(Oem("Aumenta AGRPOOL")),
      Widen(Oem("Esperaba un específico 'puro'")),
      Widen(Oem("Esperaba un ad valorem 'puro'")),
  };
  return error >= 0 && error < 29 ? kTexts[error].c_str() : "";
}

std::string AgrParseMessage(int error, const std::string& focus) {
  return std::string("calc error: ") + AgrParseErrorText(error) +
         "\ncalc focus: " + (focus.empty() ? "No disponible" : focus) + "\n";
}

// With KG among the units, "12% (RC5) mp 3KG 8% mp 2KG" gives base 12% with note 5 and a minimum
// of 3KG, then final 8% with a minimum of 2KG. A null text counts as empty and fails with
// kExpectedDuty.
int AgrParse(const char* text, ACode* ac, ADuty* line, const char* units, const char* levies,
             std::string* focus) {
  std::string unused_focus;
  if (focus == nullptr) focus = &unused_focus;
  focus->clear();
  Tokens tok;
  for (const char* p = text ? text : ""; *p;) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    if (p > start) tok.items.emplace_back(start, p);
  }
  SumParser sp{units, levies, focus};
  // Everything is gathered in d and copied to *line at the very end, so an error leaves the
  // caller's line unchanged.
  ADuty d{};
  std::uint32_t duty = AgrAllocSumBlock(ac);
  if (duty == 0) return kPool;
  d.duty.set(duty);
  d.final_stage = kFinalStage;
  int notes = 0;

  // One half of the expression: a sum then its bounds (and, in the base,
  // notes). `stage` is 0 for the base, 8 for the final.
  auto half = [&](int stage) -> int {
    const std::string* t = tok.peek();
    if (t == nullptr || BoundKind(*t) || IsNoteToken(*t)) {
      *focus = t ? *t : "";
      return kExpectedDuty;
    }
    ++tok.next;
    if (int e = sp.Sum(*t, VaskSumBlock(ac, duty)[stage])) return e;
    // One bit per bound kind, fresh for each half: a kind may appear once in the base and once
    // again in the final.
    int kinds_seen = 0;
    while ((t = tok.peek()) != nullptr) {
      if (IsNoteToken(*t)) {
        if (stage != 0) return sp.Fail(kNotesInFinal, *t);
        if (t->back() != ')') return sp.Fail(kMissingBracket, *t);
        // Skips the bracket and the two letters. In "(RC12)" the digits end at index 5, the
        // closing bracket, and n is 12; anything else before the bracket leaves k short and gives
        // a bad note. The cap on n prevents overflow.
        std::size_t k = 3;
        int n = 0;
        while (k < t->size() - 1 && std::isdigit(static_cast<unsigned char>((*t)[k])) && n < 100000)
          n = n * 10 + ((*t)[k++] - '0');
        int number = k == t->size() - 1 ? AgrNoteNumber(t->substr(1, 2).c_str(), n) : -1;
        if (number < 0) return sp.Fail(kBadNote, *t);
        if (notes == kMaxNotes) return sp.Fail(kTooManyNotes, *t);
        d.notes[notes++].set_signed(number);
        d.note_count.set_signed(notes);
        ++tok.next;
        if (kinds_seen) return sp.Fail(kNotesInBounds, *t);
        continue;
      }
      int kind = BoundKind(*t);
      // A token that is neither note nor bound ends the half: after the base it starts the final
      // duty, after the final it is left over as extra data.
      if (kind == 0) break;
      if (kinds_seen & (1 << kind)) return sp.Fail(stage ? kSameBoundsFinal : kSameBoundsBase, *t);
      kinds_seen |= 1 << kind;
      ++tok.next;
      const std::string* v = tok.peek();
      if (v == nullptr || BoundKind(*v) || IsNoteToken(*v))
        return sp.Fail(kExpectedBoundValue, v ? *v : *t);
      ++tok.next;
      // The bound's slot: the one of its kind, else the first free one.
      int slot = d.bound_kind[0] == kind ? 0 : d.bound_kind[1] == kind ? 1 : -1;
      // Base and final values of one kind share a slot and its block, at different stages. A line
      // has two slots, so a third kind across both halves is a syntax error.
      if (slot < 0) slot = d.bound_kind[0] == 0 ? 0 : d.bound_kind[1] == 0 ? 1 : -1;
      if (slot < 0) return sp.Fail(kSyntax, *t);
      if (d.bound[slot].get() == 0) {
        std::uint32_t ref = AgrAllocSumBlock(ac);
        if (ref == 0) return kPool;
        d.bound[slot].set(ref);
      }
      d.bound_kind[slot] = static_cast<unsigned char>(kind);
      if (int e = sp.Sum(*v, VaskSumBlock(ac, d.bound[slot].get())[stage])) return e;
      // Looked for here, before the loop meets the token, so that a note behind a bound gives this
      // error in the final half too and not kNotesInFinal.
      if (tok.peek() && IsNoteToken(*tok.peek())) return sp.Fail(kNotesInBounds, *tok.peek());
    }
    return 0;
  };

  if (int e = half(0)) return e;
  if (int e = half(kFinalStage)) return e;
  if (tok.peek()) return sp.Fail(17, *tok.peek());
  ASum* block = VaskSumBlock(ac, duty);
  const ASum& base = block[0];
  const ASum& final = block[kFinalStage];
  // Every levy of the base must occur in the final as well. The focus is then the levy's code as
  // one character, since its name is not kept.
  for (int i = 0; i < base.count; ++i) {
    if (base.summand[i].kind != 1) continue;
    bool found = false;
    for (int k = 0; k < final.count; ++k)
      found |= final.summand[k].kind == 1 && final.summand[k].unit == base.summand[i].unit;
    if (!found)
      return sp.Fail(kLevyOnlyInBase, std::string(1, static_cast<char>(base.summand[i].unit)));
  }
  if (SumIsZero(final) && (d.bound_kind[0] || d.bound_kind[1])) {
    *focus = "";
    return kNullFinalWithBounds;
  }
  // Only stages 0 and kFinalStage were parsed; those between take the final value, for the duty
  // and for its bounds. A bound given in the base alone has an empty final sum, and that is what
  // gets copied.
  for (int st = 1; st < kFinalStage; ++st) block[st] = final;
  for (int k = 0; k < 2; ++k)
    if (ASum* b = VaskSumBlock(ac, d.bound[k].get()))
      for (int st = 1; st < kFinalStage; ++st) b[st] = b[kFinalStage];
  *line = d;
  return 0;
}

// Gives the copy sum blocks of its own, so later changes to one line's sums do not reach the
// other. References are resolved in ac, so line must belong to that record, and to must be a valid
// index.
void AgrCopyLine(ACode* ac, const ADuty& line, int to) {
  ADuty copy = line;
  const VaskCell32* from[3] = {&line.duty, &line.bound[0], &line.bound[1]};
  VaskCell32* into[3] = {&copy.duty, &copy.bound[0], &copy.bound[1]};
  for (int k = 0; k < 3; ++k) {
    const ASum* src = VaskSumBlock(ac, from[k]->get());
    // Nothing to duplicate for an unused bound; its cell stays as copied.
    if (src == nullptr) continue;
    std::uint32_t ref = AgrAllocSumBlock(ac);
    if (ref == 0) {
      char message[96];
      std::snprintf(message, sizeof message, "%s(%d): Aumenta AGRPOOL %s\n", "agr", __LINE__,
                    ac->code);
      Fatal(message);
    }
    std::memcpy(VaskSumBlock(ac, ref), VaskSumBlock(ac, from[k]->get()), kSumBlockSize);
    into[k]->set(ref);
  }
  ac->line[to] = copy;
  // A line placed anywhere: the next parse cannot tell it from a clear one.
  reinterpret_cast<ACodeFrame*>(ac)->clear_whole = true;
}

// Hands out the next line and counts it at once; its contents are not cleared here. A full record
// ends the process, so callers get no null to check.
ADuty* AgrNextLine(ACode* ac) {
  if (ac->line_count >= kMaxLines) {
    char message[64];
    std::snprintf(message, sizeof message, "%s(%d): grupos agotados\n", "agr", __LINE__);
    Fatal(message);
  }
  return &ac->line[ac->line_count++];
}

}  // namespace vask
