#include "tariff/dutyrecord.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "codepage/codepage.h"
#include "tariff/countries.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/desctable.h"
#include "tariff/dutytables.h"
#include "tariff/ordertable.h"
#include "tariff/tablespec.h"

namespace velor::tariff {

namespace {

// FILE-D's keys, in table order; CFILE-D has CODE alone.
enum : int { kDutyKeyCode = 0, kDutyKeyRef = 1 };

bool g_show_errors = true;

constexpr std::size_t kFindCodeMax = 32;

}  // namespace

TVaskDerFull* FindEntryForPais(const TVaskOrig& group, const TDBPais* country) {
  return country ? group.FindEntryByCountry(country->Sigla()) : nullptr;
}

void ResetDutyRecordState() {
  g_show_errors = true;
}

// ---- TDBDerCan

TDBDerCan::TDBDerCan() {
  dblayer::TDB* db = CanaryDutyTable();
  if (!IsOpenTable(db)) throw foundation::Exception("TDBDerCan: dbDc no init!");
  SetDB(db);
}

bool TDBDerCan::FindKey(const TCodeKey& key) {
  dblayer::TDB& db = OpenDB();
  db.SelectKey(kDutyKeyCode);
  db.SetKeyBytes(key, CodeKeyLen());
  return ReadRecord(dblayer::kModeEqual);
}

// ---- the tables the decode consults

// The description as the anti-dumping step reads it: the key, the indent
// level and the anti-dumping items of the line, nothing else decoded. Not in
// an anonymous namespace: TDBDer::Lookups holds one.
class DumpItemsDesc : public TDescDB {
 public:
  DumpItemsDesc() {
    OnRead = [this](dblayer::TAbstractRecord&, bool&) { DecodeDumpItems(); };
    // Read once for every code decoded: one engine call a line.
    SetWholeRecordReads(true);
  }
};

class TDBDer::Lookups : public DutyLookups {
 public:
  explicit Lookups(TDBDer& owner) : owner_(owner) {}

  bool CanaryRecord(const TCodeKey& key, std::string& record) override {
    TDBDerCan can;
    if (!can.FindKey(key)) return false;
    record.assign(reinterpret_cast<const char*>(can.Data()), can.LastLength());
    return true;
  }

  // FILE-M is read once for each order; a miss shows nothing, so misses are
  // remembered too.
  bool FindOrder(const char* digits, TOrderBlock& block, std::uint16_t& value) override {
    auto [at, added] = orders_.try_emplace(digits);
    if (added) {
      if (!orders_table_) orders_table_ = std::make_unique<TDBMpk>();
      try {
        if (orders_table_->FindOrden(digits))
          at->second = std::make_unique<Order>(Order{orders_table_->Block(),
                                                     orders_table_->OrderValue()});
      } catch (...) {
        orders_.erase(at);
        throw;
      }
    }
    if (!at->second) return false;
    block = at->second->block;
    value = at->second->value;
    return true;
  }

  // FILE-I is read once for each code. The description keeps the class
  // default of ShowErrors: a code without a description line says so as any
  // description read does, so while that default is on such a code is read
  // again every time (a read that raised is never remembered).
  bool DumpLines(const TCodeKey& key, std::string& dump_text,
                 std::vector<std::string>& lines) override {
    KeyBytes bytes{};
    std::memcpy(bytes.data(), key, static_cast<std::size_t>(CodeKeyLen()));
    const std::int32_t* known = dumps_.Find(bytes);
    if (!known && !walked_ && ++keyed_reads_ > kKeyedReadsBeforeWalk) {
      LearnPlainDescriptions();
      known = dumps_.Find(bytes);
    }
    if (known && (*known != kNoDescription || !TCustomDesc::GetShowErrors())) {
      if (*known == kNoDescription) return false;
      if (*known == kNoDumpText) return true;
      const DumpItems& items = dump_items_[static_cast<std::size_t>(*known)];
      dump_text = items.text;
      lines = items.lines;
      return true;
    }
    if (!desc_) desc_ = std::make_unique<DumpItemsDesc>();
    desc_->ShowErrors = TCustomDesc::GetShowErrors();
    if (!desc_->ReadCode(key)) {
      dumps_.Put(bytes, kNoDescription);
      return false;
    }
    dump_text = desc_->DumpText();
    if (dump_text.empty()) {
      dumps_.Put(bytes, kNoDumpText);
      return true;
    }
    foundation::XStringList list;
    desc_->GetDumpLines(list);
    for (int i = 0; i < list.Count(); ++i) lines.emplace_back(list.GetStr(i) ? list.GetStr(i) : "");
    dumps_.Put(bytes, static_cast<std::int32_t>(dump_items_.size()));
    dump_items_.push_back({dump_text, lines});
    return true;
  }

  // A reader that goes on to many codes (notes, report, export, a walk of
  // the tariff) reads every description line once in one walk of FILE-I,
  // much cheaper than a keyed read a code, and takes from it which codes'
  // lines have no anti-dumping items and decode without fail: those need no
  // read by key. A line that needs its decode, a key that FILE-I holds
  // twice or not at all, and every code while the browsing filters of the
  // descriptions are in force (they move a read on to another line) are
  // still read by key. A walk that fails teaches nothing.
  void LearnPlainDescriptions() {
    walked_ = true;
    if (DisplayCodeLen() < ShortCodeLen() || MaxLevel() >= 0) return;
    dblayer::TDB* table = dbTextGetFile();
    if (!IsOpenTable(table)) return;
    const std::size_t key_length = static_cast<std::size_t>(CodeKeyLen());
    struct Line {
      KeyBytes key;
      bool plain;
    };
    std::vector<Line> seen;
    try {
      dblayer::TDBVarRecord line;
      line.SetDB(table);
      line.ShowErrors = false;
      line.SetWholeRecordReads(true);
      table->SelectKey(kDescKeyRef);
      for (bool ok = line.ReadRecord(dblayer::kModeFirst); ok;
           ok = line.ReadRecord(dblayer::kModeNext)) {
        const char* record = reinterpret_cast<const char*>(line.Data());
        const std::size_t length = line.LastLength();
        // A key cut short by a NUL is searched by a shorter text.
        if (length < key_length || strnlen(record, key_length) != key_length) continue;
        Line l{};
        std::memcpy(l.key.data(), record, key_length);
        l.plain = !DescRecordNeedsDecode(record, length);
        seen.push_back(l);
      }
      if (line.LastCode() != dblayer::kCodeNoMoreRecords) return;
    } catch (const std::exception&) {
      return;
    }
    std::sort(seen.begin(), seen.end(),
              [](const Line& a, const Line& b) { return a.key < b.key; });
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const bool twice = (i > 0 && seen[i - 1].key == seen[i].key) ||
                         (i + 1 < seen.size() && seen[i + 1].key == seen[i].key);
      if (seen[i].plain && !twice && !dumps_.Find(seen[i].key))
        dumps_.Put(seen[i].key, kNoDumpText);
    }
  }

  // FILE-P is read once for each country found; a miss shows its message
  // every time.
  bool CountryOrigins(const std::string& sigla, std::string& letters) override {
    if (const auto at = origins_.find(sigla); at != origins_.end()) {
      letters = at->second;
      return true;
    }
    TDBPais country;
    if (!country.FindSigla(sigla.c_str())) return false;
    letters.clear();
    for (int i = 0; i < country.OrigCount(); ++i) letters += country.GetOrig(i);
    origins_.emplace(sigla, letters);
    return true;
  }

  const foundation::XStringList* Units() override { return GetSymbolList(SymbolList::kAN); }
  const foundation::XStringList* Levies() override { return GetSymbolList(SymbolList::kEX); }

  void Fail(const std::string& text) override { owner_.Error(text); }
  void Message(const std::string& text) override { owner_.Message(text); }

 private:
  using KeyBytes = std::array<char, sizeof(TCodeKey)>;
  static_assert(sizeof(KeyBytes) > 8 && sizeof(KeyBytes) <= 16);

  // Code keys to numbers, by open addressing: a look-up mostly touches one
  // slot.
  class CodeKeyTable {
   public:
    // The number of `key`, or nil.
    std::int32_t* Find(const KeyBytes& key) {
      if (slots_.empty()) return nullptr;
      for (std::size_t i = Hash(key) & Mask();; i = (i + 1) & Mask()) {
        Slot& slot = slots_[i];
        if (!slot.used) return nullptr;
        if (slot.key == key) return &slot.value;
      }
    }
    // Sets the number of `key`.
    void Put(const KeyBytes& key, std::int32_t value) {
      if (std::int32_t* known = Find(key)) {
        *known = value;
        return;
      }
      if ((used_ + 1) * 2 > slots_.size()) Grow();
      Place(key, value);
      ++used_;
    }

   private:
    struct Slot {
      KeyBytes key;
      std::int32_t value;
      bool used;
    };
    static std::size_t Hash(const KeyBytes& key) {
      std::uint64_t a, b = 0;
      std::memcpy(&a, key.data(), 8);
      std::memcpy(&b, key.data() + 8, key.size() - 8);
      std::uint64_t h = (a ^ (b * 0x9E3779B97F4A7C15u)) * 0xBF58476D1CE4E5B9u;
      return static_cast<std::size_t>(h ^ (h >> 31));
    }
    std::size_t Mask() const { return slots_.size() - 1; }
    void Place(const KeyBytes& key, std::int32_t value) {
      std::size_t i = Hash(key) & Mask();
      while (slots_[i].used) i = (i + 1) & Mask();
      slots_[i] = Slot{key, value, true};
    }
    void Grow() {
      std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
      old.swap(slots_);
      for (const Slot& slot : old)
        if (slot.used) Place(slot.key, slot.value);
    }

    std::vector<Slot> slots_;  // a power of two of them, at most half used
    std::size_t used_ = 0;
  };

  struct DumpItems {
    std::string text;
    std::vector<std::string> lines;
  };
  struct Order {
    TOrderBlock block;
    std::uint16_t value;
  };

  TDBDer& owner_;
  // Made on first use and kept for the reads after it.
  std::unique_ptr<TDBMpk> orders_table_;
  std::unique_ptr<DumpItemsDesc> desc_;
  // What the reads so far found. The tables are read-only while open, and
  // the owner's FILE-D table is closed for good with the database (opening
  // it again makes new tables), so nothing here outlives what it was read
  // from. Each code read: without a description, without anti-dumping
  // text, or its items' index in dump_items_.
  static constexpr std::int32_t kNoDescription = -2, kNoDumpText = -1;
  CodeKeyTable dumps_;
  std::vector<DumpItems> dump_items_;
  // Descriptions read by key so far, and whether FILE-I has been walked
  // (LearnPlainDescriptions). A look at one code reads by key; the walk
  // pays once a reader has gone on to this many codes.
  static constexpr int kKeyedReadsBeforeWalk = 256;
  int keyed_reads_ = 0;
  bool walked_ = false;
  std::unordered_map<std::string, std::string> origins_;
  std::unordered_map<std::string, std::unique_ptr<Order>> orders_;
};

// ---- TDBDer

TDBDer::TDBDer() : lookups_(std::make_unique<Lookups>(*this)) {
  dblayer::TDB* db = DutyTable();
  if (!IsOpenTable(db)) throw foundation::Exception("TDBDer: FdbD no init!");
  SetDB(db);
  ShowErrors = g_show_errors;
  OnRead = [this](dblayer::TAbstractRecord&, bool& accept) { Decode(accept); };
  // Every read is decoded whole: position and fetch in one engine call.
  SetWholeRecordReads(true);
}

TDBDer::~TDBDer() = default;

void TDBDer::SetShowErrors(bool on) {
  g_show_errors = on;
}

bool TDBDer::GetShowErrors() {
  return g_show_errors;
}

void TDBDer::Decode(bool& /*accept*/) {
  const std::uint32_t position = OpenDB().CurrentPosition();
  has_walk_position_ = true;
  walk_position_ = position;
  decoded_.Decode(reinterpret_cast<const char*>(Data()), LastLength(), position, IsCanaryMode(),
                  DutyColumn(), *lookups_);
}

bool TDBDer::ReadRecord(int mode) {
  dblayer::TDB& db = OpenDB();
  if (mode == dblayer::kModeFirst || mode == dblayer::kModeLast) {
    db.SelectKey(kDutyKeyRef);
  } else if (mode == dblayer::kModeNext || mode == dblayer::kModePrevious) {
    if (!has_walk_position_) return false;
    db.SelectKey(kDutyKeyRef);
    // The engine steps from its current record; another record on this
    // table may have moved it: then it is put back on the one decoded last.
    bool placed = false;
    try {
      placed = db.CurrentPosition() == walk_position_;
    } catch (const foundation::Exception&) {
      placed = false;  // no current record
    }
    if (!placed) {
      ReadEvent decode = std::move(OnRead);
      OnRead = nullptr;
      try {
        placed = TDBVarRecord::ReadPosition(walk_position_);
      } catch (const foundation::Exception&) {
        placed = false;
      }
      OnRead = std::move(decode);
    }
    if (!placed) return false;
  } else {
    db.SelectKey(kDutyKeyCode);
  }
  if (TDBVarRecord::ReadRecord(mode)) return true;
  const std::int32_t code = LastCode();
  if (code == 0) return false;
  if (code == dblayer::kCodeNoMoreRecords) {
    Message(mode == dblayer::kModePrevious
                ? "Esta es la primera partida del arancel."
                : std::string(codepage::Ansi("Esta es la última partida del arancel.")));
  } else if (const std::string& sought = SearchText(); sought.size() > 2 && sought[2] == ' ') {
    Message(std::string(codepage::Ansi("Capítulo no introducido en la base de datos.")));
  } else {
    MessageFmt("No existe la partida  \"%s\".", {sought});
  }
  return false;
}

bool TDBDer::ReadPosition(std::uint32_t position) {
  OpenDB().SelectKey(kDutyKeyRef);
  if (!TDBVarRecord::ReadPosition(position)) Error("TDBDer.ReadPosition");
  return true;
}

bool TDBDer::FindKey(const char* key) {
  if (!key) return false;
  std::memset(search_key_, 0, sizeof search_key_);
  std::memcpy(search_key_, key, static_cast<std::size_t>(CodeKeyLen()));
  search_key_pending_ = true;
  dblayer::TDB& db = OpenDB();
  db.SelectKey(kDutyKeyCode);
  db.SetKeyBytes(key, CodeKeyLen());
  return ReadRecord(dblayer::kModeEqual);
}

bool TDBDer::FindCode(const char* text) {
  if (!text) return false;
  std::string t(text, strnlen(text, kFindCodeMax));
  t = t.substr(0, t.find(' '));
  search_text_ = t;
  search_key_pending_ = false;
  dblayer::TDB& db = OpenDB();
  db.SelectKey(kDutyKeyCode);
  db.SetKeyStr(t.substr(0, static_cast<std::size_t>(CodeKeyLen())));
  return ReadRecord(dblayer::kModePrefix);
}

const std::string& TDBDer::SearchText() const {
  if (search_key_pending_) {
    search_key_pending_ = false;
    search_text_ = SoughtCodeText(search_key_);
  }
  return search_text_;
}

TVaskOrig& TDBDer::OrigGroup(int index) {
  if (index < 0 || index >= kOriginGroupCount)
    throw foundation::Exception("TDBDer.OrigGroup: Index out of bounds");
  return decoded_.Group(index);
}

void TDBDer::Clear() {
  decoded_.Clear();
}

}  // namespace velor::tariff
