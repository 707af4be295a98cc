// The description decoder on record bytes made here, with an OBS list made
// here: no database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "tariff/database.h"
#include "tariff/desc.h"

namespace velor::tariff {
namespace {

using codepage::Page;

// A FILE-I record: the key blank-padded to 11 bytes, a REF, the text
// (UTF-8 here) in the OEM code page.
std::string Record(const std::string& key, const std::string& utf8) {
  // Keys given here must not exceed 11 bytes, as resize would cut a longer one just as it pads a
  // shorter one: "0101" gets seven blanks. The text then starts at offset 14, after the 11 key
  // bytes and the 3 of the REF.
  std::string bytes = key;
  bytes.resize(11, ' ');
  bytes += std::string("\x02\x04\x01", 3);
  return bytes + codepage::FromUtf8(Page::Cp850, utf8);
}

// Records go in as OEM text and the decoder's strings are read back as ANSI (1252). Converting
// them here lets the expected texts stand in the source as plain UTF-8.
std::string Utf8(const char* ansi) {
  return codepage::ToUtf8(Page::Cp1252, ansi);
}

// A vector compares whole in one EXPECT_EQ, so a wrong count, value or order shows in the same
// failure message.
std::vector<int> Values(const foundation::XListInt& list) {
  std::vector<int> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

std::vector<std::string> Lines(const foundation::XStringList& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.GetStr(i));
  return out;
}

class DescDecode : public ::testing::Test {
 protected:
  void SetUp() override {
    // The symbol list and the ShowErrors default are shared by all descriptions, so each test
    // starts by dropping what an earlier one may have set.
    ResetTariffState();
    // The position of an entry is the number of its symbol bit: CV is 0, CF is 1 and
    // SIXTEENCHARSNAME is 2. The expected symbols below depend on this order, so new names belong
    // after these.
    auto obs = std::make_unique<foundation::XStringList>();
    for (const char* entry : {"CV=Control veterinario", "CF=Control fitosanitario",
                              "SIXTEENCHARSNAME=Dieciseis", "SEVENTEENCHARNAME=Diecisiete"})
      obs->AddText(entry);
    // Entries past the 256 a line's symbol set holds.
    for (int i = obs->Count(); i < 256; ++i) obs->AddStr("F" + std::to_string(i) + "=Relleno");
    // Four names and the filler take indexes 0 to 255, so LATE lands on 256, one past the last
    // bit. The decoder is expected to leave [LATE] in the text although the list has the name.
    obs->AddText("LATE=Tarde");
    // The tariff state takes ownership of the list; obs is empty from here on.
    SetSymbolList(SymbolList::kOBS, std::move(obs));
  }
  void TearDown() override { ResetTariffState(); }
};

// The defaults stand for "nothing found". A case names just the parts its text yields, and the
// loop still checks that the other parts stayed empty.
struct Expect {
  const char* name;
  std::string key;
  const char* text;  // UTF-8
  // Goes into LowerCaseTitles of the description before it decodes.
  bool lower = false;
  const char* display = "";  // UTF-8
  int level = 0;
  std::vector<int> notes = {};
  std::vector<int> vatNotes = {};
  std::vector<int> years = {};
  // Indexes into the OBS list in ascending order, because the test collects the bits from 0
  // upwards.
  std::vector<int> symbols = {};  // bits set
  // Names follow the order of the OBS list and not that of the text: [sixteencharsname] comes
  // first in its case but last in the result.
  const char* names = "";
  const char* duty = "";
  const char* unit = "";
  const char* vat = "";
  const char* prefix = "";
  std::vector<std::string> dump = {};
};

TEST_F(DescDecode, EveryPartOfTheLine) {
  // In the first case the two leading dashes give level 2, (12) becomes a note, [CV] sets bit 0
  // and @der{5%} fills the duty, which leaves "Caballos" to display. In the case with limits,
  // @unit keeps 8 characters ("p/st123456" gives "p/st1234"), a second @der stays in the text, and
  // the years come out ascending with the empty item skipped. Inside @iva, (4) and (5) become VAT
  // notes while (2100) stays part of the rate.
  const Expect cases[] = {
      {.name = "the full line",
       .key = "0101210000",
       .text = "- - Caballos (12) [CV] @der{5%}",
       .display = "Caballos",
       .level = 2,
       .notes = {12},
       .symbols = {0},
       .names = "CV",
       .duty = "5%"},
      {.name = "years in parentheses and a mark not closed right after its digits stay",
       .key = "0101",
       .text = "Desde (2005) hasta (12 ) o (x)",
       .display = "Desde (2005) hasta (12 ) o (x)"},
      {.name = "unclosed markup stays",
       .key = "0101",
       .text = "Caballos @der{5% @unit{kg",
       .display = "Caballos @der{5% @unit{kg"},
      {.name = "bracketed values, once each, cut to their limits",
       .key = "0101",
       .text = "- Aves @unit{p/st123456} @prefix(ex) @iva{21% (4)(5) (2100)}@der{a}@der{b} "
               "@years( 7 ,,2001, -3)",
       .display = "Aves   @der{b} ",
       .level = 1,
       .vatNotes = {4, 5},
       .years = {-3, 7, 2001},
       .duty = "a",
       .unit = "p/st1234",
       .vat = "21% (2100)",
       .prefix = "ex"},
      {.name = "bracketed values come out in their order, before the note marks",
       .key = "0101",
       .text = "Aves @iva{21 @der{7 (3)}} (4)",
       .display = "Aves",
       .notes = {4},
       .duty = "7 (3)",
       .vat = "21 "},
      {.name = "a duplicate note mark is one note; blanks keep one between texts",
       .key = "0101",
       .text = "(3) Caballos (3)  vivos(7)y(8) (9)",
       .display = "Caballos vivosy",
       .notes = {3, 7, 8, 9}},
      {.name = "a mark with no blank beside it is cut alone",
       .key = "0101",
       .text = "Caballos(12)vivos",
       .display = "Caballosvivos",
       .notes = {12}},
      {.name = "backslash-n is a line feed",
       .key = "0101",
       .text = "Primera\\nsegunda \\x",
       .display = "Primera\nsegunda \\x"},
      {.name = "symbol names: 16 characters known, 17 never, ASCII case ignored, blanks "
               "after the bracket skipped, a blank before the close not",
       .key = "0101",
       .text = "[sixteencharsname] [SEVENTEENCHARNAME] [ cf] [CV ] [[CV] [LATE] [NADA] [",
       .display = "[SEVENTEENCHARNAME] [CV ] [ [LATE] [NADA] [",
       .symbols = {0, 1, 2},
       .names = "CV, CF, SIXTEENCHARSNAME"},
      {.name = "the anti-dumping list",
       .key = "7304",
       .text = "Tubos [DUMP: AR, CN ,UA] de acero [DUMP:RU]",
       .display = "Tubos de acero [DUMP:RU]",
       .dump = {"AR", "CN", "UA"}},
      {.name = "an anti-dumping list without its close stays",
       .key = "7304",
       .text = "Tubos [DUMP:AR",
       .display = "Tubos [DUMP:AR"},
      {.name = "lower-case titles on a chapter, before symbols and dump",
       .key = "01",
       .text = "ÀÉÎÕÜÝÞ× ANIMALES [cv] [DUMP:AR] (4)",
       .lower = true,
       .display = "Àéîõüýþ× animales [dump:ar]",
       .notes = {4},
       .symbols = {0},
       .names = "CV"},
      {.name = "lower-case titles on a heading",
       .key = "0101",
       .text = "CABALLOS VIVOS",
       .lower = true,
       .display = "Caballos vivos"},
      {.name = "lower-case titles leave code lines",
       .key = "0101210000",
       .text = "CABALLOS",
       .lower = true,
       .display = "CABALLOS"},
  };
  for (const Expect& c : cases) {
    SCOPED_TRACE(c.name);
    // A description copies this default when it is created, so the call has to come before the
    // declaration of desc.
    TDesc::SetShowErrors(true);
    TCustomDesc desc;
    // Has to be set before DecodeBytes, which builds the display text.
    desc.LowerCaseTitles = c.lower;
    const std::string bytes = Record(c.key, c.text);
    desc.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    const DescLine& line = desc.Line();
    std::string key = c.key;
    key.resize(11, ' ');
    // Compares 12 bytes, the padded key and its closing NUL; a comparison as a C string would miss
    // bytes behind an early NUL.
    EXPECT_EQ(std::string(line.key, 12), key + '\0');
    TDottedCode dotted;
    FormatCode(line.key, dotted);
    EXPECT_STREQ(line.code, dotted);
    EXPECT_EQ(Utf8(desc.DisplayText()), c.display);
    // The display text is the tail of the whole text and displayStart is its offset there. For "-
    // Caballos" that is 2 + 8 = 10.
    EXPECT_EQ(line.displayStart + std::string(desc.DisplayText()).size(),
              std::string(desc.Text()).size());
    EXPECT_EQ(desc.Level(), c.level);
    EXPECT_EQ(Values(desc.Notas()), c.notes);
    EXPECT_EQ(Values(desc.NotasIva()), c.vatNotes);
    EXPECT_EQ(Values(desc.Years()), c.years);
    // Turns the bit set back into indexes, so that a failure prints which symbols are wrong. The
    // stored symbolCount is checked apart, since it could drift from the bits.
    std::vector<int> bits;
    for (int i = 0; i < 256; ++i)
      if (line.symbols[i]) bits.push_back(i);
    EXPECT_EQ(bits, c.symbols);
    EXPECT_EQ(line.symbolCount, static_cast<int>(c.symbols.size()));
    EXPECT_EQ(desc.SymbolNames(), c.names);
    EXPECT_STREQ(line.duty, c.duty);
    EXPECT_STREQ(line.unit, c.unit);
    EXPECT_STREQ(line.vat, c.vat);
    EXPECT_STREQ(line.prefix, c.prefix);
    // GetDumpLines gives one line for each country without the blanks around it: "AR, CN ,UA"
    // gives AR, CN and UA. A text with no list must leave this one empty.
    foundation::XStringList dump;
    desc.GetDumpLines(dump);
    EXPECT_EQ(Lines(dump), c.dump);
  }
}

TEST_F(DescDecode, SymbolNamesOneALine) {
  TCustomDesc desc;
  const std::string bytes = Record("0101", "Caballos [CF] [CV]");
  desc.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  foundation::XStringList names;
  desc.GetSymbolNames(names);
  // CF stands first in the text, but the names come in list order, as in SymbolNames.
  EXPECT_EQ(Lines(names), (std::vector<std::string>{"CV", "CF"}));
}

TEST_F(DescDecode, ShortAndNulBearingRecords) {
  const struct {
    // Built with an explicit length where the record holds a NUL, since a plain literal would end
    // there. The text is also a separate literal from "\x01": joined to it, "abc" would be read as
    // more hexadecimal digits of the escape.
    std::string bytes;
    std::string key;  // 12 bytes
    std::string text;
  } cases[] = {
      {"", std::string(12, '\0'), ""},
      {"01012", std::string("01012") + std::string(7, '\0'), ""},
      {"0101       \x02\x04", std::string("0101       ") + '\0', ""},
      {std::string("0101       \x02\x04\x01", 14), std::string("0101       ") + '\0', ""},
      {std::string("0101       \x02\x04\x01"
                   "abc\0(3)def",
                   23),
       std::string("0101       ") + '\0', "abc"},
  };
  for (const auto& c : cases) {
    TCustomDesc desc;
    desc.DecodeBytes(c.bytes.data(), static_cast<std::uint16_t>(c.bytes.size()));
    // The full 12 bytes are compared, so a record of 5 bytes must leave the other 7 at zero.
    EXPECT_EQ(std::string(desc.Key(), 12), c.key) << c.bytes;
    EXPECT_EQ(desc.Text(), c.text) << c.bytes;
    // The record with a NUL has a mark (3) behind it. Text ends at the NUL, so the mark must not
    // become a note.
    EXPECT_EQ(desc.Notas().Count(), 0) << c.bytes;
  }
}

TEST_F(DescDecode, BadYearsAndDumpListsRaise) {
  const std::string longDump(256, 'A');
  const struct {
    const char* text;
    // The message is compared in the ANSI code page, which is why "más" is spelled with \xE1 here
    // but in UTF-8 in the text.
    std::string message;
    // True where the raise must be EConvertError, false where it must be another foundation
    // exception.
    bool conversion;
  } cases[] = {
      {"A @years(2001,20x1)", "'20x1' is not a valid integer value", true},
      {"A @years(2147483648)", "'2147483648' is not a valid integer value", true},
      {"A @years(1, ,2)", "' ' is not a valid integer value", true},
      {"A @years(+)", "'+' is not a valid integer value", true},
      {"Tubos [DUMP:]", "0101210000: Dumping error: [DUMP:]", false},
      {"Tubos [DUMP: A] y más", "0101210000: Dumping error: [DUMP: A] y m\xE1s", false},
      {"", "0101210000: Dumping error: [DUMP:" + longDump + "]", false},
  };
  for (const auto& c : cases) {
    TCustomDesc desc;
    // An empty text stands for the overlong list, which is built at run time and so can't be a
    // literal in the table.
    const std::string text = *c.text ? c.text : "[DUMP:" + longDump + "]";
    const std::string bytes = Record("0101210000", text);
    // The EConvertError handler comes before the general one, which would otherwise take
    // conversion errors too. The flag then checks that the right handler was reached.
    try {
      desc.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
      // Without this line a case that decodes quietly would pass.
      ADD_FAILURE() << text << ": no raise";
    } catch (const foundation::EConvertError& e) {
      EXPECT_TRUE(c.conversion) << text;
      EXPECT_EQ(e.what(), c.message);
    } catch (const foundation::Exception& e) {
      EXPECT_FALSE(c.conversion) << text;
      EXPECT_EQ(e.what(), c.message);
    }
  }
  // The extremes of 32 bits are years like any other.
  TCustomDesc desc;
  // 2147483648 raises above as it is one past the largest 32-bit value; these two are the last
  // values that still convert.
  const std::string bytes = Record("01", "@years(-2147483648,2147483647)");
  desc.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  EXPECT_EQ(Values(desc.Years()), (std::vector<int>{INT32_MIN, INT32_MAX}));
}

TEST_F(DescDecode, AssignCopiesTheDecodedLineAndTheDefaultIsCopiedAtCreation) {
  TCustomDesc source;
  const std::string bytes = Record("0101210000", "- Caballos (12) [CV] @years(2001) @iva{7 (4)}");
  source.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  // Changed after source was created and before copy is, so the next two checks show that an
  // object keeps the value it was born with.
  TCustomDesc::SetShowErrors(false);
  TCustomDesc copy;
  EXPECT_FALSE(copy.ShowErrors);
  EXPECT_TRUE(source.ShowErrors);
  copy.Assign(source);
  // Three bytes end inside the key, so this decode leaves source without text, notes or years. If
  // Assign had shared any buffer or list with it, the checks on copy would fail.
  source.DecodeBytes(bytes.data(), 3);  // the source changes afterwards
  EXPECT_STREQ(copy.DisplayText(), "Caballos");
  EXPECT_STREQ(copy.Text(), "- Caballos");
  EXPECT_EQ(copy.Level(), 1);
  EXPECT_EQ(Values(copy.Notas()), std::vector<int>{12});
  EXPECT_EQ(Values(copy.NotasIva()), std::vector<int>{4});
  EXPECT_EQ(Values(copy.Years()), std::vector<int>{2001});
  EXPECT_EQ(copy.SymbolNames(), "CV");
  EXPECT_STREQ(copy.Line().vat, "7");
  ResetTariffState();
  // The default was false until the reset, so this shows that ResetTariffState puts it back to
  // true.
  EXPECT_TRUE(TCustomDesc::GetShowErrors());
}

// A description decoding for the anti-dumping step alone.
class DumpItemsDesc : public TCustomDesc {
 public:
  DumpItemsDesc() {
    // DecodeBytes reaches this handler, which runs the anti-dumping step in place of the whole
    // decode. The lambda holds this, so the object must stay where it was created.
    OnRead = [this](dblayer::TAbstractRecord&, bool&) { DecodeDumpItems(); };
  }
};

// What the anti-dumping step reads of a decode: key, level and items, or
// the error it raised.
std::string DumpView(TCustomDesc& desc, const std::string& bytes) {
  // An error becomes part of the returned string. Two decodes then compare equal when both raise
  // with the same message, and differ when just one of them raises.
  try {
    desc.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
  } catch (const std::exception& e) {
    return std::string("raised: ") + e.what();
  }
  const DescLine& line = desc.Line();
  // sizeof takes the whole key array, so bytes behind a NUL are compared as well.
  return std::string(line.key, sizeof line.key) + "|" + std::to_string(line.level) + "|" +
         desc.DumpText();
}

TEST_F(DescDecode, TheAntiDumpingDecodeReadsWhatTheWholeDecodeGives) {
  const std::string longDump(256, 'A');
  // There are no expected values: the whole decode is the reference. The texts put markup where it
  // can disturb the level or the list. In "- @der{5}- Vivos" the dashes meet once the value is
  // cut, and in "[DU@der{2}MP:AR]" a second @der, which stays in the text, splits the word DUMP.
  const std::string texts[] = {
      "- - Caballos (12) [CV] @der{5%}",
      "- - Caballos @der{5%}@unit{kg}@iva{21 (4)}@prefix(ex)",
      "- @der{5}- Vivos",
      "@der{5}- - Vivos",
      "- -@years(1)- Vivos",
      "- Vivos @years(2001,20x1)",
      "- Vivos @years(1, ,2)",
      "Vivos @years(2001",
      "Vivos @yea @der{x}",
      "- Tubos [DUMP: AR, CN ,UA] de acero [DUMP:RU]",
      "Tubos @der{1}[DU@der{2}MP:AR]",
      "Tubos [DUMP:]",
      "[DUMP:" + longDump + "]",
      "Tubos de acero\\n- [DUMP:AR,CN]",
      "- - \\n- Vivos",
      "Àéîõ - más vivos",
      "- -",
      "",
      "-",
      "Caballos [CV] y [[CV] otros",
  };
  for (const std::string& text : texts) {
    // One code line, one chapter and one heading, so a difference that depends on the kind of key
    // shows up too.
    for (const char* key : {"0101210000", "01", "0101"}) {
      SCOPED_TRACE(text + " / " + key);
      const std::string bytes = Record(key, text);
      TCustomDesc whole;
      DumpItemsDesc items;
      EXPECT_EQ(DumpView(items, bytes), DumpView(whole, bytes));
    }
  }
  // Short and NUL-bearing records.
  for (const std::string& bytes :
       {std::string(), std::string("01012"), std::string("0101       \x02\x04"),
        std::string("0101       \x02\x04\x01"
                    "- abc\0[DUMP:AR]",
                    29)}) {
    // The length 29 in the last record is 14 bytes of key and REF plus 15 of text, so the list
    // behind the NUL really is in the record and both decodes must ignore it.
    TCustomDesc whole;
    DumpItemsDesc items;
    EXPECT_EQ(DumpView(items, bytes), DumpView(whole, bytes));
  }
  // One reader over lines with and without items: nothing stays from the
  // line before.
  DumpItemsDesc items;
  // The levels run 1, 2, 0, 0 and lines with a list alternate with lines without one, so a value
  // kept from the line before would differ from the reference.
  for (const char* text : {"- Tubos [DUMP:AR,CN] @der{3}", "- - Otros @der{3}", "Tubos [DUMP:UA]",
                           "Otros"}) {
    SCOPED_TRACE(text);
    const std::string bytes = Record("7304", text);
    // Created anew for each line, so the reference itself can't carry anything over.
    TCustomDesc whole;
    EXPECT_EQ(DumpView(items, bytes), DumpView(whole, bytes));
  }
}

}  // namespace
}  // namespace velor::tariff
