// Accessors over a parsed record: the preference-key digit of a line and the
// short names of bound kinds.
#include <algorithm>
#include <cstring>

#include "agr_internal.h"

namespace vask {
namespace {

constexpr int kGroupT = 4;

// The final stage of a line's duty, or an empty sum when the line has none.
const ASum* FinalDuty(const ACode* ac, const ADuty* line) {
  static const ASum kEmpty{};
  if (line == nullptr) return &kEmpty;
  const ASum* block = VaskSumBlock(ac, line->duty.get());
  return block ? &block[kFinalStage] : &kEmpty;
}

int NoteCount(const ADuty& d) {
  return std::clamp(d.note_count.get_signed(), 0, kMaxNotes);
}

// Same notes (as sorted lists) and the same order-number text.
bool IsTwin(const ADuty& a, const ADuty& b) {
  int n = NoteCount(a);
  if (n != NoteCount(b)) return false;
  std::int32_t na[kMaxNotes], nb[kMaxNotes];
  for (int i = 0; i < n; ++i) {
    na[i] = a.notes[i].get_signed();
    nb[i] = b.notes[i].get_signed();
  }
  for (int i = 1; i < n; ++i)  // insertion sort of at most 10 numbers
    for (int k = i; k > 0 && na[k - 1] > na[k]; --k) std::swap(na[k - 1], na[k]);
  for (int i = 1; i < n; ++i)
    for (int k = i; k > 0 && nb[k - 1] > nb[k]; --k) std::swap(nb[k - 1], nb[k]);
  return std::equal(na, na + n, nb) && strncmp(a.order, b.order, sizeof a.order) == 0;
}

enum class Listed { kNowhere, kMain, kAmp, kPct };

// Where the first group that lists the line lists it: main list, then "&",
// then "%", groups in order 0..6.
Listed FindLine(const ACode* ac, std::uint32_t ref) {
  for (const AOrigin& o : ac->origin) {
    for (int k = 0; k < std::min<int>(o.main_count, kMainSlots); ++k)
      if (o.main[k].get() == ref) return Listed::kMain;
    for (int k = 0; k < std::min<int>(o.amp_count, kListSlots); ++k)
      if (o.amp[k].get() == ref) return Listed::kAmp;
    for (int k = 0; k < std::min<int>(o.pct_count, kListSlots); ++k)
      if (o.pct[k].get() == ref) return Listed::kPct;
  }
  return Listed::kNowhere;
}

bool ListHoldsTwin(const ACode* ac, const VaskCell32* list, int count, const ADuty& line) {
  for (int k = 0; k < std::min(count, kListSlots); ++k) {
    const ADuty* other = VaskLine(ac, list[k].get());
    if (other && IsTwin(*other, line)) return true;
  }
  return false;
}

int Chapter(const ACode* ac) {
  int value = 0;
  for (int k = 0; k < 2 && ac->code[k] >= '0' && ac->code[k] <= '9'; ++k)
    value = value * 10 + (ac->code[k] - '0');
  return value;
}

bool HasNote(const ADuty& d, std::int32_t note) {
  for (int k = 0; k < NoteCount(d); ++k)
    if (d.notes[k].get_signed() == note) return true;
  return false;
}

}  // namespace
}  // namespace vask

using namespace vask;

extern "C" {

const char* AgrGetClaveLiq(ACode* ac, ADuty* line, int /*origin*/, const char* country) {
  static const char* const kKey[] = {"0", "1", "2", "3", "4"};
  int o = line->origin;
  if (o == kGroupT) return kKey[1];
  if (o == 0) return kKey[0];
  // Group T may have no main line: then its duty is an empty sum.
  ASum* own = const_cast<ASum*>(FinalDuty(ac, line));
  ASum* ter = const_cast<ASum*>(FinalDuty(ac, VaskLine(ac, ac->origin[kGroupT].main[0].get())));
  int c = CompareASum(own, ter);
  bool not_lower = c == 0 || c == 1;
  int key;
  if (country != nullptr && std::strcmp(country, "SM") == 0) {
    key = not_lower ? 1 : 4;
  } else if (country != nullptr && std::strcmp(country, "AD") == 0) {
    key = not_lower ? 1 : Chapter(ac) > 24 ? 4 : 3;
  } else if (country != nullptr && std::strcmp(country, "TR") == 0) {
    key = not_lower ? 1 : HasNote(*line, 600) ? 4 : 3;
  } else {
    key = not_lower ? 1 : (o == 5 || o == 6) ? 2 : 3;
  }
  if (key != 1) {
    // A special measure of another group whose twin group T lists applies
    // as T's.
    auto at = reinterpret_cast<std::uintptr_t>(line), base = reinterpret_cast<std::uintptr_t>(ac);
    Listed where = Listed::kNowhere;
    if (at >= base && at - base < kACodeSize) {
      auto ref = static_cast<std::uint32_t>(at - base);
      if (VaskLine(ac, ref) == line) where = FindLine(ac, ref);
    }
    const AOrigin& t = ac->origin[kGroupT];
    if ((where == Listed::kAmp || where == Listed::kPct) &&
        (ListHoldsTwin(ac, t.amp, t.amp_count, *line) ||
         ListHoldsTwin(ac, t.pct, t.pct_count, *line)))
      key = 1;
  }
  return kKey[key];
}

const char* AgrMinName(unsigned kind) {
  static const char* const kNames[] = {"", "mp", "MP", "me", "ME"};
  return kind <= 4 ? kNames[kind] : "";
}

}  // extern "C"
