// The duties of one code rebuilt as objects: seven origin groups
// (TVaskOrig), each with its entries (TVaskDerFull, one TVaskDer per duty
// column), each entry with the components of its duty and bounds
// (TVaskTribList of TVaskTrib).
//
// Entries read the measure record (ACode) of the read that made them through
// the resolvers of vask32.h only; their components and, in Canary mode,
// their column-8 twins are made on first use, from that same read. Every
// object here is rebuilt by the next read of the owning record and invalid
// after it: a TVaskDer keeps the read generation it was made in, and debug
// builds check it on use. A group keeps its entry objects and makes them
// again for the next read, so an entry pointer kept past a read may name an
// entry of the new read (one the new read did not make again fails the
// check).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/xlistint.h"
#include "foundation/xstringlist.h"
#include "tariff/orders.h"
#include "vask32.h"

namespace velor::tariff {

class TVaskOrig;
class DutyLookups;

// An OEM text of a record in ANSI (plain ASCII, what most duty texts are,
// as it is).
std::string AnsiText(std::string oem);

// What one read looks up, each looked up once: the unit and levy texts of
// the AN and EX lists, the FILE-M records of its orders (a Canary read's
// two columns share them). Nil look-ups find nothing.
class DutyReadCache {
 public:
  explicit DutyReadCache(DutyLookups* lookups) : lookups_(lookups) {}
  // Forgets what it looked up, for a new read through `lookups`.
  void Reset(DutyLookups* lookups);
  const std::string& Unit(std::uint8_t code);
  const std::string& Levy(std::uint8_t code);
  // The order's decoded first record, or nil when FILE-M does not hold it.
  const std::pair<TOrderBlock, std::uint16_t>* Order(const std::string& digits);

 private:
  DutyLookups* lookups_;
  std::vector<std::pair<std::uint8_t, std::string>> units_, levies_;
  std::vector<std::pair<std::string, std::unique_ptr<std::pair<TOrderBlock, std::uint16_t>>>>
      orders_;
};

// What the entries need of the read that builds them.
struct DutyReadContext {
  ACode* ac = nullptr;                        // the parsed record (owned by the reader)
  DutyReadCache* cache = nullptr;             // FILE-M, AN and EX, looked up once a read
  bool canary = false;                        // Canary mode: a second column-8 entry
  int column = 6;                             // the current duty column
  const std::uint64_t* generation = nullptr;  // the reader's read counter
};

// One component of a duty stage.
struct TVaskTrib {
  enum Kind : std::uint8_t { kPct = 0, kExac = 1, kSpec = 2 };
  Kind kind = kPct;
  std::string number;     // kPct, kSpec: "12,8" with the system's decimal separator
  std::uint8_t code = 0;  // kSpec: the unit byte; kExac: the levy byte
  std::string name;       // kSpec: the unit text; kExac: the levy text ("" when unlisted)
  std::string qualifier;  // "(R)" or empty
  std::string text;       // the component as shown, without its separator
};

// The components of one stage in summand order and their joined text
// ("12,8 % + 303,4 EUR/100 kg").
class TVaskTribList {
 public:
  // An empty list for a missing stage.
  TVaskTribList() = default;
  TVaskTribList(const ASum& sum, DutyReadCache* cache);

  const std::vector<TVaskTrib>& Items() const { return items_; }
  const std::string& Text() const { return text_; }

 private:
  std::vector<TVaskTrib> items_;
  std::string text_;
};

// The short text of a unit byte from the AN list lines / of a levy byte from
// the EX list lines ("" when no line matches). Nil lists match nothing.
std::string UnitName(const foundation::XStringList* units, std::uint8_t code);
std::string LevyName(const foundation::XStringList* levies, std::uint8_t code);

// An entry's text as shown from the stored one, into `shown` (its storage
// kept): the country codes of kinds 1 (three characters or more) and 2 (more
// than four, after the two-character prefix) sorted, "," shown as ", ";
// other kinds as stored.
void ShowEntryText(std::string_view stored, std::uint8_t kind, std::string& shown);

// One duty entry in one column.
class TVaskDer {
 public:
  enum Kind : std::uint8_t { kBase = 0, kPreference = 1, kMeasure = 2, kCode = 3 };

  struct Bound {
    std::unique_ptr<TVaskTribList> components;  // nil: no bound, or its stage is empty
    std::uint8_t kind = 0;
    const char* name = "";  // AgrMinName of the kind ("MP"), the library's text
  };

  // `line` may be nil (a group without a main line): no components, no
  // notes, no order. `text` is the text as shown (ShowEntryText).
  TVaskDer(TVaskOrig* group, const DutyReadContext& context, int column, ADuty* line,
           std::string_view text, Kind kind);
  // Makes the entry again for another line or read: the same as a new one
  // made with these arguments (the texts' storage is kept for the next).
  void Remake(TVaskOrig* group, const DutyReadContext& context, int column, ADuty* line,
              std::string_view text, Kind kind);
  TVaskDer(const TVaskDer&) = delete;
  TVaskDer& operator=(const TVaskDer&) = delete;

  Kind GetKind() const { return Checked().kind_; }
  TVaskOrig* Group() const { return Checked().group_; }
  int Column() const { return column_; }
  // The text as shown: codes of kinds 1 and 2 sorted, "," as ", ".
  const std::string& GetText() const { return Checked().text_; }
  // The components are built on first use, from the same read.
  const TVaskTribList& Main() const;
  const Bound& GetBound(int i) const;
  const foundation::XListInt& Notas() const { return Checked().notes_; }
  const std::string& OrderDisplay() const { return Checked().order_display_; }
  // Whether FILE-M holds the order; then its block and further value.
  bool HasOrderBlock() const { return Checked().block_ != nullptr; }
  // All texts empty when FILE-M does not hold the order.
  const TOrderBlock& OrderBlock() const;
  std::uint16_t OrderValue() const { return Checked().order_value_; }
  // The group whose letter the line carries (-1 without a line).
  int OriginIndex() const { return Checked().origin_; }
  const ADuty* Duty() const { return Checked().line_; }
  const std::string& DumpCountries() const { return Checked().dump_; }

  // The country codes: kind 1 the whole text, kind 2 the text after its
  // two-character prefix, split at ", "; other kinds none.
  std::vector<std::string> GetCountries() const;
  void GetCountryList(foundation::XStringList& list) const;
  bool HasNotasDerechos() const;   // kind 0 or 1 with notes
  bool HasNotasReduccion() const;  // kind 2 or 3 with notes
  // Same main text, bound kinds, bound texts where present, order display
  // and notes in the same order.
  bool IsEqual(const TVaskDer& other) const;
  // CompareASum of the two duties at this entry's column (a missing line is
  // an empty sum): 0 equal, 1 this greater, -1 smaller, 2 not comparable.
  int CompareDuty(const TVaskDer& other) const;
  // The first character of AgrGetClaveLiq for this line, the origin masked
  // to 7 bits; 0 for an empty result or without a line.
  char GetClaveLiq(std::uint8_t origin, const char* country) const;
  // Appends `code` to the entry's anti-dumping countries (", " between)
  // unless they hold it already.
  void AddDumpCountry(const std::string& code);

  // Whether the entry belongs to its reader's last read.
  bool IsCurrent() const { return generation_ == *current_; }

  friend class TVaskDerFull;

 private:
  const TVaskDer& Checked() const;
  const ASum* StageOf(int column) const;
  void BuildComponents() const;

  TVaskOrig* group_ = nullptr;
  ACode* ac_ = nullptr;
  int column_ = 0;
  ADuty* line_ = nullptr;
  Kind kind_ = kBase;
  std::string text_;
  DutyReadCache* cache_ = nullptr;
  mutable bool built_ = false;
  mutable TVaskTribList main_;
  mutable Bound bounds_[2];  // kinds and names at once, components with main_
  bool has_bound_[2] = {false, false};
  foundation::XListInt notes_;
  std::string order_display_;
  std::unique_ptr<TOrderBlock> block_;  // nil unless FILE-M holds the order
  std::uint16_t order_value_ = 0;
  int origin_ = -1;
  std::string dump_;
  std::uint64_t generation_ = 0;
  const std::uint64_t* current_ = nullptr;
};

// An entry: the current column's TVaskDer and, in Canary mode, the column-8
// one of the same line.
class TVaskDerFull {
 public:
  TVaskDerFull(TVaskOrig* group, const DutyReadContext& context, TVaskDer::Kind kind,
               std::string_view text, ADuty* line);
  // The same as a new entry made with these arguments.
  void Remake(TVaskOrig* group, const DutyReadContext& context, TVaskDer::Kind kind,
              std::string_view text, ADuty* line);
  TVaskDer& Der() { return der_; }
  const TVaskDer& Der() const { return der_; }
  // Nil outside Canary mode. Made on first use from the same read, with the
  // anti-dumping countries the current-column entry has by then.
  TVaskDer* Final() const;
  // Adds an anti-dumping country to both entries.
  void AddDumpCountry(const std::string& code);

 private:
  TVaskDer der_;
  // For the column-8 entry.
  TVaskOrig* group_;
  DutyReadContext context_;
  ADuty* line_;
  TVaskDer::Kind kind_;
  mutable std::optional<TVaskDer> final_;
};

using TVaskDerFullList = std::vector<TVaskDerFull*>;

// Item i of an entry list. requires: 0 <= i < list.size().
inline TVaskDerFull* DerFullItem(const TVaskDerFullList& list, std::size_t i) {
  return list[i];
}

// One origin group of the current read.
class TVaskOrig {
 public:
  explicit TVaskOrig(int index);
  TVaskOrig(const TVaskOrig&) = delete;
  TVaskOrig& operator=(const TVaskOrig&) = delete;

  // Empties the lists, the texts and the numbers.
  void Clear();
  // Rebuilds the entries from measure-record group `origin`: the base entry,
  // the "!" entries, the "%" entries, the "&" entries.
  void Load(const AOrigin& origin, const DutyReadContext& context);

  int Index() const { return index_; }
  const char* Name() const;
  // All entries in order, and the three views by kind (kinds 0 and 1 with
  // the base entry first).
  const TVaskDerFullList& All() const { return all_; }
  const TVaskDerFullList& Preferences() const { return kind01_; }
  const TVaskDerFullList& Measures() const { return kind2_; }
  const TVaskDerFullList& Codes() const { return kind3_; }
  // The base entry; nil before a read.
  TVaskDerFull* Base() const { return all_.empty() ? nullptr : all_.front(); }

  // The first entry of kind 0 or 1 after the base entry whose countries hold
  // `code` (a whole code), or nil.
  TVaskDerFull* FindEntryByCountry(const std::string& code) const;
  // Adds an anti-dumping country to the group and to its entries: the base
  // entry when no preferential entry names it, every preferential and
  // "%" entry naming it, every "&" entry.
  void AddDumpCountry(const std::string& code);

  std::string Regime;                // import trade regime (ANSI, " - " between codes)
  std::string DumpCountries;         // ", " between codes
  std::string Aiem;                  // AIEM text (Canary mode)
  std::int32_t AiemNote = 0;         // its note number, 0 none
  foundation::XListInt NotasRegCom;  // "TVaskOrig.NotasRegCom", sorted, no duplicates

 private:
  // Appends an entry for the line `line` names to the list and to `view`.
  void Add(const DutyReadContext& context, TVaskDer::Kind kind, std::string_view text,
           std::uint32_t line, TVaskDerFullList* view);

  int index_;
  std::string_view name_;  // Name()
  // The entries of the reads so far; the first made_ are the current read's,
  // the others wait to be made again by a later read.
  std::vector<std::unique_ptr<TVaskDerFull>> owned_;
  std::size_t made_ = 0;
  TVaskDerFullList all_, kind01_, kind2_, kind3_;
};

}  // namespace velor::tariff
