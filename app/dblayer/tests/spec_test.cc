// TDBSpec, TDBKey and the engine block they build; EDBError and the texts of
// the engine codes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codepage/codepage.h"
#include "dblayer/dberror.h"
#include "dblayer/dbspec.h"
#include "dblayer/engine_seam.h"
#include "fixture.h"

namespace velor::dblayer {
namespace {

using codepage::Ansi;

// Catches EDBError alone, so an exception of another class escapes and fails the test instead of
// passing on its text.
std::string MessageOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EDBError& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

TEST(TDBSpecTest, BuildsTheEngineBlockFromItsKeys) {
  TDBSpec spec;
  spec.SetRecordLength(120);
  spec.SetSortSequence("spanish");
  spec.AddKey("CODE", kKeyCollated, 4, 12);
  // AddKey starts a new key together with its first part, and AddSegment adds to the key added
  // last. Key 1 therefore has the parts 20/30 and 0/4, while key 0 keeps its one part.
  spec.AddKey(nullptr, kKeyDuplicates | kKeyCollated, 20, 30);
  spec.AddSegment(0, 4);
  const DbFileSpec* block = spec.BuildFileSpec();
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(120, block->record_length);
  EXPECT_EQ(0, block->record_length2);
  EXPECT_EQ(1, block->keyed_records) << "the program's records hold their keys";
  EXPECT_EQ(2, block->key_count);
  // No page size was set, so 2048 is the spec's default.
  EXPECT_EQ(2048, block->page_size);
  EXPECT_STREQ("spanish", block->sort_name);
  EXPECT_EQ(1, block->keys[0].part_count);
  EXPECT_EQ(kKeyCollated, block->keys[0].flags);
  EXPECT_EQ(4, block->keys[0].parts[0].offset);
  EXPECT_EQ(12, block->keys[0].parts[0].length);
  EXPECT_EQ(0, block->keys[0].parts[0].type);
  EXPECT_EQ(2, block->keys[1].part_count);
  // kKeyDuplicates and kKeyCollated together make 3; the flags reach the engine block unchanged.
  EXPECT_EQ(3, block->keys[1].flags);
  EXPECT_EQ(20, block->keys[1].parts[0].offset);
  EXPECT_EQ(30, block->keys[1].parts[0].length);
  EXPECT_EQ(0, block->keys[1].parts[1].offset);
  EXPECT_EQ(4, block->keys[1].parts[1].length);
  // Unused descriptors stay zero.
  EXPECT_EQ(0, block->keys[2].part_count);
  EXPECT_EQ(0, block->keys[1].parts[2].length);
  // A key added with a null name reads back as an empty string, never as null.
  EXPECT_STREQ("", spec.Key(1).KeyName());
  EXPECT_STREQ("CODE", spec.Key(0).KeyName());
}

TEST(TDBSpecTest, WithoutSequenceTheNameIsEmptyAndANullSpecGivesNone) {
  TDBSpec spec;
  spec.AddKey("K", 0, 0, 4);
  EXPECT_STREQ("", spec.BuildFileSpec()->sort_name);
  // The static form accepts a missing spec and passes the null on, which stands for an open
  // without a check.
  EXPECT_EQ(nullptr, TDBSpec::BuildFileSpec(nullptr));
  spec.SetSortSequence("a_name_longer_than_sixteen");
  // The name is cut to its first 16 characters; no error is raised.
  EXPECT_STREQ("a_name_longer_th", spec.SortSequence());
  spec.SetSortSequence(nullptr);
  EXPECT_STREQ("", spec.SortSequence());
}

TEST(TDBSpecTest, AddKeyAtTakesTheFieldsDistanceFromTheRecord) {
  // Arrays of char need no padding, so b lies exactly 7 bytes from the start. The object serves
  // only to measure that distance; its contents are not used.
  struct Row {
    char a[7];
    char b[5];
  } row{};
  TDBSpec spec;
  spec.AddKeyAt("B", 0, &row, &row.b, sizeof row.b);
  EXPECT_EQ(7, spec.BuildFileSpec()->keys[0].parts[0].offset);
  EXPECT_EQ(5, spec.BuildFileSpec()->keys[0].parts[0].length);
}

TEST(TDBSpecTest, LimitsOfKeysAndParts) {
  TDBSpec spec;
  // A part needs a key to belong to, so AddSegment raises while the spec has no keys.
  EXPECT_EQ(Ansi("Spec: Falta Segmento Inicial").c_str(),
            MessageOf([&] { spec.AddSegment(0, 1); }));
  // Fills the spec to its limit. The next AddKey raises and leaves KeyCount at kMaxKeys.
  for (int i = 0; i < kMaxKeys; ++i) spec.AddKey(nullptr, 0, i, 1);
  EXPECT_EQ("Spec: Demasiadas claves", MessageOf([&] { spec.AddKey(nullptr, 0, 9, 1); }));
  EXPECT_EQ(kMaxKeys, spec.KeyCount());
  // Starts at 1 because AddKey already gave the last key its first part. After the loop that key
  // holds kMaxSegments parts, and one more raises.
  for (int i = 1; i < kMaxSegments; ++i) spec.AddSegment(10 + i, 1);
  EXPECT_EQ("Spec: Demasiados segmentos", MessageOf([&] { spec.AddSegment(30, 1); }));
  EXPECT_EQ(kMaxSegments, spec.Key(kMaxKeys - 1).Count());
  try {
    spec.AddKey(nullptr, 0, 9, 1);
  } catch (const EDBError& e) {
    EXPECT_EQ(0, e.ErrorCode());  // raised with a plain text
  }
}

TEST(TDBSpecTest, KeyTypeChecks) {
  TDBSpec spec;
  spec.AddKey("ONE", 0, 0, 4);
  spec.AddKey("TWO", 0, 4, 4);
  spec.AddSegment(8, 2);
  // True only when the key exists, has a single part and that part is of the asked type. AddKey
  // gave the part type 0, so asking for 1 fails.
  EXPECT_TRUE(spec.KeyIsOfType(0, 0));
  EXPECT_FALSE(spec.KeyIsOfType(0, 1));
  EXPECT_FALSE(spec.KeyIsOfType(1, 0));  // two parts
  EXPECT_FALSE(spec.KeyIsOfType(2, 0));  // no such key
  spec.CheckKeyType(0, 0);
  // Turns the same test into an exception that names the key by its index from zero.
  EXPECT_EQ(Ansi("Clave 1 de tipo erróneo").c_str(), MessageOf([&] { spec.CheckKeyType(1, 0); }));
}

// --- texts -----------------------------------------------------------------------

TEST(DbErrorTextTest, CodesAndTheirTexts) {
  struct Case {
    std::int32_t code;
    std::string text;
  } cases[] = {
      {17777, "Memoria insuficiente"},
      {17779, Ansi("No hay más registros en el archivo").c_str()},
      {17811, Ansi("Inicialización incorrecta, parámetros distintos\n\nEste archivo fue creado "
                   "con unos parámetros distintos\na los esperados por la aplicación.")
                  .c_str()},
      {17832, Ansi("ERROR: Tamaño de Registro insuficiente").c_str()},
      {17833, ""},
      {-1, "No hay mensaje de error."},
      {17834, "No hay mensaje de error."},
      {100000, "No hay mensaje de error."},
      // A Windows number without a system text.
      {1234, "No hay mensaje de error."},
  };
  // Code 17833 is known but has an empty text, which is returned as it is. The fallback text is
  // for numbers without an entry, such as 17834, the very next one.
  for (const Case& c : cases) EXPECT_EQ(c.text, dbErrorText(nullptr, c.code)) << c.code;
}

TEST(DbErrorTextTest, WindowsNumbersGetTheSystemTextInAnsi) {
  // Takes the expected text from the same source instead of spelling it out. THFileErrMsg gives it
  // in the OEM code page, so it has to be converted before the comparison.
  const char* oem = THFileErrMsg(2);
  ASSERT_NE(nullptr, oem);
  EXPECT_EQ(codepage::OemToAnsi(oem), dbErrorText(nullptr, 2));
  EXPECT_NE("No hay mensaje de error.", dbErrorText(nullptr, 2));
}

// An engine whose last code is whatever the test says.
class LastCodeEngine : public DbEngine {
 public:
  // Ignores the environment it is given, so the lookup for code 0 can be tested with a null one.
  std::int32_t GetErrCode(DbEnvironment*) override { return last; }
  std::int32_t last = 0;
};

TEST(DbErrorTextTest, CodeZeroTakesTheEnvironmentsLastCode) {
  LastCodeEngine fake;
  // Keeps the engine that was in use. It is put back at the end, because the fake one lives on
  // this function's stack.
  DbEngine* before = SetEngine(&fake);
  fake.last = 17780;
  EXPECT_EQ("Registro duplicado", dbErrorText(nullptr, 0));
  // When the last code is zero too, the lookup stops there and gives the fallback text.
  fake.last = 0;
  EXPECT_EQ("No hay mensaje de error.", dbErrorText(nullptr, 0));
  SetEngine(before);
}

TEST(EDBErrorTest, MessageWithAndWithoutFileName) {
  // With a file name the engine's text follows after a blank line; without one it follows a colon
  // on the same line. An empty name counts as none.
  EDBError with(17778, "CODIGOS.IDF");
  EXPECT_EQ("Error 17778 en el archivo  'CODIGOS.IDF'\n\nRegistro no encontrado", with.Message());
  EXPECT_EQ(17778, with.ErrorCode());
  EDBError without(17786, nullptr);
  EXPECT_EQ(Ansi("Error 17786: Clave inválida").c_str(), without.Message());
  EDBError empty(17786, "");
  EXPECT_EQ(without.Message(), empty.Message());
  // An error made from a resource text carries no engine code, so ErrorCode is 0.
  EXPECT_EQ(0, EDBError::FromRes(5109).ErrorCode());
  EXPECT_EQ("Archivo no abierto", EDBError::FromRes(5109).Message());
  // Raised again through its copy, it keeps its class and code.
  try {
    // Raising through the copy must not cut it down to its base class; otherwise the handler for
    // EDBError would not catch it and the code would be lost.
    with.Clone()->Raise();
  } catch (const EDBError& e) {
    EXPECT_EQ(17778, e.ErrorCode());
  }
}

TEST(EDBErrorTest, RebuildCodes) {
  // The codes that ask for a rebuild are 17794 and the run 17816 to 17818. The numbers tested
  // below include the neighbours 17795, 17815 and 17819, which fix the edges.
  for (std::int32_t code : {17794, 17816, 17817, 17818}) EXPECT_TRUE(dbNeedsReindex(code));
  for (std::int32_t code : {0, 17778, 17780, 17795, 17815, 17819})
    EXPECT_FALSE(dbNeedsReindex(code));
}

}  // namespace
}  // namespace velor::dblayer
