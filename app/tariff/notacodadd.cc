/*
 * Builds the HTML pages that lead a user from a duty entry to an additional code and the
 * agricultural amounts that go with it. Load reads the tables through a CodAddSource and builds
 * the first page; after that each link or post goes through Request, which composes one parameter
 * text, and Dispatch, which picks the page method. The pages hold no choices of their own: table,
 * item and range indexes travel in the links and hidden form fields, and are checked again on each
 * request. The page methods share body_, and history_ supplies the back link. Load must succeed
 * before requests are answered.
 */
#include "tariff/notacodadd.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/msgdlg.h"
#include "tariff/codaddkeys.h"
#include "tariff/codekey.h"
#include "tariff/htmltext.h"
#include "tariff/notekinds.h"
#include "tariff/noterecords.h"
#include "tariff/notetables.h"
#include "tariff/options.h"

namespace velor::tariff {

namespace {

// Upper bound in characters, applied both to a code typed by the user and to the one FinalPage
// composes.
constexpr std::size_t kCodAddLimit = 8;

// Needed for parameter names because the links write "Cat=" while some forms write "cat=". The
// casts to unsigned char matter: tolower is undefined for negative char values, which accented
// ANSI letters can have.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// "%" and "&" of a posted line as %25 and %26, so the composed parameter
// text splits only where the page's own separators are.
std::string EncodeField(std::string_view line) {
  // "CodAdd=7%&1" becomes "CodAdd=7%25%261". The equals sign stays as it is, because Params splits
  // each piece at its first one.
  std::string out;
  for (char c : line) {
    if (c == '%')
      out += "%25";
    else if (c == '&')
      out += "%26";
    else
      out += c;
  }
  return out;
}

// Undoes EncodeField on one value. Just the two sequences EncodeField produces are decoded; other
// percent sequences pass unchanged. It is a single pass, so "%2526" gives "%26" and not "&".
std::string DecodeValue(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '%' && v.substr(i, 3) == "%25") {
      out += '%';
      // Together with the loop's own increment this steps over the three characters of the
      // sequence.
      i += 2;
    } else if (v[i] == '%' && v.substr(i, 3) == "%26") {
      out += '&';
      i += 2;
    } else {
      out += v[i];
    }
  }
  return out;
}

// Visits the main components first, then those of the two bounds; a bound without a component list
// is skipped.
template <typename Fn>
void ForEachComponent(const TVaskDer& entry, Fn fn) {
  for (const TVaskTrib& t : entry.Main().Items()) fn(t);
  for (int b = 0; b < 2; ++b)
    if (const auto& list = entry.GetBound(b).components)
      for (const TVaskTrib& t : list->Items()) fn(t);
}

// The source backed by the database tables. Each call creates its own record object, so no read
// position carries over from one call to the next.
class TableSource final : public CodAddSource {
 public:
  std::vector<std::string> TableRecords() override {
    std::vector<std::string> out;
    TDBNotaE record;
    record.KeyPrefix = 0;
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    // Walks the keys that begin with this prefix, in key order. That order becomes the order of
    // the tables and so the table index used in the links.
    db->SetKeyStr("CAXT");
    for (bool ok = record.ReadRecord(dblayer::kModePrefix); ok;
         ok = record.ReadRecord(dblayer::kModeNextPrefix))
      out.emplace_back(record.Text(), record.TextLength());
    return out;
  }
  bool Record(const std::string& key, std::string& text) override {
    TDBNotaE record;
    dblayer::TDB* db = record.DB();
    db->SelectKey(0);
    // The key is passed with its length, so it may contain zero bytes. When there is no match,
    // text keeps its former value.
    db->SetKeyBytes(key.data(), static_cast<int>(key.size()));
    if (!record.ReadRecord(dblayer::kModeEqual)) return false;
    text.assign(record.Text(), record.TextLength());
    return true;
  }
  std::vector<TElemAgrFields> ElemAgr(const std::string& code, const std::string& sub_code,
                                      const std::string& digits) override {
    std::vector<TElemAgrFields> out;
    TElemAgr record;
    record.ShowErrors = false;
    if (!record.Find(code.c_str(), sub_code.c_str(), digits.c_str())) return out;
    // Find delivers the first match and the loop the further records with the same key, so one
    // code can yield several sets of values. No match gives an empty list, which ElemAgricolaPage
    // treats as an error for "TT" and as a reason to fall back for a country.
    out.push_back(record.Fields());
    while (record.ReadRecord(dblayer::kModeNextEqual)) out.push_back(record.Fields());
    return out;
  }
  bool DerNota(int number, std::string& text) override {
    TDBNotaDerSpain note;
    note.ShowErrors = false;
    if (!note.FindDerNota(0, number)) return false;
    text.assign(note.Text(), note.TextLength());
    return true;
  }
};

}  // namespace

std::unique_ptr<CodAddSource> MakeTableCodAddSource() {
  return std::make_unique<TableSource>();
}

std::string TCATablePR::Code() const {
  return CodAddTableCode(Name);
}

// ---- request parameters

struct TNotaCodAdd::Params {
  // The parameters of one request. The numbers are zero-based indexes, and an absent one stays 0,
  // which means the first table, item or range. has_rango tells a posted choice of 0 from no
  // choice at all.
  std::string cat;
  int table = 0, item = 0, f1 = 0, f2 = 0, c1 = 0, c2 = 0, rango = 0;
  bool has_rango = false;
  std::string codadd;

  // Splits the text at "&" and each piece at its first "=". Empty pieces are dropped, and a piece
  // without "=" gets an empty value. The leading "NtCA" of a form action thus becomes a name
  // nobody looks up, and in a link "NtCA?c=1" becomes the unused name "NtCA?c".
  explicit Params(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t start = 0;
    // The last piece sets start to size + 1, which ends the loop. An empty text makes one pass
    // with an empty piece and leaves the defaults.
    while (start <= text.size()) {
      std::size_t end = text.find('&', start);
      if (end == std::string::npos) end = text.size();
      const std::string_view piece(text.data() + start, end - start);
      if (!piece.empty()) {
        const std::size_t eq = piece.find('=');
        pairs.emplace_back(
            std::string(piece.substr(0, eq)),
            eq == std::string_view::npos ? std::string() : DecodeValue(piece.substr(eq + 1)));
      }
      start = end + 1;
    }
    // The first pair with the name wins. Request puts the action first, then the hidden state,
    // then the other fields, so an earlier part overrides a later one of the same name.
    const auto find = [&](const char* name) -> const std::string* {
      for (const auto& [n, v] : pairs)
        if (EqualNoCase(n, name)) return &v;
      return nullptr;
    };
    // Returns false and leaves out unchanged when the parameter is absent. A present value must be
    // a whole number with an optional sign: "+5" gives 5, while an empty value, "12a" or a number
    // too large for int raises EConvertError. Negative numbers pass here and are refused by the
    // index checks of the pages.
    const auto number = [&](const char* name, int& out) {
      const std::string* v = find(name);
      if (!v) return false;
      const char* b = v->data();
      const char* e = b + v->size();
      if (b != e && *b == '+') ++b;
      int value = 0;
      const auto r = std::from_chars(b, e, value);
      if (b == e || r.ec != std::errc() || r.ptr != e)
        throw foundation::EConvertError(std::string(codepage::Ansi("El valor ").c_str()) + *v +
                                        std::string(codepage::Ansi(" no es numérico").c_str()));
      out = value;
      return true;
    };
    if (const std::string* v = find("cat")) cat = *v;
    number("Table", table);
    number("Item", item);
    number("F1", f1);
    number("F2", f2);
    number("C1", c1);
    number("C2", c2);
    has_rango = number("Rango", rango);
    if (const std::string* v = find("CodAdd")) codadd = v->substr(0, kCodAddLimit);
  }
};

// ---- TNotaCodAdd

TNotaCodAdd::TNotaCodAdd() : TNotaCodAdd(MakeTableCodAddSource()) {}
TNotaCodAdd::TNotaCodAdd(std::unique_ptr<CodAddSource> source) : source_(std::move(source)) {}
TNotaCodAdd::~TNotaCodAdd() = default;

// Starts over from an empty state, so a note can be loaded repeatedly. It keeps the addresses of
// record and entry, so both must outlive the note's use, up to the next Load. On false
// AnswersLinks is still off and requests get no page.
bool TNotaCodAdd::Load(const DutyDecoded& record, const TVaskDer& entry) {
  body_.Clear();
  tables_.clear();
  names_.Clear();
  history_.clear();
  AnswersLinks = false;
  record_ = &record;
  entry_ = &entry;
  base_ = nullptr;
  // A result of 2 means the entry has no agricultural component itself but the base entry of group
  // 4 has; HasElementoAgricola has then already checked that this base exists.
  if (HasElementoAgricola(record, entry) == 2) base_ = &record.Group(4).Base()->Der();
  c_ = static_cast<int>(record.Fields.Position);
  o_ = entry.Group() ? entry.Group()->Index() : 0;
  i_ = -1;
  if (entry.Group()) {
    const TVaskDerFullList& all = entry.Group()->All();
    // The entry is found by address, not by value, so a copy of a group's entry would leave the
    // index at -1.
    for (std::size_t k = 0; k < all.size(); ++k)
      if (&all[k]->Der() == &entry) i_ = static_cast<int>(k);
  }
  // LoadTable adds one table per call, even when the table's record is missing, so a table's index
  // follows the order of the records.
  for (const std::string& rec : source_->TableRecords()) {
    const std::string name = CodAddTableName(rec);
    names_.AddStr(name);
    LoadTable(name);
  }
  if (names_.Count() == 0) return false;
  if (!MainPage()) return false;
  // Set after the main page exists. The history starts with the request that rebuilds that page,
  // so the first link followed already has somewhere to go back to.
  AnswersLinks = true;
  history_ = {"cat=main"};
  return true;
}

// The heading text for a table code, with its line breaks turned into paragraphs. A missing record
// is reported and gives an empty string, so loading goes on without a heading.
std::string TNotaCodAdd::TitleText(const std::string& code) {
  const std::string key = CodAddTitleKey(code);
  std::string text;
  if (!source_->Record(key, text)) {
    foundation::ErrorBoxFmt(
        nullptr, codepage::Ansi("No existen los datos de Códigos Adicionales %s  (CATIT)").c_str(),
        {CodAddKeyText(key)});
    return {};
  }
  ReplaceAll(text, "\n", "<p>");
  return text;
}

// The text of one numbered note of a table code. A missing one is reported and leaves its list
// item empty instead of stopping the load.
std::string TNotaCodAdd::NoteText(const std::string& code, const std::string& note) {
  const std::string key = CodAddNoteKey(code, note);
  std::string text;
  if (!source_->Record(key, text))
    foundation::ErrorBoxFmt(
        nullptr, codepage::Ansi("No existen los datos de Códigos Adicionales %s  (CANT)").c_str(),
        {CodAddKeyText(key)});
  return text;
}

// Reads one table: each line of its record becomes one item, with its note page and its extension
// table prepared here and not on request.
void TNotaCodAdd::LoadTable(const std::string& name) {
  auto table = std::make_unique<TCATablePR>();
  const std::string key = CodAddItemsKey(name);
  std::string text;
  if (!source_->Record(key, text)) {
    foundation::ErrorBoxFmt(nullptr,
                            codepage::Ansi("No existe la tabla de Códigos Adicionales %s").c_str(),
                            {CodAddKeyText(key)});
    // An empty table takes the place of the missing one. TablePage refuses it because it has no
    // items.
    tables_.push_back(std::move(table));
    return;
  }
  table->Name = name;
  const std::string code = table->Code();
  std::size_t start = 0;
  // The end test follows the processing, so the last line needs no line break. "a\nb" gives two
  // items, and "a\n" does too, the second from an empty piece.
  for (;;) {
    const std::size_t end = text.find('\n', start);
    const std::string_view piece(text.data() + start,
                                 (end == std::string::npos ? text.size() : end) - start);
    const TCAItemPiece parsed = ParseCAItemPiece(piece);
    auto item = std::make_unique<TCAItem>();
    item->Code = parsed.Code;
    item->Text = parsed.Text;
    if (parsed.HasValues) {
      for (int i = 0; i < 3; ++i) item->Values[i] = parsed.Values[i];
      // Builds the complete page that the "Nota" request later copies into the body. An item
      // without values keeps this string empty, and TablePage then shows no button.
      std::string& h = item->NotaHtml;
      h = "<p>" + TitleText(code);
      h += "<p><table width=90% align=center border cellpadding=5><tr><th> CY <br>(ecus/hl) </th>"
           "<th> DZ MA TN <br> (ecus/hl) </th><th> ";
      h += codepage::Ansi("Otros Países").c_str();
      h += " <br> (ecu/hl) </th>";
      h += "<tr><td align=center> " + parsed.Values[0] + " </td><td align=center> " +
           parsed.Values[1] + " </td><td align=center> " + parsed.Values[2] + " </td>";
      h += "</table><p>";
      const std::vector<std::string> notes = CodAddNoteNumbers(parsed.Notes);
      // The list of notes is written when the field starts with a parenthesis; otherwise the
      // numbers parsed from it are not used.
      if (!parsed.Notes.empty() && parsed.Notes[0] == '(') {
        h += "<h4>Notas</h4><ul>";
        for (const std::string& n : notes) h += "<li> " + NoteText(code, n) + " <p>";
        h += "</ul>";
      }
    }
    // A code of more than four characters refers to an extension table of ranges rather than being
    // a code to choose directly. When the record is missing the object still exists, which is why
    // FormPage and FinalPage test Loaded() before using it.
    if (item->Code.size() > 4) {
      item->TableExt = std::make_unique<TCATableExt>(item->Code);
      const std::string ext_key = CodAddTableExtKey(item->Code);
      std::string ext;
      if (source_->Record(ext_key, ext))
        item->TableExt->Parse(ext);
      else
        foundation::ErrorBoxFmt(
            nullptr, codepage::Ansi("No existe la tabla de Códigos Adicionales %s").c_str(),
            {CodAddKeyText(ext_key)});
    }
    table->Items.push_back(std::move(item));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  tables_.push_back(std::move(table));
}

foundation::THtmlString* TNotaCodAdd::GetHtml(const char* link, std::string& back_link) {
  return Request(link, nullptr, back_link);
}

foundation::THtmlString* TNotaCodAdd::Post(const char* action,
                                           const foundation::XStringList& fields,
                                           std::string& back_link) {
  // A post with neither fields nor action has nothing to answer. An action without fields is
  // valid: the "Nota" button has no named input and carries its parameters in the action.
  if (fields.Count() == 0 && (action == nullptr || *action == 0)) {
    back_link.clear();
    return nullptr;
  }
  return Request(action ? action : "", &fields, back_link);
}

// Serves links (fields is null) and posts alike by joining everything into one parameter text.
// That text selects the page and is also its entry in the history, so the page can be rebuilt from
// it later.
foundation::THtmlString* TNotaCodAdd::Request(const char* request,
                                              const foundation::XStringList* fields,
                                              std::string& back_link) {
  back_link.clear();
  if (!AnswersLinks || request == nullptr) return nullptr;
  std::string text(request);
  if (fields && fields->Count() > 0) {
    for (std::int32_t k = 0; k < fields->Count(); ++k) {
      const char* line = fields->GetStr(k);
      const std::string_view l = line ? line : "";
      if (l.substr(0, 5) != "HREF=") continue;
      std::string state(l.substr(5));
      // Restores the separators that MakeFormRef replaced: "Cat:F2$Table:0$Item:3" becomes
      // "Cat=F2&Table=0&Item=3". The first HREF line is used, and the state goes ahead of the
      // other fields.
      std::replace(state.begin(), state.end(), ':', '=');
      std::replace(state.begin(), state.end(), '$', '&');
      text += "&" + state;
      break;
    }
    for (std::int32_t k = 0; k < fields->Count(); ++k) {
      const char* line = fields->GetStr(k);
      const std::string_view l = line ? line : "";
      if (l.substr(0, 5) == "HREF=") continue;
      // Encoding keeps an ampersand typed by the user from starting a new parameter.
      text += "&" + EncodeField(l);
    }
  }
  if (text.empty()) return nullptr;
  const bool page = Dispatch(text);
  if (page) {
    // Returning to a page already in the history drops the pages after it; a new one is added at
    // the end. From main, A, B, a request for A leaves main, A with main as the back link. A
    // request that yields no page leaves the history alone.
    const auto at = std::find(history_.begin(), history_.end(), text);
    if (at != history_.end())
      history_.erase(at + 1, history_.end());
    else
      history_.push_back(text);
  }
  if (history_.size() > 1) back_link = history_[history_.size() - 2];
  return page ? &body_ : nullptr;
}

// Chooses the page by the category, ignoring case. False means no page, which is also the answer
// for the "Code" category and for unknown ones.
bool TNotaCodAdd::Dispatch(const std::string& text) {
  Params p(text);
  const auto is = [&](const char* name) { return EqualNoCase(p.cat, name); };
  if (is("main")) return MainPage();
  if (is("SearchCA")) {
    // ElemAgricolaPage appends to the body, because FinalPage puts the chosen ranges above it, so
    // the old page has to be cleared here.
    body_.Clear();
    return ElemAgricolaPage(p.codadd);
  }
  if (is("Code")) return false;
  if (is("TableIdx")) return TablePage(p.table);
  if (is("Nota")) {
    if (p.table < 0 || p.table >= static_cast<int>(tables_.size())) return false;
    const auto& items = tables_[static_cast<std::size_t>(p.table)]->Items;
    if (p.item < 0 || p.item >= static_cast<int>(items.size())) return false;
    const std::string& html = items[static_cast<std::size_t>(p.item)]->NotaHtml;
    if (html.empty()) return false;
    body_.Clear();
    body_.AppendStr(html);
    return true;
  }
  if (is("F1")) return FormPage(p, 0);
  if (is("F2")) {
    // The category names the step to show, while Rango holds the answer to the step before.
    // "Cat=F2&Table=0&Item=3&Rango=2" sets f1 to 2 and goes on to the sub-ranges of row 2. Links
    // back to a step have no Rango and carry F1 itself.
    if (p.has_rango) p.f1 = p.rango;
    return FormPage(p, 1);
  }
  if (is("C1")) {
    if (p.has_rango) p.f2 = p.rango;
    return FormPage(p, 2);
  }
  if (is("C2")) {
    if (p.has_rango) p.c1 = p.rango;
    return FormPage(p, 3);
  }
  if (is("FC")) {
    if (p.has_rango) p.c2 = p.rango;
    return FinalPage(p);
  }
  return false;
}

// The c, o and i values give the record position, the group index and the entry's index within the
// group. Params does not read them: the note answers for the entry it was loaded with.
std::string TNotaCodAdd::MakeLink(const char* cat) const {
  return "NtCA?c=" + std::to_string(c_) + "&o=" + std::to_string(o_) + "&i=" + std::to_string(i_) +
         "&Cat=" + cat;
}

std::string TNotaCodAdd::MakeItemLink(const char* cat, int table, int item) const {
  return MakeLink(cat) + "&Table=" + std::to_string(table) + "&Item=" + std::to_string(item);
}

// The state for a hidden form field, written with ":" and "$" so that it does not mix with the
// separators of the request text. Request turns them back, so the values must not contain either
// character.
std::string TNotaCodAdd::MakeFormRef(const char* cat, int table, int item) {
  return std::string("Cat:") + cat + "$Table:" + std::to_string(table) +
         "$Item:" + std::to_string(item);
}

bool TNotaCodAdd::MainPage() {
  // With a single table there is nothing to choose, so its own page takes the place of the main
  // page.
  if (tables_.size() == 1) return TablePage(0);
  body_.Clear();
  body_.AppendFmt(codepage::Ansi("<p><center>Elija una de las %d tablas de Códigos Adicionales "
                                 "aplicables a esta partida.")
                      .c_str(),
                  {static_cast<int>(tables_.size())});
  body_.Append("<p><table border width=90% align=center cellpadding=8>");
  body_.Append("<tr><th>Tabla<th align=left>Tipo de Tabla");
  for (std::size_t k = 0; k < tables_.size(); ++k) {
    const std::string code = tables_[k]->Code();
    body_.AppendStr("<tr><td align=center><a href=\"" + MakeLink("TableIdx") +
                    "&Table=" + std::to_string(k) + "\"><b>" + HtmlEscape(code) + "</b></a>");
    body_.Append("<td align=left>");
    body_.Append(IsReferencePriceTable(code) ? "Precios de Referencia"
                                             : "Montantes Compensatorios");
  }
  body_.Append("</table>");
  return true;
}

bool TNotaCodAdd::TablePage(int index) {
  if (index < 0 || index >= static_cast<int>(tables_.size())) return false;
  const TCATablePR& table = *tables_[static_cast<std::size_t>(index)];
  if (table.Items.empty()) return false;
  // A table whose one item is an extension table without text would give a list with a single
  // link. The first form step is shown instead; the empty parameters select item 0 and row 0.
  if (table.Items.size() == 1 && table.Items[0]->TableExt && table.Items[0]->Text.empty()) {
    Params p("");
    p.table = index;
    return FormPage(p, 0);
  }
  body_.Clear();
  body_.HeaderAlign(3, 2, ("Tabla " + HtmlEscape(table.Code())).c_str());
  auto* writer = new foundation::THtmlTable(body_);
  // Owns the writer until the method returns, so it lives through the last row. The method writes
  // no closing table tag itself.
  std::unique_ptr<foundation::THtmlTable> guard(writer);
  writer->border = true;
  writer->align = 2;
  writer->CellPadding = 3;
  writer->Width = 90;
  writer->Open();
  writer->Append(codepage::Ansi("<tr><th valign=top>Código</th><th valign=top>Descripción de "
                                "la mercancía</th><th> ")
                     .c_str());
  for (std::size_t k = 0; k < table.Items.size(); ++k) {
    const TCAItem& item = *table.Items[k];
    writer->Append("<tr><td align=center valign=top> ");
    if (!item.Code.empty()) {
      // An item with an extension table leads to the range form, another code gets a "Code" link,
      // and an item without a code leaves the cell blank.
      if (item.TableExt) {
        writer->AppendStr("<a href=\"" + MakeItemLink("F1", index, static_cast<int>(k)) +
                          "\"><b>Ver Tabla</b></a>");
      } else {
        const std::string code = HtmlEscape(item.Code);
        writer->AppendStr("<a href=\"" + MakeLink("Code") + "&Code=" + code + "\"><b>" + code +
                          "</b></a>");
      }
    }
    writer->Append("<td valign=top> ");
    writer->AppendStr(item.Text);
    writer->Append("<td valign=top> ");
    if (!item.NotaHtml.empty()) {
      writer->AppendStr("<form Method=Post Action=\"cat=Nota&Table=" + std::to_string(index) +
                        "&Item=" + std::to_string(k) + "\">");
      writer->Append("<input Type=Submit Value=\"Nota\"></form>");
    }
  }
  return true;
}

// Opens the form and the range table that FormFooter closes. With a state the page asks a
// question; with null it shows a finished choice and has no form. The search box for a known code
// appears on question pages when the entry has its own agricultural component, that is, when base_
// is null.
void TNotaCodAdd::FormHeader(const TCATableExt& t, const std::string* state) {
  const bool report = AppVelorOptions().ReportMode;
  const std::string hidden = "<input type=HIDDEN Name=c Value=\"" + std::to_string(c_) +
                             "\"><input type=HIDDEN Name=o Value=\"" + std::to_string(o_) +
                             "\"><input type=HIDDEN Name=i Value=\"" + std::to_string(i_) + "\">";
  if (state && !base_) {
    body_.HeaderAlign(3, 2, codepage::Ansi("Selección de Código Adicional").c_str());
    body_.Append(codepage::Ansi("<p><center>Si conoce el Código Adicional, escríbalo y pulse el "
                                "botón <b>Buscar</b>.<br><br>")
                     .c_str());
    body_.Append("<form Method=Post Action=\"NtCA\">");
    body_.AppendStr(hidden);
    body_.Append("<input type=HIDDEN Name=HREF Value=\"cat=SearchCA\">");
    body_.Append(codepage::Ansi("<b>Código Adicional:</b> <input Name=CodAdd type=TEXT "
                                "MaxLength=4 Size=8> <input type=submit value=\"Buscar\">")
                     .c_str());
    body_.Append("</form></center>");
    if (!report) body_.Append("<br>");
    body_.Append("<hr>");
    if (!report) body_.Append("<br><br>");
  }
  body_.HeaderAlign(3, 2, ("Tabla " + HtmlEscape(t.Code().substr(0, 5))).c_str());
  if (state) {
    body_.Append("<form Method=Post Action=\"NtCA\">");
    body_.AppendStr(hidden);
    body_.AppendStr("<input type=HIDDEN Name=HREF Value=\"" + *state + "\">");
  }
  body_.Append("<table cellpadding=4 border><tr>");
  for (int a = 0; a < 4; ++a) {
    body_.Append("<th width=25% valign=top> ");
    body_.AppendStr(t.Title(static_cast<TCATableExt::Axis>(a)));
  }
  // This row must end up with four cells, one per title. In step 1 these are one chosen cell, the
  // selection list and two filler cells.
  body_.Append("<tr>");
}

// Must get a state exactly when FormHeader did, since it then closes the list, adds the button and
// ends the form. The filler completes the row, and empty help is left out.
void TNotaCodAdd::FormFooter(const std::string* state, const char* filler,
                             const std::string* help) {
  if (state) body_.Append("</select><p><input type=submit Value=\"Seleccionar\"></form>");
  if (filler) body_.Append(filler);
  body_.Append("</table><p>");
  if (help && !help->empty()) {
    body_.Append("<div align=left>");
    body_.AppendStr(*help);
    body_.Append("</div>");
  }
}

// Writes the first count cells of the row, each a link back to the step where that choice was
// made. A link carries the choices up to its own step, so the form opens with the former one
// selected. The indexes are not checked here; the caller must have done so.
void TNotaCodAdd::ChosenCells(const TCATableExt& t, const Params& p, int count, int table,
                              int item) {
  const TCARange& row = t.RowRanges()[static_cast<std::size_t>(p.f1)];
  const auto n = [](int v) { return std::to_string(v); };
  body_.AppendStr("<td valign=top align=center><a href=\"" + MakeItemLink("F1", table, item) +
                  "&F1=" + n(p.f1) + "\"> " + row.Text + " </a>");
  if (count < 2) return;
  body_.Append("<td valign=top align=center>");
  // Without sub-ranges the index f2 means nothing, so it is not used and the cell just says that
  // there are none.
  if (row.SubRanges.empty())
    body_.Append("No hay subrango aplicable");
  else
    body_.AppendStr("<a href=\"" + MakeItemLink("F2", table, item) + "&F1=" + n(p.f1) +
                    "&F2=" + n(p.f2) + "\"> " + row.SubRanges[static_cast<std::size_t>(p.f2)].Text +
                    " </a>");
  if (count < 3) return;
  const TCARange& col = t.ColumnRanges()[static_cast<std::size_t>(p.c1)];
  body_.AppendStr("<td valign=top align=center><a href=\"" + MakeItemLink("C1", table, item) +
                  "&F1=" + n(p.f1) + "&F2=" + n(p.f2) + "&C1=" + n(p.c1) + "\"> " + col.Text +
                  " </a>");
  if (count < 4) return;
  body_.Append("<td valign=top align=center>");
  if (col.SubRanges.empty())
    body_.Append("No hay subrango aplicable");
  else
    body_.AppendStr("<a href=\"" + MakeItemLink("C2", table, item) + "&F1=" + n(p.f1) +
                    "&F2=" + n(p.f2) + "&C1=" + n(p.c1) + "&C2=" + n(p.c2) + "\"> " +
                    col.SubRanges[static_cast<std::size_t>(p.c2)].Text + " </a>");
}

// Opens the selection list; FormFooter closes it. The value of an option is its position in
// ranges, which comes back as Rango in the next request.
template <typename Range>
void TNotaCodAdd::SelectList(const std::vector<Range>& ranges, int selected) {
  body_.Append("<td align=center><select Name=Rango>");
  for (std::size_t k = 0; k < ranges.size(); ++k)
    body_.AppendStr("<option Value=" + std::to_string(k) +
                    (static_cast<int>(k) == selected ? " selected" : "") + ">&#160;" +
                    ranges[k].Text);
}

namespace {

// The sign is tested before the conversion to unsigned. With size 0 no index passes, so an empty
// list is refused too.
bool InRange(int v, std::size_t size) {
  return v >= 0 && static_cast<std::size_t>(v) < size;
}

}  // namespace

// Shows one of four steps: 0 row range, 1 row sub-range, 2 column range, 3 column sub-range. Steps
// without sub-ranges are skipped. The checks come before the body is cleared, so a refused index
// leaves the current page in place.
bool TNotaCodAdd::FormPage(const Params& p, int step) {
  if (!InRange(p.table, tables_.size())) return false;
  const TCATablePR& table = *tables_[static_cast<std::size_t>(p.table)];
  if (!InRange(p.item, table.Items.size())) return false;
  const TCATableExt* t = table.Items[static_cast<std::size_t>(p.item)]->TableExt.get();
  if (!t || !t->Loaded() || !InRange(p.f1, t->RowRanges().size())) return false;
  const TCARange& row = t->RowRanges()[static_cast<std::size_t>(p.f1)];
  // A row without sub-ranges goes straight to the column choice. ChosenCells still writes the
  // second cell, with its message, so the row keeps four cells.
  if (step == 1 && row.SubRanges.empty()) step = 2;
  if (step >= 1 && !row.SubRanges.empty() && !InRange(p.f2, row.SubRanges.size())) return false;
  if (step >= 2 && !InRange(p.c1, t->ColumnRanges().size())) return false;
  if (step == 3) {
    const TCARange& col = t->ColumnRanges()[static_cast<std::size_t>(p.c1)];
    // With no column sub-range left to ask for, the choice is complete and the result is shown at
    // once.
    if (col.SubRanges.empty()) return FinalPage(p);
    if (!InRange(p.c2, col.SubRanges.size())) return false;
  }
  const auto n = [](int v) { return std::to_string(v); };
  std::string state;
  const char* filler = nullptr;
  TCATableExt::Axis axis = TCATableExt::kF1;
  switch (step) {
    case 0:
      // The state names the step that follows the one shown, because that request receives the
      // answer. Step 1 for row 4 of item 3 in table 0 gives "Cat:C1$Table:0$Item:3$F1:4".
      state = MakeFormRef("F2", p.table, p.item);
      filler = "<td>&nbsp; <td>&nbsp; <td>&nbsp; ";
      break;
    case 1:
      state = MakeFormRef("C1", p.table, p.item) + "$F1:" + n(p.f1);
      filler = "<td>&nbsp; <td>&nbsp; ";
      axis = TCATableExt::kF2;
      break;
    case 2:
      state = MakeFormRef("C2", p.table, p.item) + "$F1:" + n(p.f1) + "$F2:" + n(p.f2);
      filler = "<td>&nbsp; ";
      axis = TCATableExt::kC1;
      break;
    default:
      state = MakeFormRef("FC", p.table, p.item) + "$F1:" + n(p.f1) + "$F2:" + n(p.f2) +
              "$C1:" + n(p.c1);
      axis = TCATableExt::kC2;
      break;
  }
  body_.Clear();
  FormHeader(*t, &state);
  if (step > 0) ChosenCells(*t, p, step, p.table, p.item);
  switch (step) {
    case 0:
      SelectList(t->RowRanges(), p.f1);
      break;
    case 1:
      SelectList(row.SubRanges, p.f2);
      break;
    case 2:
      SelectList(t->ColumnRanges(), p.c1);
      break;
    default:
      SelectList(t->ColumnRanges()[static_cast<std::size_t>(p.c1)].SubRanges, p.c2);
      break;
  }
  FormFooter(&state, filler, &t->Help(axis));
  return true;
}

// Turns the finished choice into a code. It repeats the index checks because Dispatch can also
// reach it directly through the "FC" category.
bool TNotaCodAdd::FinalPage(const Params& p) {
  if (!InRange(p.table, tables_.size())) return false;
  const TCATablePR& table = *tables_[static_cast<std::size_t>(p.table)];
  if (!InRange(p.item, table.Items.size())) return false;
  const TCATableExt* t = table.Items[static_cast<std::size_t>(p.item)]->TableExt.get();
  if (!t || !t->Loaded() || !InRange(p.f1, t->RowRanges().size()) ||
      !InRange(p.c1, t->ColumnRanges().size()))
    return false;
  const TCARange& row = t->RowRanges()[static_cast<std::size_t>(p.f1)];
  const TCARange& col = t->ColumnRanges()[static_cast<std::size_t>(p.c1)];
  if (!row.SubRanges.empty() && !InRange(p.f2, row.SubRanges.size())) return false;
  if (!col.SubRanges.empty() && !InRange(p.c2, col.SubRanges.size())) return false;
  // A range without sub-ranges has its own leaf number; otherwise the number comes from the chosen
  // sub-range.
  const std::int64_t row_leaf =
      row.SubRanges.empty() ? row.Leaf : row.SubRanges[static_cast<std::size_t>(p.f2)].Leaf;
  const std::int64_t col_leaf =
      col.SubRanges.empty() ? col.Leaf : col.SubRanges[static_cast<std::size_t>(p.c2)].Leaf;
  // The cells are stored row by row. With 10 columns, row leaf 3 and column leaf 4 give 4 + 3 * 10
  // = 34.
  const std::int64_t at = col_leaf + row_leaf * t->Columns();
  if (at < 0 || static_cast<std::size_t>(at) >= t->Cells().size()) return false;
  const std::string& cell = t->Cells()[static_cast<std::size_t>(at)];
  // A cell starting with X marks a combination whose percentages exceed 100%. Report mode raises
  // so that no message box appears; on screen the box is shown and the current page stays.
  if (!cell.empty() && cell[0] == 'X') {
    const char* text = "La suma de porcentajes supera el 100%";
    if (AppVelorOptions().ReportMode) throw foundation::Exception(text);
    foundation::ErrorBox(nullptr, text);
    return false;
  }
  body_.Clear();
  FormHeader(*t, nullptr);
  ChosenCells(*t, p, 4, p.table, p.item);
  FormFooter(nullptr, nullptr, nullptr);
  // The code is the table's kind character followed by the cell, cut to the limit: kind "7" with
  // cell "123" gives "7123".
  std::string code = std::string(1, t->Kind()) + cell;
  if (code.size() > kCodAddLimit) code.resize(kCodAddLimit);
  return ElemAgricolaPage(code);
}

// Appends the amounts for a code to whatever the body holds, so the caller clears it first. It
// needs the entry set by Load. Without a "TT" record it raises before writing anything, since
// those values are the fallback for the rows below.
bool TNotaCodAdd::ElemAgricolaPage(const std::string& code) {
  const std::string digits = record_ ? CodeKeyToStr(record_->Fields.CodeKey) : std::string();
  const std::vector<TElemAgrFields> third = source_->ElemAgr(code, "TT", digits);
  if (third.empty())
    throw foundation::Exception::CreateFmt(
        codepage::Ansi("No hay Elemento Agrícola para TERCEROS para el código %s").c_str(), {code});
  // The components that decide the columns come from the base entry when the entry has none of its
  // own.
  const TVaskDer& ref = base_ ? *base_ : *entry_;
  bool ea = false, daa = false, dah = false, reduced = false;
  ForEachComponent(ref, [&](const TVaskTrib& t) {
    if (t.kind != TVaskTrib::kExac) return;
    if (EqualNoCase(t.name, "ea")) {
      ea = true;
      // The mark on an EA component is enough to label the headings of all the columns shown and
      // to turn on the lookup by country.
      if (t.qualifier == "(R)") reduced = true;
    } else if (EqualNoCase(t.name, "daa")) {
      daa = true;
    } else if (EqualNoCase(t.name, "dah")) {
      dah = true;
    }
  });
  if (!ea && !daa && !dah) return false;
  const bool report = AppVelorOptions().ReportMode;
  if (!report) body_.Append("<p><br><br>");
  body_.HeaderAlignFmt(3, 2, codepage::Ansi("Código Adicional <b>%s</b>").c_str(),
                       {HtmlEscape(code)});
  body_.Append("<p>");
  // When the components come from the base entry, the page ends with the code's heading and has no
  // table of amounts.
  if (base_) return true;
  const TVaskDer& entry = *entry_;
  body_.Append("<center><p>Para el derecho:<p><b>");
  body_.AppendStr(entry.Main().Text());
  for (int b = 0; b < 2; ++b)
    if (const auto& list = entry.GetBound(b).components)
      body_.AppendStr("<br>" + std::string(entry.GetBound(b).name) + " " + list->Text());
  body_.Append(
      codepage::Ansi("<p></b>los Elementos Agrícolas tienen los siguientes valores:<p>").c_str());
  body_.Append("<table align=center cellpadding=4 border><tr>");
  body_.Append("<th> Origen </th>");
  const char* mark = reduced ? "(R)" : "";
  if (ea) body_.AppendStr(std::string("<th align=center> EA") + mark + " </th>");
  if (daa) body_.AppendStr(std::string("<th align=center> DAA") + mark + " </th>");
  if (dah) body_.AppendStr(std::string("<th align=center> DAH") + mark + " </th>");
  body_.Append("</tr>");

  struct Row {
    std::string origin;
    TElemAgrFields values;
  };
  std::vector<Row> rows;
  const TVaskDer::Kind kind = entry.GetKind();
  // Preferences and measures get rows for each of their countries, other kinds a single row with
  // the entry's text. If the first of two countries has two records and the second none, there are
  // three rows, the last with the first "TT" values. Without the reduced mark each country gets
  // those values directly.
  if (kind == TVaskDer::kPreference || kind == TVaskDer::kMeasure) {
    for (const std::string& country : entry.GetCountries()) {
      std::vector<TElemAgrFields> own;
      if (reduced) own = source_->ElemAgr(code, country, digits);
      if (own.empty()) own.push_back(third[0]);
      for (TElemAgrFields& f : own) rows.push_back({country, std::move(f)});
    }
  } else {
    rows.push_back({entry.GetText(), third[0]});
  }
  // Sorted and without duplicates, so that a note's position is its number in the ordered list
  // below. Notes 12, 5 and 12 become 5 and 12, shown as (1) and (2). A value of 0 means no note.
  std::vector<std::int32_t> notes;
  for (const Row& r : rows)
    if (r.values.Nota != 0) notes.push_back(r.values.Nota);
  std::sort(notes.begin(), notes.end());
  notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
  for (const Row& r : rows) {
    body_.Append("<tr> ");
    if (r.values.Nota != 0) {
      const int position = static_cast<int>(
          std::lower_bound(notes.begin(), notes.end(), r.values.Nota) - notes.begin() + 1);
      body_.AppendFmt("<td align=center> %s (%d) </td>", {HtmlEscape(r.origin), position});
    } else {
      body_.AppendFmt("<td align=center> %s </td>", {HtmlEscape(r.origin)});
    }
    // The amounts are stored in the order EA, DAA, DAH, and the conditions must match those of the
    // headings or the columns would shift.
    if (ea) body_.AppendFmt("<td align=center> %s </td>", {r.values.Amounts[0]});
    if (daa) body_.AppendFmt("<td align=center> %s </td>", {r.values.Amounts[1]});
    if (dah) body_.AppendFmt("<td align=center> %s </td>", {r.values.Amounts[2]});
    body_.Append("</tr>");
  }
  body_.Append("</table></center>");
  if (!notes.empty()) {
    body_.Append("<p><br><br><ol>");
    for (std::int32_t n : notes) {
      body_.Append("<p><li>");
      std::string text;
      // The notes are stored under their number plus 1000, so note 5 is read as 1005. A missing
      // one still fills its list item, which keeps the numbering in step with the rows.
      if (source_->DerNota(n + 1000, text))
        body_.AppendStr(text);
      else
        body_.AppendFmt("Nota %d no encontrada", {n});
    }
    body_.Append("</ol>");
  }
  return true;
}

// ---- the tests of the duty entry

bool NeedsCodAddAgricola(const TVaskDer& entry) {
  // Looks at the same components as ElemAgricolaPage, including those of the bounds. One EA, DAA
  // or DAH of kind kExac is enough.
  bool needs = false;
  ForEachComponent(entry, [&](const TVaskTrib& t) {
    if (t.kind == TVaskTrib::kExac &&
        (EqualNoCase(t.name, "EA") || EqualNoCase(t.name, "DAA") || EqualNoCase(t.name, "DAH")))
      needs = true;
  });
  return needs;
}

// Returns 1 when the entry itself has an agricultural component, 2 when just the base entry of
// group 4 has one, else 0. An entry without a group or in group 0 is not compared with group 4,
// and a missing base counts as 0.
int HasElementoAgricola(const DutyDecoded& record, const TVaskDer& entry) {
  if (NeedsCodAddAgricola(entry)) return 1;
  if (!entry.Group() || entry.Group()->Index() == 0) return 0;
  const TVaskDerFull* third = record.Group(4).Base();
  return third && NeedsCodAddAgricola(third->Der()) ? 2 : 0;
}

}  // namespace velor::tariff
