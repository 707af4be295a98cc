// The additional-code note: the additional-code tables of FILE-E walked in
// the note viewer (tables, items, the range forms of an item's
// two-dimensional table, the cell that makes the code) and the
// agricultural-element amounts per origin of a code from FILE-EA.
// codaddkeys.h holds the records' keys, codaddtables.h their layout.
//
// Request parameters of the pages' links and forms: c, o, i (the duty
// record's position, the origin group, the entry's index in its group), Cat
// (the page), Table, Item, F1, F2, C1, C2 (the chosen row range, row
// sub-range, column range, column sub-range), Rango (the choice being
// posted), Code, CodAdd (typed) and HREF (a hidden field with the page's
// state, "Cat:%s$Table:%d$Item:%d" and "$F1:%d", "$F2:%d", "$C1:%d" as far
// as chosen).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/xstringlist.h"
#include "tariff/codaddtables.h"
#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"
#include "tariff/elemagr.h"
#include "tariff/nota.h"

namespace velor::tariff {

// The records the note reads.
class CodAddSource {
 public:
  virtual ~CodAddSource() = default;
  // Every FILE-E record whose key begins "CAXT", key included, in key order.
  virtual std::vector<std::string> TableRecords() = 0;
  // The text of FILE-E's record of the 12-byte `key`.
  virtual bool Record(const std::string& key, std::string& text) = 0;
  // The FILE-EA record of code and sub-code and every record after it with
  // the same key; `digits` are the duty record's code digits.
  virtual std::vector<TElemAgrFields> ElemAgr(const std::string& code, const std::string& sub_code,
                                              const std::string& digits) = 0;
  // The duty note that TDBNotaDerSpain.FindDerNota finds for chapter 0 and
  // `number`, silently.
  virtual bool DerNota(int number, std::string& text) = 0;
};

// The source over the open FILE-E, FILE-EA and FILE-N.
std::unique_ptr<CodAddSource> MakeTableCodAddSource();

class TCAItem {
 public:
  std::string Code;                       // at most 9 characters
  std::unique_ptr<TCATableExt> TableExt;  // for a code over 4 characters
  std::string Text;
  std::string NotaHtml;
  std::string Values[3];
};

class TCATablePR {
 public:
  std::string Name;  // at most 16 characters
  std::string Code() const;
  std::vector<std::unique_ptr<TCAItem>> Items;
};

class TNotaCodAdd : public TNota {
 public:
  VELOR_CLASS(TNotaCodAdd)
  // Reads through the open tables.
  TNotaCodAdd();
  explicit TNotaCodAdd(std::unique_ptr<CodAddSource> source);
  ~TNotaCodAdd() override;

  // Loads every table for the entry of `record` and builds the main page.
  // False without a table. Missing tables, titles, notes and
  // two-dimensional tables show error boxes and the rest loads; malformed
  // data raises (codaddtables.h). The record and entry must stay as they are
  // while the note is used.
  bool Load(const DutyDecoded& record, const TVaskDer& entry);

  foundation::THtmlString* GetHtml(const char* link, std::string& back_link) override;
  foundation::THtmlString* Post(const char* action, const foundation::XStringList& fields,
                                std::string& back_link) override;
  // The page of a request, with the posted fields (nil for a link). Raises
  // EConvertError "El valor <text> no es numérico" for a number that is no
  // number, and what the element page raises.
  foundation::THtmlString* Request(const char* request, const foundation::XStringList* fields,
                                   std::string& back_link);

  const std::vector<std::unique_ptr<TCATablePR>>& Tables() const { return tables_; }
  const foundation::XStringList& TableNames() const { return names_; }
  const std::vector<std::string>& History() const { return history_; }
  // The third-country base entry when the entry's agricultural element
  // comes only from there; else nil.
  const TVaskDer* BaseEntry() const { return base_; }

 private:
  struct Params;
  bool Dispatch(const std::string& text);
  void LoadTable(const std::string& record);
  std::string TitleText(const std::string& code);
  std::string NoteText(const std::string& code, const std::string& note);

  bool MainPage();
  bool TablePage(int table);
  bool FormPage(const Params& p, int step);
  bool FinalPage(const Params& p);
  bool ElemAgricolaPage(const std::string& code);

  std::string MakeLink(const char* cat) const;
  std::string MakeItemLink(const char* cat, int table, int item) const;
  static std::string MakeFormRef(const char* cat, int table, int item);
  void FormHeader(const TCATableExt& t, const std::string* state);
  void FormFooter(const std::string* state, const char* filler, const std::string* help);
  void ChosenCells(const TCATableExt& t, const Params& p, int count, int table, int item);
  // Ranges or sub-ranges as the choices of the selection list.
  template <typename Range>
  void SelectList(const std::vector<Range>& ranges, int selected);

  std::unique_ptr<CodAddSource> source_;
  foundation::XStringList names_;
  std::vector<std::unique_ptr<TCATablePR>> tables_;
  std::vector<std::string> history_;
  const DutyDecoded* record_ = nullptr;
  const TVaskDer* entry_ = nullptr;
  const TVaskDer* base_ = nullptr;
  int c_ = 0, o_ = 0, i_ = -1;
};

// Whether one of the entry's component lists holds an exact-text component
// "EA", "DAA" or "DAH" (any case).
bool NeedsCodAddAgricola(const TVaskDer& entry);
// 1 when the entry needs an additional code; 2 when it does not, its group
// is not group 0 and the first entry of group 4 of `record` does; else 0.
int HasElementoAgricola(const DutyDecoded& record, const TVaskDer& entry);

}  // namespace velor::tariff
