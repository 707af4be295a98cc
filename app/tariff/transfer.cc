/*
 * Builds a fixed-width record by appending fields to one growing string, so field order and exact
 * widths alone fix the positions. ComposeTransferRecord drives the work, and small helpers each
 * append or derive one piece. Number and Datum throw a Refusal when a value does not fit, while
 * Text cuts silently, so the choice of helper decides whether an overlong value stops the record
 * or is shortened. ComposeTransferRecord turns a Refusal into a message and hands the record over
 * only when it is complete. The preference key is computed separately and must be ready before
 * composing.
 */
#include "tariff/transfer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/countrylist.h"
#include "ui/xwutil.h"

namespace velor::tariff {
namespace {

// The copy into std::string lets the text outlive the codepage::Ansi temporary and be joined with
// +.
#define ANSI(text) std::string(codepage::Ansi(text).view())

constexpr std::size_t kBlockSize = 29;
// 2 + 5 + 9 + 2 + 1 bytes, the widths ExciseRow appends; blank rows use this constant, so both
// must change together.
constexpr std::size_t kExciseRowSize = 19;
constexpr int kExciseRows = 9;
constexpr std::size_t kAiemSize = 31;

// A field that cannot be written: the reason of the refusal.
struct Refusal {
  // Thrown by Number and Datum without knowing the duty code; ComposeTransferRecord catches it and
  // puts the code in front.
  std::string reason;
};

// Appends `text` cut or blank-padded to `width` bytes; left-aligned unless
// `right`.
void Text(std::string& out, std::string_view text, std::size_t width, bool right = false) {
  // Cutting keeps the leading bytes, also when right-aligned, and it guarantees that the width
  // subtraction below cannot wrap.
  text = text.substr(0, std::min(width, text.size()));
  if (right) out.append(width - text.size(), ' ');
  out.append(text);
  if (!right) out.append(width - text.size(), ' ');
}

// Appends the i+d digit field of `number`; the field's record position
// (from 1) is out.size() + 1.
void Number(std::string& out, std::string_view number, int int_digits, int decimals) {
  // The digits go to a separate string so that out.size() still marks the start of the field if
  // the refusal has to name its position.
  std::string field;
  if (!navi::FormatFixedNumber(number, int_digits, decimals, field))
    throw Refusal{"el valor " + std::string(number) + " no cabe en " + std::to_string(int_digits) +
                  "+" + std::to_string(decimals) + " cifras (" + ANSI("posición") + " " +
                  std::to_string(out.size() + 1) + ")"};
  out += field;
}

// Appends a short datum of at most `width` bytes, blank-padded.
void Datum(std::string& out, std::string_view datum, std::size_t width) {
  // Unlike Text, an overlong value is refused rather than cut, because a shortened code could be
  // read as a different one.
  if (datum.size() > width)
    throw Refusal{"el dato \"" + std::string(datum) + "\" no cabe en la " + ANSI("posición") + " " +
                  std::to_string(out.size() + 1)};
  Text(out, datum, width);
}

// Part `part` of the unit-list line of unit byte `code` (the duty library's
// list reader, index part - 1); empty when no line or part matches.
std::string UnitPart(const foundation::XStringList* units, std::uint8_t code, int part) {
  // A null list skips the loop and gives the same empty result as a list without a match.
  for (int i = 0; units && i < units->Count(); ++i) {
    const char* line = units->GetStr(i);
    if (!line) continue;
    const std::size_t capacity = std::strlen(line) + 1;
    std::string code_part(capacity, '\0');
    // Index 3 of the line holds the number that is compared with the unit byte.
    if (!AgrGetUnit(line, 3, code_part.data(), static_cast<int>(capacity))) continue;
    code_part.resize(std::strlen(code_part.c_str()));
    // Digits only, and at most three of them, so std::stoi can neither throw nor overflow; "007"
    // matches code 7.
    if (code_part.empty() ||
        code_part.find_first_not_of("0123456789") != std::string::npos ||
        code_part.size() > 3 || std::stoi(code_part) != code)
      continue;
    std::string out(capacity, '\0');
    // The first line with the matching code decides: if it lacks the wanted part the result is
    // empty, and later lines are not tried.
    if (!AgrGetUnit(line, part - 1, out.data(), static_cast<int>(capacity))) return "";
    out.resize(std::strlen(out.c_str()));
    return out;
  }
  return "";
}

// The 29-byte block of a component list (nil: the empty block).
void Block(std::string& out, const TVaskTribList* list, const foundation::XStringList* units) {
  const TVaskTrib* pct = nullptr;
  const TVaskTrib* amounts[2] = {};
  int n = 0;
  if (list) {
    // Only the first percentage and the first two specific amounts have room; further components
    // are left out without a refusal.
    for (const TVaskTrib& t : list->Items()) {
      if (t.kind == TVaskTrib::kPct && !pct) pct = &t;
      if (t.kind == TVaskTrib::kSpec && n < 2) amounts[n++] = &t;
    }
  }
  // The width is the same with or without components: 5 + 2 × (9 + 2 + 1) = 29 bytes.
  if (pct) Number(out, pct->number, 3, 2);
  else out += "00000";
  for (const TVaskTrib* a : amounts) {
    if (!a) {
      out += "000000000   ";
      continue;
    }
    Number(out, a->number, 7, 2);
    // An unknown unit code gives an empty part, which becomes blanks here and below, so the amount
    // is still written.
    Text(out, UnitPart(units, a->code, 2), 2);
    const std::string text = UnitPart(units, a->code, 1);
    out += text.empty() ? ' ' : text[0];
  }
}

bool HasLevy(const TVaskTribList* list) {
  if (!list) return false;
  return std::any_of(list->Items().begin(), list->Items().end(),
                     [](const TVaskTrib& t) { return t.kind == TVaskTrib::kExac; });
}

// The main block and the two bound blocks, a minimum first, of `der` (nil:
// three empty blocks).
void Column(std::string& out, const TVaskDer* der, const foundation::XStringList* units) {
  // Three empty blocks take the same 87 bytes as a filled column, which keeps the later positions
  // in place.
  if (!der) {
    for (int i = 0; i < 3; ++i) Block(out, nullptr, units);
    return;
  }
  Block(out, &der->Main(), units);
  const TVaskDer::Bound* first = &der->GetBound(0);
  const TVaskDer::Bound* second = &der->GetBound(1);
  // Case matters in the bound names: 'M' marks the one that belongs second, 'm' the one that
  // belongs first.
  const auto starts = [](const char* name, char c) { return name && name[0] == c; };
  // A lone 'M' bound in slot 0 is moved to the second block, leaving the first one empty.
  if (first->components && starts(first->name, 'M'))
    std::swap(first, second);
  else if (!first->components && second->components && starts(second->name, 'm'))
    std::swap(first, second);
  Block(out, first->components.get(), units);
  Block(out, second->components.get(), units);
}

// The text of a description field: code page 850 unless `ansi`, control
// bytes as blanks.
std::string RecordText(const std::string& text, bool ansi) {
  std::string out = ansi ? text : codepage::AnsiToOem(text);
  // Without the cast, a signed char would make bytes from 0x80 up negative, and accented letters
  // would turn into blanks.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  return out;
}

// The "(TEXT n)" number of the description text, four digits.
void TextNumber(std::string& out, const std::string& text) {
  const std::size_t at = text.find("(TEXT ");
  if (at == std::string::npos) {
    out += "0000";
    return;
  }
  // 6 is the length of "(TEXT ".
  const std::size_t start = at + 6;
  const std::size_t end = text.find(')', start);
  std::string digits = text.substr(start, end == std::string::npos ? end : end - start);
  // Keeps the leading digits only: "12a" becomes "12". When all characters are digits the search
  // returns npos and std::min picks the full size.
  digits = digits.substr(0, std::min(digits.size(), digits.find_first_not_of("0123456789")));
  // Called for its refusal: with five or more digits Datum throws, so 4 - digits.size() below
  // cannot wrap. "(TEXT 12)" gives "0012".
  if (digits.size() > 4) Datum(out, digits, 4);
  Text(out, std::string(4 - digits.size(), '0') + digits, 4);
}

// Column `column` of row `row` of an excise list; empty when missing.
std::string ExcisePart(const std::string& list, int row, int column) {
  // The buffer has room for the whole list and a terminator; the result is then shortened to the
  // first zero byte.
  std::string dest(list.size() + 1, '\0');
  if (!AgrGetIEData(list.c_str(), row, column, dest.data())) return "";
  dest.resize(std::strlen(dest.c_str()));
  return dest;
}

// Missing columns become blanks rather than zeros, so an absent rate stays distinct from a rate of
// 0.
void ExciseRow(std::string& out, const std::string& list, int row) {
  Datum(out, ExcisePart(list, row, 0), 2);
  const std::string c1 = ExcisePart(list, row, 1);
  if (c1.empty()) out += "     ";
  else Number(out, c1, 3, 2);
  const std::string c2 = ExcisePart(list, row, 2);
  if (c2.empty()) out += "         ";
  else Number(out, c2, 7, 2);
  const std::string c3 = ExcisePart(list, row, 3);
  // Column 3 is written in reverse order: "A.BC" gives "BC" and then "A". Without a dot the two
  // bytes are blank, but the first byte is still written.
  const std::size_t dot = c3.find('.');
  Text(out, dot == std::string::npos ? std::string_view() : std::string_view(c3).substr(dot + 1), 2);
  out += c3.empty() ? ' ' : c3[0];
}

int ExciseRowCount(const std::string& list) {
  return AgrGetIENotaCount(list.c_str());
}

void ExciseBlock(std::string& out, const std::vector<std::string>& lists) {
  int rows = 0;
  for (const std::string& list : lists) {
    const int count = ExciseRowCount(list);
    // The row counter runs on across the lists, so the limit of nine applies to the whole block;
    // rows beyond it are dropped without a refusal.
    for (int r = 0; r < count && rows < kExciseRows; ++r, ++rows) ExciseRow(out, list, r);
  }
  for (; rows < kExciseRows; ++rows) out.append(kExciseRowSize, ' ');
}

bool Contains(const std::string& s, const char* what) {
  return s.find(what) != std::string::npos;
}

}  // namespace

std::string ComputePreferenceKey(const TVaskDer& entry, const std::string& sigla, bool canary) {
  const TVaskDer::Kind kind = entry.GetKind();
  const bool measure = kind == TVaskDer::kMeasure || kind == TVaskDer::kCode;
  // The letter stays '\0' for other kinds and for an empty text, so a measure without text matches
  // no letter below and gets no key.
  const char letter = measure && !entry.GetText().empty() ? entry.GetText()[0] : '\0';
  // A K measure takes the index of its group; the other entries use their own origin index. A
  // negative index is passed on as 0.
  const int origin = measure && letter == 'K' ? entry.Group()->Index() : entry.OriginIndex();
  const char first =
      entry.GetClaveLiq(static_cast<std::uint8_t>(origin < 0 ? 0 : origin), sigla.c_str());
  if (first == '\0') return "";

  const foundation::XListInt& notes = entry.Notas();
  // -1 means that no suffix has been chosen yet; the loop stops at the first note that sets one.
  int suffix = -1;
  if (canary && measure && (letter == 'K' || letter == 'S')) {
    for (int i = 0; i < notes.Count() && suffix < 0; ++i) {
      const int n = notes.Get(i);
      if (letter == 'K') {
        // The order of the tests matters: 1103 to 1107 must be caught before the open range from
        // 1100. So 1060 gives 83, 1105 gives 86, and 1101 or 1108 gives 85.
        if (n > 1050 && n < 1100) suffix = 83;
        else if (n >= 1103 && n <= 1107) suffix = 86;
        else if (n >= 1100) suffix = 85;
      } else if (n > 1020 && n <= 1050) {
        suffix = 84;
      }
    }
  }
  // Reached outside Canary mode, for other letters, and when no note fell in a range. Note 572
  // then raises the suffix from 20 to 23 for K and from 10 to 15 for S.
  if (suffix < 0) {
    if (!measure) suffix = 0;
    else if (letter == 'K') suffix = notes.IndexOf(572) >= 0 ? 23 : 20;
    else if (letter == 'P') suffix = 0;
    else if (letter == 'S') suffix = notes.IndexOf(572) >= 0 ? 15 : 10;
    else return "";
  }
  // Suffixes are two digits with a leading zero: first byte '1' with suffix 0 gives "100", with
  // suffix 23 "123".
  std::string key(1, first);
  key += static_cast<char>('0' + suffix / 10);
  key += static_cast<char>('0' + suffix % 10);
  return key;
}

// Names are found as substrings of the joined text, so a short name is also found inside a longer
// one.
std::string SymbolFlags(const std::string& names) {
  const auto has = [&](const char* what) { return Contains(names, what); };
  std::string flags(7, ' ');
  // "SAVE" sets both this flag and the next one.
  if (has("SANIM") || has("SANEX") || has("SAVE")) flags[0] = 'S';
  if (has("EVETER") || has("IVETER") || has("SAVE")) flags[1] = 'V';
  if (has("CONCAL")) flags[2] = has("SOVEX") ? 'A' : 'I';
  else if (has("SOVEX")) flags[2] = 'E';
  // "FITIN" and "FITEX" both contain "FIT", so the plain name has to be tested last.
  if (has("FITIN")) flags[3] = 'I';
  else if (has("FITEX")) flags[3] = 'E';
  else if (has("FIT")) flags[3] = 'A';
  if (has("PQP")) flags[4] = 'P';
  if (has("VU")) flags[5] = 'U';
  if (has("CITES")) flags[6] = 'C';
  return flags;
}

bool AiemBlock(const std::string& aiem, bool noted, std::string& block, std::string& error) {
  std::string text;
  for (char c : aiem)
    if (c != ' ') text += c;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };

  std::string pct = "00000";
  std::string amounts[2] = {"000000000   ", "000000000   "};
  bool have_pct = false;
  int amount_count = 0;
  error.clear();
  // Only a text starting with a digit is parsed. Others, such as "--", keep the zero fields and
  // are told apart by the last byte.
  if (!text.empty() && digit(text[0])) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
      if (text[i] == '+') {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < n && (digit(text[i]) || text[i] == ',')) ++i;
      const std::string number = text.substr(start, i - start);
      const char next = i < n ? text[i] : '\0';
      // A number needs a '%' or a unit letter after it, so a bare "5" is an error, as is a
      // character where a number should start.
      if (number.empty() || next == '\0') {
        error = "Error en formato: " + aiem;
        return false;
      }
      if (next == '%') {
        ++i;
        if (have_pct) continue;  // a second percentage is not written
        have_pct = true;
        pct.clear();
        if (!navi::FormatFixedNumber(number, 3, 2, pct)) {
          error = "Error en formato: " + aiem;
          return false;
        }
      } else if (next == 'E' || next == 'P' || next == 'e' || next == 'p') {
        std::string group;
        // The number is checked even for a third amount, which is not written but can still fail
        // the text.
        const bool exact = navi::FormatFixedNumber(number, 7, 2, group);
        const char letter = static_cast<char>(next == 'e' ? 'E' : next == 'p' ? 'P' : next);
        // "10%+3EUR.HL" gives percentage 01000; then E and UR are skipped, the dot introduces unit
        // HL, and the amount becomes "000000300HLE".
        i = std::min(n, i + 3);  // the letter and two more characters
        std::string unit;
        if (i + 1 < n && text[i] == '.') {
          unit = text.substr(i + 1, 2);
          i = std::min(n, i + 1 + unit.size());
        }
        if (!exact) {
          error = "Error en formato: " + aiem;
          return false;
        }
        if (amount_count < 2) {
          std::string& out = amounts[amount_count++];
          out = group;
          Text(out, unit, 2);
          out += letter;
        }
      } else {
        error = "Error en formato: " + aiem;
        return false;
      }
    }
  }
  // The caller's block is changed only from here on, after the whole text has been read, so a
  // failure leaves it as it was.
  block.clear();
  block += noted ? 'N' : ' ';
  block += pct;
  block += amounts[0];
  block += amounts[1];
  char kind = ' ';
  // "--" gives 'N', other text not starting with a digit gives 'E', and parsed amounts or an empty
  // text give a blank.
  if (text == "--") kind = 'N';
  else if (!text.empty() && !digit(text[0])) kind = 'E';
  block += kind;
  return true;
}

bool ComposeTransferRecord(const TVaskDerFull& entry, const std::string& key,
                           const TransferCountry& country, const TransferData& data,
                           const TransferFormat& format, std::string& record,
                           std::string& refusal) {
  // data.record must not be null; it is dereferenced here without a check.
  const DutyDecoded& rec = *data.record;
  const TVaskDer& der = entry.Der();
  // Outside Canary mode the second column is null, and Column then writes it as empty blocks.
  const TVaskDer* second = format.canary ? entry.Final() : nullptr;
  std::string out;
  out.reserve(kTransferCanaryRecordSize);
  refusal.clear();
  try {
    Text(out, CodeKeyToStr(rec.Fields.CodeKey), 10, true);
    out += "  ";
    Text(out, format.numericCountry ? country.code : country.sigla, 3);
    Datum(out, key, 3);
    std::string order = der.OrderDisplay();
    order.erase(std::remove(order.begin(), order.end(), '.'), order.end());
    Text(out, order, 6, true);
    bool levy = HasLevy(&der.Main());
    // The bounds count too: a levy found only in a minimum or maximum still sets the flag.
    for (int b = 0; b < 2; ++b) levy = levy || HasLevy(der.GetBound(b).components.get());
    out += levy ? 'S' : 'N';
    out += CountryListContains(der.Group()->DumpCountries, country.sigla) ? 'S' : 'N';
    out += der.HasNotasDerechos() ? 'N' : ' ';
    const TVaskOrig& group = *der.Group();
    Text(out, group.NotasRegCom.Count() > 0 || Contains(group.Regime, "-") ? "X" : group.Regime,
         5);
    Column(out, &der, data.units);
    Column(out, second, data.units);
    Text(out, RecordText(data.heading, format.ansi), 128);
    Text(out, RecordText(data.description, format.ansi), 224);
    out += rec.NotasIVA.Count() > 0 ? 'N' : ' ';
    // Works on a copy, since the percent sign has to go before formatting: "21%" is written as
    // "2100".
    std::string vat = rec.Fields.Iva;
    if (!vat.empty() && vat.back() == '%') vat.pop_back();
    Number(out, vat, 2, 2);
    const std::string& unit = rec.Fields.Unit;
    Datum(out, !unit.empty() && unit[0] == '-' ? std::string() : unit, 2);
    out += SymbolFlags(data.symbolNames);
    TextNumber(out, data.descriptionText);
    ExciseBlock(out, data.excise);
    if (format.canary) {
      out += ' ';
      out += "0000";
      std::string aiem;
      const bool noted = rec.Group(0).AiemNote != 0;
      // AiemBlock reports through its own message rather than a Refusal, so its text reaches the
      // caller without the prefix added below.
      if (!AiemBlock(data.aiem, noted, aiem, refusal)) return false;
      out += aiem;
    }
  } catch (const Refusal& r) {
    refusal = "No se puede escribir el registro de Transfer de " +
              std::string(rec.Fields.DottedCode) + ":\r" + r.reason;
    return false;
  }
  // Assigned only once complete; after a refusal the caller's record keeps its previous content.
  record = std::move(out);
  return true;
}

}  // namespace velor::tariff
