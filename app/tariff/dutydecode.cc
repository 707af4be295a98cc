/*
 * Decodes the bytes of a code's duty records into plain fields, three note lists and seven origin
 * groups. Decode wraps DecodeSteps, which has the records parsed into the measure record `ac_` and
 * then draws each text from it. The groups must be loaded before the steps that write AIEM texts,
 * trade regimes and anti-dumping countries into them. Other tables are reached through the lookups
 * passed in, whose Fail ends the decode by raising. Small helpers convert a text to ANSI, take out
 * its note references and cut it to width, in that order.
 */
#include "tariff/dutydecode.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/vtprintf.h"
#include "tariff/notemarks.h"

namespace velor::tariff {

namespace {

// The widths the decoded texts are cut at (characters).
constexpr std::size_t kShortWidth = 32;  // unit, VAT, excise, field 1
constexpr std::size_t kApicWidth = 35;
constexpr std::size_t kLongWidth = 64;  // trade regimes, AIEM, "RCE"
constexpr std::size_t kDumpTextSize = 256;

template <std::size_t N>
std::string Field(const char (&field)[N]) {
  // strnlen stops at the array's end, so a field filled to its last byte needs no terminator.
  return AnsiText(std::string(field, strnlen(field, N)));
}

// A record field of `size` bytes in ANSI, into `out` (its storage kept).
void FieldInto(const char* field, std::size_t size, std::string& out) {
  std::size_t length = 0;
  while (length < size && field[length] != 0) ++length;
  out.assign(field, length);
  // Bytes below 0x80 are the same in both code pages, so a plain ASCII text is not converted. The
  // break must follow the assignment at once, because it replaces the string this loop is walking.
  for (unsigned char c : out)
    if (c >= 0x80) {
      out = codepage::OemToAnsi(out);
      break;
    }
}
template <std::size_t N>
void FieldInto(const char (&field)[N], std::string& out) {
  FieldInto(field, N, out);
}

std::string Cut(std::string text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  return text;
}

// `text` cut at `width`.
void CutAt(std::string& text, std::size_t width) {
  if (text.size() > width) text.resize(width);
}

// Whether a (short) field text holds `c`.
bool Holds(const std::string& text, char c) {
  return std::find(text.begin(), text.end(), c) != text.end();
}

// `text` with SpacedDashes, cut at `width`.
void SpaceAndCut(std::string& text, std::size_t width) {
  // Spacing comes before the cut because it adds two characters per dash: 63 characters with one
  // dash become 65 and are cut to 64.
  if (Holds(text, '-')) text = SpacedDashes(std::move(text));
  CutAt(text, width);
}

// TakeNoteMarks up to the first large mark; a text without "(" has none.
void TakeMarks(std::string& text, foundation::XListInt& notes) {
  if (Holds(text, '(')) TakeNoteMarks(text, notes, LargeNoteMark::kStop);
}

// Windows-1252 upper case of one letter.
char AnsiUpper(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // Accented letters lie 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the division sign
  // and stays as it is.
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 16);
  if (u == 0xFF) return static_cast<char>(0x9F);
  return c;
}

// The groups each trade-regime field serves, in the order they take it.
struct RegimeGroups {
  int count;
  int groups[3];
};
// Each of the seven groups appears exactly once. The first group of a row is the one whose text
// LoadRegimes parses; the others copy it.
constexpr RegimeGroups kRegimeGroups[3] = {{1, {0}}, {3, {1, 3, 2}}, {3, {4, 5, 6}}};

// Which AIEM field each group takes: C the first, E the second, the rest
// the third.
constexpr int kAiemField[kOriginGroupCount] = {0, 1, 2, 2, 2, 2, 2};

}  // namespace

// Existing spaces are kept, so a second pass would widen the text again. LoadRegimes therefore
// spaces a text once and copies the result.
std::string SpacedDashes(std::string text) {
  if (text.find('-') == std::string::npos) return text;
  std::string out;
  for (char c : text) {
    if (c == '-')
      out += " - ";
    else
      out += c;
  }
  return out;
}

// "12,5(3)" returns 3 and leaves "12,5". Whatever follows the "(" is lost, further references
// included, while a "(" before anything but a digit is passed over.
std::int32_t TakeFirstReference(std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '(' || text[i + 1] < '0' || text[i + 1] > '9') continue;
    // The sum is held at INT32_MAX after each digit, so it never outgrows 64 bits however many
    // digits follow.
    std::int64_t n = 0;
    for (std::size_t k = i + 1; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k)
      n = std::min<std::int64_t>(n * 10 + (text[k] - '0'), INT32_MAX);
    text.resize(i);
    return static_cast<std::int32_t>(n);
  }
  return 0;
}

DutyDecoded::DutyDecoded() : ac_(ACodeAlloc(0)) {
  if (!ac_) throw std::bad_alloc();
  for (int i = 0; i < kOriginGroupCount; ++i) groups_[i] = std::make_unique<TVaskOrig>(i);
  SetUpNoteList(NotasIVA, "TDBDer.NotasIVA");
  SetUpNoteList(NotasIE, "TDBDer.NotasIE");
  SetUpNoteList(NotasRegComExp, "TDBDer.NotasRegComExp");
}

DutyDecoded::~DutyDecoded() {
  // The entries read the measure record: they go first.
  for (auto& g : groups_) g.reset();
  ACodeFree(ac_);
}

// A field added to the struct must be reset here too, or a record would show the value of the one
// read before it.
void TDutyFields::Clear() {
  std::memset(CodeKey, 0, sizeof CodeKey);
  std::memset(DottedCode, 0, sizeof DottedCode);
  Position = 0;
  for (std::string* text : {&Unit, &Iva, &Excise, &Field1, &Apic, &RegComExp, &DumpText})
    text->clear();
  ApicNote = 0;
  Franchise = Franchise1 = Franchise2 = false;
}

void DutyDecoded::Clear() {
  ClearFields();
  for (auto& g : groups_) g->Clear();
}

// The new generation number comes first, so entries of the previous read no longer match it.
void DutyDecoded::ClearFields() {
  ++generation_;
  Fields.Clear();
  NotasIVA.Clear();
  NotasIE.Clear();
  NotasRegComExp.Clear();
}

// After a raise the groups are empty, but the fields and note lists keep whatever the finished
// steps had stored.
void DutyDecoded::Decode(const char* record, std::size_t length, std::uint32_t position,
                         bool canary, int column, DutyLookups& lookups) {
  try {
    DecodeSteps(record, length, position, canary, column, lookups);
  } catch (...) {
    // No entry may outlive a read that failed halfway.
    for (auto& g : groups_) g->Clear();
    throw;
  }
}

void DutyDecoded::DecodeSteps(const char* record, std::size_t length, std::uint32_t position,
                              bool canary, int column, DutyLookups& lookups) {
  // 1. The key and the position. The groups are cleared as they are loaded
  // (step 4), or by Decode when a step before that raises.
  ClearFields();
  const int key_length = CodeKeyLen();
  // A record shorter than the key leaves the remaining key bytes zero, as ClearFields has just set
  // them.
  std::memcpy(Fields.CodeKey, record, std::min<std::size_t>(length, key_length));
  FormatCode(Fields.CodeKey, Fields.DottedCode);
  Fields.Position = position;

  // 2. The main record.
  if (const int e = ReadACode(record, ac_, canary ? 1 : 0, column); e != 0)
    throw foundation::Exception(foundation::VtFormat("Error %d en derechos", {e}));

  // 3. The Canary record.
  if (canary) {
    // Both a missing record and a parse error end up in the handler below, which adds the prefix:
    // "ReadACodeCan: Error 3 en Derechos de Canarias". Fail does not return, so the decode stops
    // there.
    try {
      std::string canary_record;
      if (!lookups.CanaryRecord(Fields.CodeKey, canary_record))
        throw foundation::Exception(
            foundation::VtFormat("%s: Derechos de Canarias no encontrados",
                                 {static_cast<const char*>(Fields.DottedCode)}));
      if (const int e = ReadACodeCAN(canary_record.c_str(), ac_); e != 0)
        throw foundation::Exception(foundation::VtFormat("Error %d en Derechos de Canarias", {e}));
    } catch (const std::exception& e) {
      const std::string inner = e.what();
      lookups.Fail(foundation::VtFormat("ReadACodeCan: %s", {inner}));
    }
  }

  // 4. The groups.
  if (cache_)
    cache_->Reset(&lookups);
  else
    cache_ = std::make_unique<DutyReadCache>(&lookups);
  const DutyReadContext context{ac_, cache_.get(), canary, column, &generation_};
  // Must run before steps 5, 6 and 10: loading clears a group and would wipe what they store in
  // it.
  for (int i = 0; i < kOriginGroupCount; ++i) groups_[i]->Load(ac_->origin[i], context);

  // 5. APIC and AIEM.
  if (canary) LoadCanaryTexts();

  // 6. Import trade regimes.
  LoadRegimes(canary);

  // 7. Field 1 and the supplementary unit.
  FieldInto(ac_->field1, Fields.Field1);
  CutAt(Fields.Field1, kShortWidth);
  if (!Fields.Field1.empty()) Fields.Field1[0] = AnsiUpper(Fields.Field1[0]);
  FieldInto(ac_->field6, Fields.Unit);
  CutAt(Fields.Unit, kShortWidth);
  if (Fields.Unit.empty()) Fields.Unit = "--";

  // 8. VAT or IGIC.
  FieldInto(ac_->field7, Fields.Iva);
  if (!Fields.Iva.empty()) {
    // Marks come out before the "%" is added, so that it follows the rate itself: "21" becomes
    // "21%".
    TakeMarks(Fields.Iva, NotasIVA);
    Fields.Iva += '%';
    CutAt(Fields.Iva, kShortWidth);
  } else {
    // Message returns, so a record without a rate is still decoded to the end, with Iva left
    // empty.
    lookups.Message("Esta partida no tiene asignado tipo de IVA o IGIC");
  }

  // 9. Excise.
  FieldInto(ac_->field8, Fields.Excise);
  TakeMarks(Fields.Excise, NotasIE);
  // Tested after the marks are taken: a field that held nothing else reads "No", and its notes
  // stay in NotasIE.
  if (Fields.Excise.empty())
    Fields.Excise = "No";
  else
    CutAt(Fields.Excise, kShortWidth);

  // 10. Anti-dumping countries.
  LoadDumpCountries(lookups);

  // 11. Export trade regime.
  FieldInto(ac_->rce, Fields.RegComExp);
  TakeMarks(Fields.RegComExp, NotasRegComExp);
  SpaceAndCut(Fields.RegComExp, kLongWidth);

  // 12. Franchise.
  Fields.Franchise1 = ac_->franchise1 != 0;
  Fields.Franchise2 = ac_->franchise2 != 0;
  Fields.Franchise = Fields.Franchise1 || Fields.Franchise2;
}

void DutyDecoded::LoadCanaryTexts() {
  std::string apic = Field(ac_->apic);
  if (!apic.empty()) {
    // The reference is taken before the "%" goes on: "5(2)" gives note 2 and "5%".
    Fields.ApicNote = TakeFirstReference(apic);
    Fields.Apic = Cut(apic + "%", kApicWidth);
  } else {
    Fields.Apic = "?";
  }
  const char* fields[3] = {ac_->aiem_c, ac_->aiem_e, ac_->aiem_rest};
  std::string texts[3];
  std::int32_t notes[3];
  for (int f = 0; f < 3; ++f) {
    std::string t = AnsiText(std::string(fields[f], strnlen(fields[f], 31)));
    // The dashes stand in for a missing rate. "(4)" becomes "--(4)", from which the next line
    // takes note 4 and leaves "--".
    if (t.empty() || t[0] == '(') t = "--" + t;
    notes[f] = TakeFirstReference(t);
    texts[f] = Cut(t, kLongWidth);
  }
  for (int g = 0; g < kOriginGroupCount; ++g) {
    groups_[g]->Aiem = texts[kAiemField[g]];
    groups_[g]->AiemNote = notes[kAiemField[g]];
  }
}

void DutyDecoded::LoadRegimes(bool canary) {
  const char* sources[3] = {canary ? ac_->can_field3 : ac_->field3,
                            canary ? ac_->can_field4 : ac_->field4,
                            canary ? ac_->can_field5 : ac_->field5};
  for (int f = 0; f < 3; ++f) {
    // The groups of one field take the same numbers and text.
    TVaskOrig& first = *groups_[kRegimeGroups[f].groups[0]];
    // The size of field3 bounds the read for all six sources, so none of them may be shorter.
    FieldInto(sources[f], sizeof ac_->field3, first.Regime);
    // Marks are taken once, from the first group's text; the other groups then receive the bare
    // text and a copy of the numbers.
    TakeMarks(first.Regime, first.NotasRegCom);
    SpaceAndCut(first.Regime, kLongWidth);
    for (int k = 1; k < kRegimeGroups[f].count; ++k) {
      TVaskOrig& g = *groups_[kRegimeGroups[f].groups[k]];
      if (first.NotasRegCom.Count() > 0) g.NotasRegCom.AddList(first.NotasRegCom);
      g.Regime = first.Regime;
    }
  }
}

void DutyDecoded::LoadDumpCountries(DutyLookups& lookups) {
  std::string dump_text;
  std::vector<std::string> lines;
  // A code without a description leaves DumpText empty and adds no countries; this is not reported
  // as a failure.
  if (!lookups.DumpLines(Fields.CodeKey, dump_text, lines)) return;
  Fields.DumpText = dump_text.substr(0, kDumpTextSize - 1);
  for (const std::string& line : lines) {
    // The first two characters of a line are its country code. Shorter lines and countries the
    // lookup does not know are passed over.
    if (line.size() < 2) continue;
    const std::string sigla = line.substr(0, 2);
    std::string letters;
    if (!lookups.CountryOrigins(sigla, letters)) continue;
    // Every known country goes into this group whatever its letters, so the loop below leaves the
    // group out to avoid adding the country twice.
    groups_[kGroupTER]->AddDumpCountry(sigla);
    for (char letter : letters) {
      const int group = CountryOriginGroup(letter);
      // Fail must raise here, since a negative group would otherwise be used as an index on the
      // next line.
      if (group < 0) lookups.Fail(std::string("Invalid Orig ") + letter);
      if (group != kGroupTER) groups_[group]->AddDumpCountry(sigla);
    }
  }
}

void SetUpNoteList(foundation::XListInt& list, const char* name) {
  list.SetName(name);
  list.SetSorted(true);
  list.SetDuplicates(false);
}

}  // namespace velor::tariff
