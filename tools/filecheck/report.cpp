/*
 * Collects faults and turns them into report text and counts. Sink::Add stores each fault in the
 * Report until its kind reaches a cap, and from then on only counts it in `dropped`. Count adds
 * both, so totals stay exact while the listing stays short.
 */
#include <string>

#include "filecheck/checker_internal.h"
#include "filecheck/filecheck.h"

namespace filecheck {

// Names are looked up by the enum's numeric value, so the table must keep the order of Kind.
std::string_view KindName(Kind kind) {
  static constexpr std::string_view kNames[kKindCount] = {
      "unreadable",
      "header",
      "key",
      "length",
      "page link",
      "page claimed twice",
      "leaked page",
      "free list",
      "item count",
      "order",
      "nan",
      "separator",
      "fill",
      "root",
      "entry count",
      "record count",
      "chain",
      "set page",
      "set list",
      "position",
      "short record",
      "key bytes",
      "indexed twice",
      "keys differ",
      "not indexed",
      "slot walk",
      "slot header",
      "slot list",
      "leaked deleted slot",
  };
  int i = static_cast<int>(kind);
  return i >= 0 && i < kKindCount ? kNames[i] : "?";
}

std::string Fault::Line() const {
  std::string s = file;
  // A negative page means the fault has no page, as in record files, and the line goes straight
  // from file to offset.
  if (page >= 0) s += " page " + std::to_string(page);
  s += " offset " + std::to_string(offset) + ": ";
  s += KindName(kind);
  s += ": " + text;
  return s;
}

bool Report::unreadable() const {
  return Count(Kind::kUnreadable) > 0;
}

size_t Report::Count(Kind kind) const {
  size_t n = 0;
  for (const Fault& f : faults) n += f.kind == kind;
  auto it = dropped.find(kind);
  if (it != dropped.end()) n += it->second;
  return n;
}

std::string Report::Text() const {
  std::string s;
  for (const Fault& f : faults) s += f.Line() + "\n";
  for (const auto& [kind, n] : dropped)
    s += "... and " + std::to_string(n) + " more " + std::string(KindName(kind)) + " faults\n";
  return s;
}

namespace detail {

void Sink::Add(Kind kind, const std::string& file, int64_t page, uint64_t offset,
               std::string text) {
  // A reference, so the increment below updates this kind's own tally; one frequent kind cannot
  // crowd out the others.
  int& listed = listed_[static_cast<int>(kind)];
  if (listed >= kMaxFaultsPerKind) {
    ++report_.dropped[kind];
    return;
  }
  ++listed;
  report_.faults.push_back(Fault{kind, file, page, offset, std::move(text)});
}

}  // namespace detail
}  // namespace filecheck
