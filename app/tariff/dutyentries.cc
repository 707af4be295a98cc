/*
 * Turns a duty record into groups of entries ready for display. TVaskOrig::Load empties the group
 * and hands its lines to Add, which fills an entry object left from an earlier read or makes a new
 * one. TVaskDer::Remake sets text, notes, bound kinds and order at once, while the duty and bound
 * components wait for Main or GetBound, which go back to the same record and the shared
 * DutyReadCache. Both must therefore still hold that read, which Checked asserts through the
 * reader's generation counter. Anti-dumping countries come after Load, since loading wipes them
 * and they are placed by the entries' texts.
 */
#include "tariff/dutyentries.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <string_view>

#include "codepage/codepage.h"
#include "foundation/formatsettings.h"
#include "tariff/countrylist.h"
#include "tariff/dutydecode.h"
#include "tariff/origins.h"
#include "tariff/symbol_lines.h"

namespace velor::tariff {

namespace {

template <std::size_t N>
std::string FieldText(const char (&field)[N]) {
  // A field that fills all N bytes has no terminator, so the length is bounded by N.
  return std::string(field, strnlen(field, N));
}

// Part `part` of a tab-separated list line through the duty library's list
// reader (index part - 1), "" when missing.
std::string LinePart(const char* line, int part) {
  if (!line) return "";
  static thread_local std::vector<char> dest;
  // No part is longer than its line, so the line's length plus the terminator is room enough. The
  // buffer is shared by the thread's calls, hence the copy returned below.
  dest.resize(std::strlen(line) + 1);
  const char* got = AgrGetUnit(line, part - 1, dest.data(), static_cast<int>(dest.size()));
  return got ? std::string(got) : std::string();
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a text of digits, saturating; -1 for anything else.
long DigitValue(const std::string& s) {
  if (!AllDigits(s)) return -1;
  long v = 0;
  // Clamping at each step keeps the product far from overflow however long the text is. A large
  // number also stays large: "300" gives 300 and so cannot match a one-byte code, as it would if
  // cut to 44.
  for (char c : s) v = std::min(v * 10 + (c - '0'), 100000L);
  return v;
}

std::string DecimalNumber(const char* number, std::size_t size) {
  std::string n = AnsiText(std::string(number, strnlen(number, size)));
  const char separator = foundation::DecimalSeparator();
  // The record's numbers carry a comma: with "." as the system separator "12,8" becomes "12.8".
  if (separator != ',') std::replace(n.begin(), n.end(), ',', separator);
  return n;
}

// The codes of a stored text ("US,CA") joined by ", ", sorted when `sort`,
// appended to `out`.
void AppendCodes(std::string_view codes, bool sort, std::string& out) {
  // The parts are views into `codes`, good for this call only; the vector is kept just for its
  // storage.
  static thread_local std::vector<std::string_view> parts;
  parts.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = codes.find(',', start);
    // At the last part `comma` is npos and substr takes the rest. An empty text gives one empty
    // part, so nothing is appended.
    parts.push_back(codes.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (sort) std::sort(parts.begin(), parts.end());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ", ";
    out += parts[i];
  }
}

// Whether two short texts are equal, without a library call.
bool SameText(std::string_view a, std::string_view b) {
  // Equal sizes are what makes b[i] valid in the loop below.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// An OEM text in ANSI: the text itself when it is plain ASCII (what most
// duty texts are), else its conversion, kept in `converted`.
std::string_view AnsiView(std::string_view oem, std::string& converted) {
  // One byte above ASCII converts the whole text. The view returned then points into `converted`,
  // so the next conversion into the same string invalidates it.
  for (unsigned char c : oem)
    if (c >= 0x80) return converted = codepage::OemToAnsi(oem);
  return oem;
}

}  // namespace

std::string AnsiText(std::string oem) {
  for (unsigned char c : oem)
    if (c >= 0x80) return codepage::OemToAnsi(oem);
  return oem;
}

void ShowEntryText(std::string_view stored, std::uint8_t kind, std::string& shown) {
  // `stored` must not be a view of `shown`, which is emptied before `stored` is read.
  shown.clear();
  switch (kind) {
    case TVaskDer::kPreference:
      // Two characters or fewer hold at most one code, so the sort is skipped. "US,CA" is shown as
      // "CA, US".
      AppendCodes(stored, stored.size() >= 3, shown);
      return;
    case TVaskDer::kMeasure:
      // The two-character prefix stays in front and out of the sort: "03US,CA" becomes "03CA, US".
      // Up to four characters leave at most one code of two letters, with nothing to sort.
      shown.assign(stored.substr(0, 2));
      if (stored.size() > 2) AppendCodes(stored.substr(2), stored.size() > 4, shown);
      return;
    default:
      shown.assign(stored);
  }
}

std::string UnitName(const foundation::XStringList* units, std::uint8_t code) {
  for (int i = 0; units && i < units->Count(); ++i) {
    const char* line = units->GetStr(i);
    // DigitValue gives -1 for a part that is not a number, which equals no byte, so such lines are
    // passed over. The first matching line wins.
    if (DigitValue(LinePart(line, tariff_lines::kUnitCodePart)) == code)
      return LinePart(line, tariff_lines::kUnitTextPart);
  }
  return "";
}

std::string LevyName(const foundation::XStringList* levies, std::uint8_t code) {
  for (int i = 0; levies && i < levies->Count(); ++i) {
    const char* line = levies->GetStr(i);
    const std::string part = LinePart(line, tariff_lines::kLevyCodePart);
    // A one-character part matches by its byte as well as by its value: "7" answers to code 55,
    // its character code, and to code 7. The first line that matches either way wins.
    const bool match = (part.size() == 1 && static_cast<std::uint8_t>(part[0]) == code) ||
                       DigitValue(part) == code;
    if (match) return LinePart(line, tariff_lines::kLevyTextPart);
  }
  return "";
}

// ---- DutyReadCache

namespace {
// Finds `code` by a linear search, calling `look_up` only for a code not seen before; an empty
// name is remembered too. The reference points into `seen`, whose growth may move the strings, so
// callers copy the name before asking for another code.
template <typename LookUp>
const std::string& Remembered(std::vector<std::pair<std::uint8_t, std::string>>& seen,
                              std::uint8_t code, LookUp look_up) {
  for (const auto& [c, name] : seen)
    if (c == code) return name;
  seen.emplace_back(code, look_up());
  return seen.back().second;
}
}  // namespace

// Names and order records handed out earlier are gone after this, so nothing may hold on to them
// across reads.
void DutyReadCache::Reset(DutyLookups* lookups) {
  lookups_ = lookups;
  units_.clear();
  levies_.clear();
  orders_.clear();
}

const std::string& DutyReadCache::Unit(std::uint8_t code) {
  return Remembered(units_, code,
                    [&] { return UnitName(lookups_ ? lookups_->Units() : nullptr, code); });
}

const std::string& DutyReadCache::Levy(std::uint8_t code) {
  return Remembered(levies_, code,
                    [&] { return LevyName(lookups_ ? lookups_->Levies() : nullptr, code); });
}

const std::pair<TOrderBlock, std::uint16_t>* DutyReadCache::Order(const std::string& digits) {
  for (const auto& [d, found] : orders_)
    if (d == digits) return found.get();
  // Each record has its own allocation, so a pointer returned earlier stays good while orders_
  // grows, until Reset. A nil entry records a miss and spares a second search.
  auto found = std::make_unique<std::pair<TOrderBlock, std::uint16_t>>();
  if (!lookups_ || !lookups_->FindOrder(digits.c_str(), found->first, found->second)) found.reset();
  orders_.emplace_back(digits, std::move(found));
  return orders_.back().second.get();
}

// ---- TVaskTribList

TVaskTribList::TVaskTribList(const ASum& sum, DutyReadCache* cache) {
  // At most four summands are taken, whatever count the record gives.
  const int count = std::min<int>(sum.count, 4);
  items_.reserve(count);
  for (int i = 0; i < count; ++i) {
    const ASummand& s = sum.summand[i];
    TVaskTrib t;
    t.qualifier = AnsiText(FieldText(s.qualifier));
    t.code = s.unit;
    // A levy has no number, only its name and qualifier. A specific amount reads "303,4 EUR/100
    // kg", and any other kind byte is shown as a percentage.
    if (s.kind == TVaskTrib::kExac) {
      t.kind = TVaskTrib::kExac;
      t.name = cache ? cache->Levy(s.unit) : std::string();
      t.text = t.name + t.qualifier;
    } else if (s.kind == TVaskTrib::kSpec) {
      t.kind = TVaskTrib::kSpec;
      t.number = DecimalNumber(s.number, sizeof s.number);
      t.name = cache ? cache->Unit(s.unit) : std::string();
      t.text = t.number + " " + t.name + t.qualifier;
    } else {
      t.kind = TVaskTrib::kPct;
      t.number = DecimalNumber(s.number, sizeof s.number);
      t.text = t.number + " %" + t.qualifier;
    }
    // The text is joined before the move below takes it out of `t`.
    text_ += (i ? " + " : "") + t.text;
    items_.push_back(std::move(t));
  }
}

// ---- TVaskDer

TVaskDer::TVaskDer(TVaskOrig* group, const DutyReadContext& context, int column, ADuty* line,
                   std::string_view text, Kind kind) {
  // The note list is set up once for the object's life; Remake only empties it.
  SetUpNoteList(notes_, "TVaskDer.Notas");
  Remake(group, context, column, line, text, kind);
}

void TVaskDer::Remake(TVaskOrig* group, const DutyReadContext& context, int column, ADuty* line,
                      std::string_view text, Kind kind) {
  group_ = group;
  ac_ = context.ac;
  column_ = column;
  line_ = line;
  kind_ = kind;
  // An entry made again at its place mostly shows the same text (a group's
  // base entry always does).
  if (!SameText(text_, text)) text_.assign(text);
  cache_ = context.cache;
  // The counter's value is copied and its address kept: the entry is current for as long as the
  // two agree. `context.generation` must therefore not be nil, and the counter must outlive the
  // entry.
  generation_ = *context.generation;
  current_ = context.generation;
  // The components exist only once built.
  if (built_) {
    main_ = TVaskTribList();
    for (Bound& bound : bounds_) bound.components.reset();
  }
  built_ = false;
  for (int b = 0; b < 2; ++b) {
    bounds_[b].kind = 0;
    bounds_[b].name = "";
    has_bound_[b] = false;
  }
  notes_.Clear();
  order_display_.clear();
  block_.reset();
  order_value_ = 0;
  origin_ = -1;
  dump_.clear();
  // All that an earlier line left has been reset by now, so an entry without a line ends here
  // empty rather than showing old notes or an old order.
  if (!line_) return;
  // An origin byte outside the groups becomes -1, so the index is either valid or plainly absent.
  origin_ = line_->origin < kOriginGroupCount ? line_->origin : -1;
  for (int b = 0; b < 2; ++b) {
    const ASum* block = VaskSumBlock(ac_, line_->bound[b].get());
    // The column is checked before it indexes the block. A stage without summands counts as no
    // bound, which leaves kind 0 and an empty name.
    if (!block || column_ < 0 || column_ >= kStageCount || block[column_].count == 0) continue;
    has_bound_[b] = true;
    bounds_[b].kind = line_->bound_kind[b];
    bounds_[b].name = AgrMinName(line_->bound_kind[b]);
  }
  // The count is read as signed and clamped: -1 gives no notes, and one above kMaxNotes stops at
  // the end of the array.
  const int notes = std::clamp(line_->note_count.get_signed(), 0, kMaxNotes);
  for (int i = 0; i < notes; ++i) notes_.Add(line_->notes[i].get_signed());
  if (line_->order[0] != 0) {
    const std::string order = FieldText(line_->order);
    order_display_ = tariff::OrderDisplay(order.c_str());
    if (const auto* found = cache_ ? cache_->Order(order) : nullptr) {
      // The block is copied because the cache drops its record on Reset. An order that is not
      // found keeps its display text but has no block.
      block_ = std::make_unique<TOrderBlock>(found->first);
      order_value_ = found->second;
    }
  }
}

void TVaskDer::BuildComponents() const {
  if (built_) return;
  built_ = true;
  // Without a stage main_ stays the empty list that Remake left.
  if (const ASum* stage = StageOf(column_)) main_ = TVaskTribList(*stage, cache_);
  for (int b = 0; b < 2; ++b) {
    if (!has_bound_[b]) continue;
    // has_bound_ was set only after this block and column were checked in Remake, so neither is
    // tested again. This holds only while ac_ still contains the same read.
    const ASum* block = VaskSumBlock(ac_, line_->bound[b].get());
    bounds_[b].components = std::make_unique<TVaskTribList>(block[column_], cache_);
  }
}

const TVaskTribList& TVaskDer::Main() const {
  Checked().BuildComponents();
  return main_;
}

const TVaskDer::Bound& TVaskDer::GetBound(int i) const {
  Checked().BuildComponents();
  // Only the lowest bit of `i` counts, so the index cannot leave the array: 2 gives the first
  // bound again.
  return bounds_[i & 1];
}

const TOrderBlock& TVaskDer::OrderBlock() const {
  // Static, so that the reference returned outlives the call.
  static const TOrderBlock kNone = {};
  return Checked().block_ ? *block_ : kNone;
}

const TVaskDer& TVaskDer::Checked() const {
  // With NDEBUG the assert vanishes and a stale entry is used without notice.
  assert(IsCurrent() && "a duty entry used after its reader read again");
  return *this;
}

const ASum* TVaskDer::StageOf(int column) const {
  if (!line_ || column < 0 || column >= kStageCount) return nullptr;
  const ASum* block = VaskSumBlock(ac_, line_->duty.get());
  return block ? &block[column] : nullptr;
}

std::vector<std::string> TVaskDer::GetCountries() const {
  std::vector<std::string> out;
  const std::string& text = Checked().text_;
  std::string codes;
  // The text was joined with ", " by ShowEntryText, and the split below relies on that exact
  // separator. The measure text "03CA, US" gives "CA" and "US"; one of two characters or fewer
  // gives no codes.
  if (kind_ == kPreference)
    codes = text;
  else if (kind_ == kMeasure && text.size() > 2)
    codes = text.substr(2);
  else
    return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t sep = codes.find(", ", start);
    out.push_back(codes.substr(start, sep == std::string::npos ? sep : sep - start));
    if (sep == std::string::npos) break;
    start = sep + 2;
  }
  return out;
}

void TVaskDer::GetCountryList(foundation::XStringList& list) const {
  for (const std::string& code : GetCountries()) list.AddStr(code);
}

bool TVaskDer::HasNotasDerechos() const {
  // Checked stands in the first operand, which is always evaluated, so the plain members after it
  // are read from a checked entry.
  return (Checked().kind_ == kBase || kind_ == kPreference) && notes_.Count() > 0;
}

bool TVaskDer::HasNotasReduccion() const {
  return (Checked().kind_ == kMeasure || kind_ == kCode) && notes_.Count() > 0;
}

bool TVaskDer::IsEqual(const TVaskDer& other) const {
  Checked();
  other.Checked();
  if (Main().Text() != other.Main().Text()) return false;
  for (int b = 0; b < 2; ++b) {
    if (bounds_[b].kind != other.bounds_[b].kind) return false;
    const auto& x = GetBound(b).components;
    const auto& y = other.GetBound(b).components;
    // Bound texts are compared only when both entries have the bound; otherwise the kinds compared
    // above decide alone.
    if (x && y && x->Text() != y->Text()) return false;
  }
  if (order_display_ != other.order_display_) return false;
  if (notes_.Count() != other.notes_.Count()) return false;
  for (int i = 0; i < notes_.Count(); ++i)
    if (notes_.Get(i) != other.notes_.Get(i)) return false;
  return true;
}

int TVaskDer::CompareDuty(const TVaskDer& other) const {
  static const ASum kEmpty{};
  // CompareASum takes pointers to non-const sums, so it gets copies and the record stays
  // untouched. Each entry uses its own column, which lets a current-column entry be compared with
  // a column-8 one.
  ASum a = Checked().StageOf(column_) ? *StageOf(column_) : kEmpty;
  ASum b = other.Checked().StageOf(column_) ? *other.StageOf(column_) : kEmpty;
  return CompareASum(&a, &b);
}

char TVaskDer::GetClaveLiq(std::uint8_t origin, const char* country) const {
  if (!Checked().line_) return 0;
  // The top bit of the origin is masked off: 0x83 asks for group 3.
  const char* key = AgrGetClaveLiq(ac_, line_, origin & 0x7F, country);
  return key && *key ? key[0] : 0;
}

void TVaskDer::AddDumpCountry(const std::string& code) {
  if (CountryListContains(Checked().dump_, code)) return;
  dump_ += (dump_.empty() ? "" : ", ") + code;
}

// ---- TVaskDerFull

namespace {
// The shown text of the entry being made (entries are made one at a time):
// the stored one but for kinds 1 and 2.
std::string_view ShownScratch(std::string_view stored, std::uint8_t kind) {
  // For kinds 1 and 2 the view points into a buffer that the next such call overwrites.
  // TVaskDer::Remake copies it into text_ before that can happen.
  if (kind != TVaskDer::kPreference && kind != TVaskDer::kMeasure) return stored;
  static thread_local std::string shown;
  ShowEntryText(stored, kind, shown);
  return shown;
}
}  // namespace

TVaskDerFull::TVaskDerFull(TVaskOrig* group, const DutyReadContext& context, TVaskDer::Kind kind,
                           std::string_view text, ADuty* line)
    : der_(group, context, context.column, line, ShownScratch(text, kind), kind),
      group_(group),
      context_(context),
      line_(line),
      kind_(kind) {}

TVaskDer* TVaskDerFull::Final() const {
  if (!context_.canary) return nullptr;
  if (!final_) {
    // The text passed on is the one already shown, so it does not go through ShownScratch again.
    final_.emplace(group_, context_, kFinalStage, line_, der_.GetText(), kind_);
    // Countries added before this first use are copied here; later ones reach both entries through
    // AddDumpCountry.
    final_->dump_ = der_.Checked().dump_;
  }
  return &*final_;
}

void TVaskDerFull::Remake(TVaskOrig* group, const DutyReadContext& context, TVaskDer::Kind kind,
                          std::string_view text, ADuty* line) {
  der_.Remake(group, context, context.column, line, ShownScratch(text, kind), kind);
  group_ = group;
  context_ = context;
  line_ = line;
  kind_ = kind;
  // The twin belongs to the old line, so it is dropped and made again on demand. A pointer from an
  // earlier Final dangles after this, whereas der_ keeps its address.
  final_.reset();
}

void TVaskDerFull::AddDumpCountry(const std::string& code) {
  der_.AddDumpCountry(code);
  if (final_) final_->AddDumpCountry(code);
}

// ---- TVaskOrig

TVaskOrig::TVaskOrig(int index) : index_(index), name_(OriginGroupName(index)) {
  SetUpNoteList(NotasRegCom, "TVaskOrig.NotasRegCom");
}

const char* TVaskOrig::Name() const {
  return OriginGroupName(index_);
}

void TVaskOrig::Clear() {
  kind01_.clear();
  kind2_.clear();
  kind3_.clear();
  all_.clear();
  // The entry objects stay in owned_; a count of zero only marks them all free for reuse. The
  // views must be emptied along with it, as they point to those objects.
  made_ = 0;
  Regime.clear();
  DumpCountries.clear();
  Aiem.clear();
  AiemNote = 0;
  NotasRegCom.Clear();
}

void TVaskOrig::Add(const DutyReadContext& context, TVaskDer::Kind kind, std::string_view text,
                    std::uint32_t line, TVaskDerFullList* view) {
  // The line may resolve to nil, in which case the entry is still made but stays empty.
  ADuty* duty = VaskLine(context.ac, line);
  // An entry of an earlier read is made again where there is one: the
  // same as a new entry, without its allocations.
  if (made_ < owned_.size())
    owned_[made_]->Remake(this, context, kind, text, duty);
  else
    owned_.push_back(std::make_unique<TVaskDerFull>(this, context, kind, text, duty));
  // Entries below made_ belong to this read. After a read of five entries, one of three remakes
  // the first three and leaves two waiting, out of reach of the views.
  TVaskDerFull* entry = owned_[made_++].get();
  all_.push_back(entry);
  view->push_back(entry);
}

void TVaskOrig::Load(const AOrigin& o, const DutyReadContext& context) {
  Clear();
  std::string converted;
  auto pool_text = [&](const VaskCell32& cell) {
    // `converted` is shared by all texts of the load. That works because Add copies each text into
    // its entry before the next one is converted.
    const char* text = VaskText(context.ac, cell.get());
    return AnsiView(text ? text : "", converted);
  };
  // The base entry is added first and whatever main_count says: Base() takes the front of the
  // list, and the searches by country skip index 0.
  Add(context, TVaskDer::kBase, name_, o.main[0].get(), &kind01_);
  // Slot 0 is the base line, so a main_count of 3 gives two preferences, from slots 1 and 2.
  for (int i = 1; i < std::min<int>(o.main_count, kMainSlots); ++i)
    Add(context, TVaskDer::kPreference, pool_text(o.country[i]), o.main[i].get(), &kind01_);
  for (int i = 0; i < std::min<int>(o.pct_count, kListSlots); ++i)
    Add(context, TVaskDer::kMeasure, pool_text(o.pct_text[i]), o.pct[i].get(), &kind2_);
  // The code is a single character without a terminator of its own, so strnlen looks at one byte;
  // a NUL there gives an empty text.
  for (int i = 0; i < std::min<int>(o.amp_count, kListSlots); ++i)
    Add(context, TVaskDer::kCode,
        AnsiView(std::string_view(o.amp_code[i], strnlen(o.amp_code[i], 1)), converted),
        o.amp[i].get(), &kind3_);
}

TVaskDerFull* TVaskOrig::FindEntryByCountry(const std::string& code) const {
  // The base entry is skipped because its text is the group's name, not a list of countries.
  for (std::size_t i = 1; i < kind01_.size(); ++i)
    if (CountryListContains(kind01_[i]->Der().GetText(), code)) return kind01_[i];
  return nullptr;
}

void TVaskOrig::AddDumpCountry(const std::string& code) {
  if (!CountryListContains(DumpCountries, code))
    DumpCountries += (DumpCountries.empty() ? "" : ", ") + code;
  // The base entry stands for the countries that no preference names, so it takes the code only
  // when the search finds none.
  if (!FindEntryByCountry(code) && Base()) Base()->AddDumpCountry(code);
  // Unlike FindEntryByCountry, this does not stop at the first match: each preference naming the
  // country gets it.
  for (std::size_t i = 1; i < kind01_.size(); ++i)
    if (CountryListContains(kind01_[i]->Der().GetText(), code)) kind01_[i]->AddDumpCountry(code);
  for (TVaskDerFull* e : kind2_) {
    const std::string& text = e->Der().GetText();
    // The two-character prefix is cut off first, so that it is not searched as part of a country
    // code.
    if (text.size() > 2 && CountryListContains(std::string_view(text).substr(2), code))
      e->AddDumpCountry(code);
  }
  for (TVaskDerFull* e : kind3_) e->AddDumpCountry(code);
}

}  // namespace velor::tariff
