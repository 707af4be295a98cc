// The record protocol without a table: abstract operations, the field layer,
// Message / Error with the record's exception class, ShowErrors, PluralName.
#include "dblayer/record.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codepage/codepage.h"
#include "dblayer/dbfields.h"
#include "dblayer/recordlist.h"
#include "fixture.h"
#include "records.h"

namespace velor::dblayer {
namespace {

using codepage::Ansi;
using ui::headless::Answer;
using ui::headless::Key;

// Differs from EDBError, which the abstract operations raise, so a test can tell from the class
// name whether a record used its own ExceptionClass. The inherited constructors are what let it be
// built from a text.
class EMyRecordError : public foundation::Exception {
 public:
  VELOR_EXCEPTION(EMyRecordError)
  using Exception::Exception;
};

// A record without a table that overrides no operation. It changes ExceptionClass alone, so what
// Message and Error build must be an EMyRecordError.
class TMyRecord : public TAbstractRecord {
 public:
  VELOR_CLASS(TMyRecord)
  TMyRecord() {
    ExceptionClass = foundation::ClassRefOf<EMyRecordError, foundation::Exception, std::string>();
  }
};

// Joins class name and text, as in "EDBError: ...", so that one comparison checks both. Catching
// by reference keeps the class that was really raised. Exceptions outside foundation::Exception
// pass through and fail the test.
std::string Raised(const std::function<void()>& f) {
  try {
    f();
  } catch (const foundation::Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
  }
  return "(nothing raised)";
}

TEST(RecordProtocolTest, AbstractOperationsNameTheClassAndOperation) {
  TAbstractRecord r;
  struct Case {
    const char* op;
    std::function<void()> call;
  } cases[] = {
      {"GetNumRecords", [&] { r.GetNumRecords(); }},
      {"GetRecordID", [&] { r.GetRecordID(); }},
      {"SetRecordID", [&] { r.SetRecordID(1); }},
      {"GetVarCount", [&] { r.GetVarCount(); }},
      {"FindID", [&] { r.FindID(1); }},
      {"SearchID", [&] { r.SearchID(1); }},
      {"SearchField", [&] { r.SearchField("A", "b"); }},
      {"FindRecord", [&] { r.FindRecord(0); }},
      {"ReadRecord", [&] { r.ReadRecord(0); }},
      {"FindPosition", [&] { r.FindPosition(0); }},
      {"ReadPosition", [&] { r.ReadPosition(0); }},
      {"InsertRecord", [&] { r.InsertRecord(); }},
      {"UpdateRecord", [&] { r.UpdateRecord(); }},
      {"DeleteRecord", [&] { r.DeleteRecord(); }},
  };
  // For FindID the expected text is "EDBError: Método abstracto 'TAbstractRecord.FindID' no
  // implementado". Only the accented part goes through Ansi, since messages are held in the ANSI
  // code page.
  for (const Case& c : cases)
    EXPECT_EQ(std::string("EDBError: ") + Ansi("Método abstracto 'TAbstractRecord.").c_str() +
                  c.op + "' no implementado",
              Raised(c.call));
  // The text names the run-time class, although TMyRecord inherits the operation. The exception
  // stays an EDBError, so this path does not use ExceptionClass.
  TMyRecord mine;
  EXPECT_EQ(Ansi("EDBError: Método abstracto 'TMyRecord.ReadRecord' no implementado").c_str(),
            Raised([&] { mine.ReadRecord(4); }));
}

TEST(RecordProtocolTest, TheFieldLayerHasNoTable) {
  TAbstractRecord r;
  const std::uint8_t* start = nullptr;
  EXPECT_EQ("EDBTError: No se ha asignado tabla al registro", Raised([&] { r.FieldByNumber(0); }));
  EXPECT_EQ("EDBTError: GetVarData: parte variable inexistente",
            Raised([&] { r.GetVarData(0, start); }));
  EXPECT_TRUE(r.CanDelete());
  // Without a ListClass no list can be made: CreateList gives null and PluralName falls back to
  // "registros".
  EXPECT_EQ(nullptr, r.CreateList());
  EXPECT_EQ("registros", r.PluralName());
  testing::TFixRow row;
  // With a ListClass, PluralName gives the PluralCaption that the TFixRowList constructor sets.
  row.ListClass = foundation::ClassRefOf<testing::TFixRowList, TDBRecordList>();
  EXPECT_EQ("filas", row.PluralName());
  ASSERT_NE(nullptr, row.CreateList());
  TDBField field;
  field.Value = -42;
  const char* text = nullptr;
  std::uint32_t length = 0;
  // The text comes back as pointer and length, so the string is built from both and needs no
  // terminating zero.
  ASSERT_TRUE(field.GetObjectText(text, length));
  EXPECT_EQ("-42", std::string(text, length));
}

TEST(RecordProtocolTest, MessageStoresAndShowsOnlyWithShowErrors) {
  ui::headless::Headless ui;
  TMyRecord r;
  // The answer has to be queued before Message, which shows its box during the call. ShowErrors is
  // not set yet, so this also checks that showing is the default.
  ui.Queue(Answer::Press(Key::Enter));
  r.Message("primero");
  ASSERT_NE(nullptr, r.StoredException());
  EXPECT_STREQ("EMyRecordError", r.StoredException()->ClassName());
  EXPECT_EQ("primero", r.StoredException()->Message());
  ASSERT_EQ(1u, ui.Dialogs().size());
  EXPECT_EQ("primero", ui.Dialogs()[0].text);
  EXPECT_EQ("Error", ui.Dialogs()[0].caption);
  EXPECT_EQ(ui::MessageIcon::Error, ui.Dialogs()[0].message.icon);

  // From here no answer is queued. The next three messages only replace the stored exception, and
  // the dialog count stays at 1.
  r.ShowErrors = false;
  r.MessageFmt("ID: %d", {7});
  r.MessageResFmt(5115, {"X.IDF"});
  EXPECT_EQ("No existe el archivo 'X.IDF'", r.StoredException()->Message());
  r.MessageRes(5109);
  EXPECT_EQ("Archivo no abierto", r.StoredException()->Message());
  EXPECT_EQ(1u, ui.Dialogs().size());  // nothing more shown

  ui.Queue(Answer::Press(Key::Enter));
  // ShowErrors is still false: the flag governs what Message does, not an explicit ShowError.
  r.ShowError();  // the stored one, shown on demand
  ASSERT_EQ(2u, ui.Dialogs().size());
  EXPECT_EQ("Archivo no abierto", ui.Dialogs()[1].text);
  r.ClearError();
  EXPECT_EQ(nullptr, r.StoredException());
  // With nothing stored, ShowError shows no box, so the count stays at 2 and no answer is needed.
  r.ShowError();
  EXPECT_EQ(2u, ui.Dialogs().size());
}

TEST(RecordProtocolTest, ErrorStoresAndRaisesAnEqualException) {
  ui::headless::Headless ui;
  TMyRecord r;
  struct Case {
    std::function<void()> call;
    std::string text;
  } cases[] = {
      {[&] { r.Error("malo"); }, "malo"},
      {[&] { r.ErrorFmt("ID: %d", {12}); }, "ID: 12"},
      {[&] { r.ErrorRes(5110); }, "SelectKey: Clave inexistente"},
      {[&] { r.ErrorResFmt(5113, {3}); }, "Se ignoraron 3 registros"},
  };
  // All cases share one record, so each pass also checks that the new exception replaces the one
  // stored by the pass before.
  for (const Case& c : cases) {
    try {
      c.call();
      // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining cases.
      ADD_FAILURE() << "nothing raised";
    } catch (const EMyRecordError& e) {
      EXPECT_EQ(c.text, e.Message());
      ASSERT_NE(nullptr, r.StoredException());
      // The raised object is still alive inside the handler, so different addresses prove two
      // objects. The stored one can therefore be read after the handler ends.
      EXPECT_NE(static_cast<const void*>(&e), r.StoredException());  // a second object
      EXPECT_EQ(c.text, r.StoredException()->Message());
      EXPECT_STREQ("EMyRecordError", r.StoredException()->ClassName());
    }
  }
  EXPECT_TRUE(ui.Dialogs().empty());  // Error shows nothing itself
}

}  // namespace
}  // namespace velor::dblayer
