/*
 * Verifies a parsed record and renders it as text. CheckACode looks at the record's tag and line
 * count first, then runs CheckLine over the lines in use and CheckGroup over the seven origin
 * groups, stopping at the first non-empty fault string. DumpACode runs none of those checks and
 * instead relies on its own loop limits and null tests while it prints lines, then groups. Both
 * resolve the record's 32-bit references into the pools of its frame, and text in code page 850
 * goes through Utf8 on its way out.
 */
#include "acode_check.h"

#include <cstring>
#include <string_view>

#include "codepage/codepage.h"

namespace vask::testing {
namespace {

using velor::codepage::Page;
using velor::codepage::ToUtf8;

std::string Utf8(std::string_view oem) {
  return ToUtf8(Page::Cp850, oem);
}

// The scan stops at size, so a field that fills its array without a terminating NUL is still read
// within its bounds.
std::string Field(const char* text, std::size_t size) {
  return Utf8(std::string_view(text, strnlen(text, size)));
}

// Whether [ref, ref + size) lies inside the used part of a pool.
bool InUsedPart(const ACode* ac, std::uint32_t ref, std::size_t size) {
  // The high half is a pool number counted from 1 and the low half a byte offset: 0x00020010 means
  // pool[1], offset 16. Number 0 is rejected, so a null reference never counts as inside a pool.
  std::uint32_t number = ref >> 16, offset = ref & 0xFFFF;
  const AgrPoolList* list = VaskFrame(ac)->pools;
  if (number == 0 || static_cast<int>(number) > list->count) return false;
  return offset + size <= list->pool[number - 1]->used;
}

bool TextInUsedPart(const ACode* ac, std::uint32_t ref) {
  if (!InUsedPart(ac, ref, 1)) return false;
  const AgrPool* pool = VaskFrame(ac)->pools->pool[(ref >> 16) - 1];
  // The NUL has to come before the end of the used part; one found beyond it does not count.
  for (std::uint32_t k = ref & 0xFFFF; k < pool->used; ++k)
    if (pool->buffer[k] == 0) return true;
  return false;
}

std::string CheckLine(const ACode* ac, int i) {
  const ADuty& d = ac->line[i];
  std::string at = "line " + std::to_string(i) + ": ";
  std::uint32_t refs[3] = {d.duty.get(), d.bound[0].get(), d.bound[1].get()};
  // The duty is mandatory while bounds may be absent. Returning here also means that the zero case
  // in the loop is reached only with k of 1 or 2, which keeps the index k - 1 valid.
  if (refs[0] == 0) return at + "no duty sum block";
  for (int k = 0; k < 3; ++k) {
    if (refs[k] == 0) {
      if (d.bound_kind[k - 1] != 0) return at + "bound kind without sum block";
      continue;
    }
    // The range test has to come before the block is resolved and its stages are read.
    if (!InUsedPart(ac, refs[k], kSumBlockSize)) return at + "sum block outside the pools";
    const ASum* block = VaskSumBlock(ac, refs[k]);
    for (int st = 0; st < kStageCount; ++st)
      if (block[st].count > 4) return at + "summand count above 4";
    // A bound of kind 0 may still have a block; its place and summand counts are checked, but its
    // stages need not agree.
    if (k > 0 && d.bound_kind[k - 1] == 0) continue;
    // Stage 0 is left out because it holds the base sum, which may differ from the final one.
    for (int st = 1; st < kFinalStage; ++st)
      if (std::memcmp(&block[st], &block[kFinalStage], kASumSize) != 0)
        return at + "stage " + std::to_string(st) + " differs from the final stage";
  }
  if (VaskSumBlock(ac, refs[0])[kFinalStage].count == 0) return at + "empty final duty";
  int notes = d.note_count.get_signed();
  if (notes < 0 || notes > kMaxNotes) return at + "note count out of range";
  if (d.origin > 6) return at + "origin index out of range";
  if (d.final_stage != kFinalStage) return at + "final stage index not 8";
  return "";
}

std::string CheckGroup(const ACode* ac, int g) {
  const AOrigin& o = ac->origin[g];
  std::string at = "group " + std::to_string(g) + ": ";
  auto line_ok = [&](std::uint32_t ref) {
    int i = VaskLineIndex(ref);
    return i >= 0 && i < ac->line_count;
  };
  if (o.main_count > kMainSlots || o.amp_count > kListSlots || o.pct_count > kListSlots)
    return at + "count beyond its list";
  for (int k = 0; k < kMainSlots; ++k) {
    std::uint32_t ref = o.main[k].get(), text = o.country[k].get();
    // Slots past the count must hold neither a line nor a text, so leftovers of an earlier parse
    // show up as faults.
    if (k >= o.main_count) {
      if (ref || text) return at + "main slot past the count in use";
      continue;
    }
    // Slot 0 is special: it may be counted and yet name no line, and it must carry no country
    // text. Slots from 1 on need both.
    if (k == 0 ? (ref != 0 && !line_ok(ref)) : !line_ok(ref)) return at + "bad main-list line";
    if (k == 0 ? text != 0 : !TextInUsedPart(ac, text)) return at + "bad country text";
  }
  for (int k = 0; k < kListSlots; ++k) {
    bool used_amp = k < o.amp_count, used_pct = k < o.pct_count;
    if (used_amp != line_ok(o.amp[k].get()) && (used_amp || o.amp[k].get()))
      return at + "bad \"&\" slot";
    if (!used_amp && (o.amp_code[k][0] || o.amp_code[k][1])) return at + "\"&\" code past count";
    if (used_amp && o.amp_code[k][1] != 0) return at + "\"&\" code without NUL";
    if (used_pct != line_ok(o.pct[k].get()) && (used_pct || o.pct[k].get()))
      return at + "bad \"%\" slot";
    if (used_pct ? !TextInUsedPart(ac, o.pct_text[k].get()) : o.pct_text[k].get() != 0)
      return at + "bad \"%\" text";
  }
  return "";
}

}  // namespace

std::string CheckACode(const ACode* ac) {
  if (ac->tag.get() != kACodeTag) return "tag lost";
  // This has to precede the loops, which index the line array by this count.
  if (ac->line_count > kMaxLines) return "line count above 100";
  for (int i = 0; i < ac->line_count; ++i) {
    std::string fault = CheckLine(ac, i);
    if (!fault.empty()) return fault;
  }
  // Unused lines are compared byte by byte with a zeroed line.
  static const ADuty kZeroLine{};
  for (int i = ac->line_count; i < kMaxLines; ++i)
    if (std::memcmp(&ac->line[i], &kZeroLine, kADutySize) != 0)
      return "line " + std::to_string(i) + " past the count is not zero";
  for (int g = 0; g < 7; ++g) {
    std::string fault = CheckGroup(ac, g);
    if (!fault.empty()) return fault;
  }
  return "";
}

std::string SumText(const ASum& sum) {
  if (sum.count == 0) return "-";
  std::string out;
  // The limit of 4 holds even for a sum whose count was not checked.
  for (int i = 0; i < sum.count && i < 4; ++i) {
    const ASummand& s = sum.summand[i];
    if (i) out += "+";
    // The unit is a single code page byte without a NUL, hence the view of length 1; in UTF-8 it
    // may take more than one byte.
    std::string unit = Utf8(std::string_view(reinterpret_cast<const char*>(&s.unit), 1));
    std::string number = Field(s.number, sizeof s.number);
    if (s.kind == 0)
      out += number + "%";
    else if (s.kind == 1)
      out += "#" + unit;
    else
      out += number + "*" + unit;
    out += Field(s.qualifier, sizeof s.qualifier);
    if (s.at_flag) out += "@";
  }
  return out;
}

std::string DumpACode(const ACode* ac) {
  std::string out = "code " + Field(ac->code, 31) + "\n";
  struct Named {
    const char* name;
    const char* text;
  };
  const Named fields[] = {
      {"field1", ac->field1},       {"field2", ac->field2},   {"field3", ac->field3},
      {"field4", ac->field4},       {"field5", ac->field5},   {"field6", ac->field6},
      {"field7", ac->field7},       {"field8", ac->field8},   {"rce", ac->rce},
      {"can3", ac->can_field3},     {"can4", ac->can_field4}, {"can5", ac->can_field5},
      {"apic", ac->apic},           {"aiem_c", ac->aiem_c},   {"aiem_e", ac->aiem_e},
      {"aiem_rest", ac->aiem_rest},
  };
  for (const Named& f : fields)
    if (f.text[0]) out += std::string(f.name) + " " + Field(f.text, 31) + "\n";
  // The two values are printed without a separator, so 1 and 2 give "franchise 12".
  if (ac->franchise1 || ac->franchise2)
    out += "franchise " + std::to_string(ac->franchise1) + std::to_string(ac->franchise2) + "\n";
  for (int i = 0; i < ac->line_count && i < kMaxLines; ++i) {
    const ADuty& d = ac->line[i];
    // The remainder keeps the index inside the seven letters for an unchecked origin: 4 prints T,
    // and 8 would print E.
    out += "line " + std::to_string(i) + " " + "CEMLT12"[d.origin % 7] + " " +
           std::to_string(d.digit1) + " " + std::to_string(d.digit2) + (d.y_flag ? " Y" : "");
    if (d.order[0]) out += " <" + Field(d.order, 7) + ">";
    int notes = d.note_count.get_signed();
    if (notes > 0) {
      out += " (";
      for (int k = 0; k < notes && k < kMaxNotes; ++k)
        out += (k ? " " : "") + std::to_string(d.notes[k].get_signed());
      out += ")";
    }
    // Index 0 is the base stage, printed before ">", and the final stage follows; a null block
    // drops the whole part.
    const ASum* duty = VaskSumBlock(ac, d.duty.get());
    if (duty) out += " duty " + SumText(duty[0]) + " > " + SumText(duty[kFinalStage]);
    for (int k = 0; k < 2; ++k) {
      const ASum* b = VaskSumBlock(ac, d.bound[k].get());
      if (!b) continue;
      out += " / " + std::to_string(d.bound_kind[k]) + " " + SumText(b[0]) + " > " +
             SumText(b[kFinalStage]);
    }
    out += "\n";
  }
  for (int g = 0; g < 7; ++g) {
    const AOrigin& o = ac->origin[g];
    if (o.main_count == 0 && o.amp_count == 0 && o.pct_count == 0) continue;
    out += std::string("group ") + "CEMLT12"[g];
    auto line_text = [&](const VaskCell32& cell) {
      int i = VaskLineIndex(cell.get());
      return i < 0 ? std::string("-") : std::to_string(i);
    };
    // "none" means an empty main list, while "-" means that slot 0 is counted but names no line.
    out += " main " + (o.main_count ? line_text(o.main[0]) : std::string("none"));
    for (int k = 1; k < o.main_count && k < kMainSlots; ++k) {
      // The text is converted up to its NUL, which TextInUsedPart verifies in CheckGroup; a null
      // pointer prints as "?".
      const char* t = VaskText(ac, o.country[k].get());
      out += " !" + (t ? Utf8(t) : std::string("?")) + "=" + line_text(o.main[k]);
    }
    for (int k = 0; k < o.pct_count && k < kListSlots; ++k) {
      const char* t = VaskText(ac, o.pct_text[k].get());
      out += " %" + (t ? Utf8(t) : std::string("?")) + "=" + line_text(o.pct[k]);
    }
    for (int k = 0; k < o.amp_count && k < kListSlots; ++k)
      out += " &" + Utf8(std::string_view(o.amp_code[k], strnlen(o.amp_code[k], 2))) + "=" +
             line_text(o.amp[k]);
    out += "\n";
  }
  return out;
}

}  // namespace vask::testing
