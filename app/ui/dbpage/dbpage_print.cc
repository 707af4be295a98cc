#include "ui/dbpage/dbpage_print.h"

#include <cstdio>
#include <functional>
#include <string>

#include "codepage/codepage.h"
#include "dblayer/db.h"
#include "tariff/codekey.h"
#include "tariff/desc.h"
#include "ui/dbpage/dbpage_item.h"
#include "ui/dbpage/dbpage_lists.h"
#include "ui/print/confirmprint.h"
#include "ui/print/xprinter.h"
#include "ui/readerrors.h"

namespace velor::navi {

namespace {

// The page's source when it walks the texts table itself.
bool OverTextsTable(TObjectPage& page) {
  return dynamic_cast<TDBPageSource*>(page.Source()) &&
         !dynamic_cast<TDBCustomPageList*>(page.Source());
}

// While a listing prints, the page's source lets engine failures pass on:
// a listing that ended short would pass for a whole one.
class LoudReads {
 public:
  explicit LoudReads(TObjectPage& page) : source_(dynamic_cast<TDBPageSource*>(page.Source())) {
    if (source_) source_->RaiseReadFailures = true;
  }
  ~LoudReads() {
    if (source_) source_->RaiseReadFailures = false;
  }
  LoudReads(const LoudReads&) = delete;
  LoudReads& operator=(const LoudReads&) = delete;

 private:
  TDBPageSource* source_;
};

void PrintPositions(TObjectPage& page, const char* title, int from, int to) {
  std::unique_ptr<TPrintEx> job = TPrintEx::CreateWithProgress(title, nullptr, 0, true);
  {
    LoudReads loud(page);
    page.PrintRange(*job, from, to);
  }
  job->Finish();
}

// Prints the run of table lines from the line of `key` while `inside` holds
// for each following line's key.
void PrintRun(TObjectPage& page, const char* title, const tariff::TCodeKey& key,
              const std::function<bool(const char*)>& inside) {
  tariff::TDesc desc;
  desc.ShowErrors = false;  // the missing line has its own warning
  if (!desc.ReadCode(key)) {
    ShowTextsReadError(key);
    return;
  }
  const int from = static_cast<int>(desc.Line().id);
  int to = from;
  // The last position inside is kept, so the walk never reads back.
  while (desc.ReadRecord(dblayer::kModeNext) && inside(desc.Key()))
    to = static_cast<int>(desc.Line().id);
  PrintPositions(page, title, from, to);
}

// A chapter or heading number as the listing's file name has it.
std::string TwoDigits(int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", n);
  return digits;
}

}  // namespace

void PrintCurrentView(TObjectPage& page, bool silent) {
  if (!ConfirmPrint(silent, "las partidas de la vista actual")) return;
  std::unique_ptr<TPrintEx> job =
      TPrintEx::CreateWithProgress("Imprimiendo Partida", nullptr, 0, true);
  {
    LoudReads loud(page);
    page.PrintVisible(*job);
  }
  job->Finish();
}

void PrintChapter(const char* code, TObjectPage& page, bool silent) {
  if (!code || !OverTextsTable(page)) return;
  const int chapter = tariff::KeyChapter(code);
  if (!ConfirmPrint(silent, codepage::Ansi("el capítulo").c_str(),
                    (std::string(codepage::Ansi("capítulo ")) + TwoDigits(chapter)).c_str()))
    return;
  tariff::TCodeKey key;
  tariff::ChapterCodeKey(chapter, key);
  PrintRun(page, codepage::Ansi("Imprimiendo Capítulo").c_str(), key,
           [chapter](const char* k) { return tariff::KeyChapter(k) == chapter; });
}

void PrintHeading(const char* code, TObjectPage& page, bool silent) {
  if (!code || !OverTextsTable(page)) return;
  int chapter = 0;
  int heading = 0;
  tariff::KeyChapterHeading(code, chapter, heading);
  const std::string name = "partida " + TwoDigits(chapter) + TwoDigits(heading);
  if (!ConfirmPrint(silent, "la partida", name.c_str())) return;
  tariff::TCodeKey key;
  tariff::MakeCodeKey(chapter, heading, key);
  PrintRun(page, "Imprimiendo Partida", key, [chapter, heading](const char* k) {
    int c = 0;
    int h = 0;
    tariff::KeyChapterHeading(k, c, h);
    return c == chapter && h == heading;
  });
}

void PrintItemProgress(ui::Printer& printer, const TObjectPageItem& item) {
  const auto* row = dynamic_cast<const TDBPageItem*>(&item);
  if (!row) return;
  PrintItemProgress(printer, row->Desc().Line().code);
}

}  // namespace velor::navi
