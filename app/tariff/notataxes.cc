/*
 * Collects the texts of a code's tax and trade-regime notes into one HTML body. The Load methods
 * pick the record class, and with it the table, and AppendNotes then reads number by number
 * through that one record. Each read replaces the text of the one before, so a note is appended
 * right after it is found.
 */
#include "tariff/notataxes.h"

#include <functional>

#include "tariff/codekey.h"
#include "tariff/dutytables.h"
#include "tariff/notekinds.h"

namespace velor::tariff {

namespace {

// Appends the note of each number that `find` reads, "<hr>" before each but
// the list's first number. Returns whether any was appended.
bool AppendNotes(foundation::THtmlString& body, const foundation::XListInt& numbers,
                 TDBNotaN& record, const std::function<bool(int)>& find) {
  bool any = false;
  for (std::int32_t i = 0; i < numbers.Count(); ++i) {
    if (!find(numbers.Get(i))) continue;
    // The test is on the position, not on what was appended: for numbers 4 and 9 with 4 missing,
    // the body starts with "<hr>".
    if (i > 0) body.Append("<hr>");
    body.AppendN(record.Text(), record.TextLength());
    any = true;
  }
  return any;
}

template <typename Record>
bool AppendNumbered(foundation::THtmlString& body, const foundation::XListInt& numbers) {
  Record record;
  return AppendNotes(body, numbers, record, [&](int n) { return record.FindNota(n); });
}

}  // namespace

bool TNotaIva::Load(const DutyDecoded& record) {
  body_.Clear();
  return IsCanaryMode() ? AppendNumbered<TDBNotaIGIC>(body_, record.NotasIVA)
                        : AppendNumbered<TDBNotaIva>(body_, record.NotasIVA);
}

bool TNotaIE::Load(const DutyDecoded& record) {
  body_.Clear();
  return IsCanaryMode() ? AppendNumbered<TDBNotaIECan>(body_, record.NotasIE)
                        : AppendNumbered<TDBNotaIESpain>(body_, record.NotasIE);
}

bool TNotaRegCom::Load(const DutyDecoded& record, int group) {
  body_.Clear();
  const foundation::XListInt& numbers = record.Group(group).NotasRegCom;
  // Returns before `notes` is built, whose constructor raises when FILE-N is not open.
  if (numbers.Count() == 0) return false;
  const int chapter = KeyChapter(record.Fields.CodeKey);
  TDBNotaDerSpain notes;
  return AppendNotes(body_, numbers, notes, [&](int n) { return notes.FindDerNota(chapter, n); });
}

}  // namespace velor::tariff
