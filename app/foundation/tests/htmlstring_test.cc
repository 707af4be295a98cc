/*
 * Checks the text an HTML builder produces, tag by tag, and how tables share that text with it. A
 * THtmlString appends paragraphs and headings to itself, while each table from NewTable writes its
 * rows and cells into the builder that made it. Deleting an opened table writes its closing tag,
 * and destroying the builder closes and frees the tables still registered. A table therefore has
 * to be deleted before its builder or left to it.
 */
#include "foundation/htmlstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/exceptions.h"

namespace velor::foundation {
namespace {

TEST(THtmlString, NewBuilder) {
  THtmlString h;
  EXPECT_EQ(h.Capacity(), 1024u);
  EXPECT_EQ(h.GrowStep(), 64);
  EXPECT_EQ(h.Length(), 0u);
  EXPECT_STREQ(h.ClassName(), "THtmlString");
}

TEST(THtmlString, ParagraphsAndHeadings) {
  THtmlString h;
  h.Paragraph();
  h.Header(1, "Uno");
  h.HeaderAlign(2, 2, "Dos");
  // Alignment 0 writes no attribute, while 2 gives center and 3 gives right.
  h.HeaderAlign(3, 0, "Tres");
  h.HeaderFmt(4, "Cap. %02d", {7});
  h.HeaderAlignFmt(5, 3, "%s!", {"x"});
  h.Header(6, nullptr);
  EXPECT_EQ(h.Str(),
            "<p><h1>Uno</h1><h2 align=center>Dos</h2><h3>Tres</h3><h4>Cap. 07</h4>"
            "<h5 align=right>x!</h5><h6>(nil)</h6>");
}

TEST(THtmlString, BadLevelRaisesAndAppendsNothing) {
  // Levels 1 to 6 are valid; these values lie just outside both ends, plus a negative one. The "x"
  // already in the builder shows that the level is checked before anything is appended.
  for (int level : {0, 7, -1}) {
    THtmlString h;
    h.Append("x");
    try {
      h.HeaderFmt(level, "t", {});
      FAIL();
    } catch (const ETHtmlError& e) {
      EXPECT_EQ(e.Message(), "Header <H" + std::to_string(level) + "> incorrecto");
      EXPECT_EQ(e.Number(), 5066);
    }
    EXPECT_THROW(h.Header(level, "t"), ETStringError) << "an ETHtmlError is an ETStringError";
    EXPECT_EQ(h.Str(), "x");
  }
}

TEST(THtmlTable, AttributesInOrder) {
  struct Row {
    const char* name;
    void (*set)(THtmlTable&);
    const char* open;
  };
  const Row rows[] = {
      {"none", [](THtmlTable&) {}, "<table>"},
      {"border, center, padding",
       [](THtmlTable& t) {
         t.border = true;
         t.align = 2;
         t.CellPadding = 6;
       },
       "<table border align=center CellPadding=6>"},
      {"all",
       [](THtmlTable& t) {
         t.border = true;
         t.align = 1;
         t.BGColor = "#FFFFCC";
         t.BorderColor = "navy";
         t.CellPadding = 2;
         t.CellSpacing = 3;
         t.Width = 100;
       },
       "<table border align=left BGColor=#FFFFCC BorderColor=navy CellPadding=2 CellSpacing=3 "
       "Width=100%>"},
      {"zeros and bad align are not written",
       [](THtmlTable& t) {
         t.align = 9;
         t.CellPadding = 0;
         t.CellSpacing = -1;
         t.Width = 0;
       },
       "<table>"},
  };
  for (const Row& r : rows) {
    THtmlString h;
    THtmlTable* t = h.NewTable();
    r.set(*t);
    t->Open();
    // A second Open must add nothing, or the tag would appear twice in the expected text.
    t->Open();
    EXPECT_EQ(h.Str(), r.open) << r.name;
    delete t;
    EXPECT_EQ(h.Str(), std::string(r.open) + "</table>") << r.name;
  }
}

TEST(THtmlTable, HeaderRowThenDataRow) {
  THtmlString h;
  THtmlTable* t = h.NewTable();
  t->HeaderCells({"A", "B", "C", "D"});
  // HeaderCells writes its own row tag but Cells does not, so the data row needs this call. Cells
  // puts a space after each text, whereas CellFmt puts one before it, hence " 50%".
  t->NewRow();
  t->Cells({"1", nullptr});
  t->CellFmt("%d%%", {50});
  EXPECT_EQ(h.OpenTableCount(), 1u);
  delete t;
  EXPECT_EQ(h.OpenTableCount(), 0u);
  EXPECT_EQ(h.Str(),
            "<table><tr><th>A </th><th>B </th><th>C </th><th>D </th><tr><td>1 </td>"
            "<td>(nil) </td><td> 50%</td></table>");
}

TEST(THtmlTable, UnusedTableWritesNothing) {
  THtmlString h;
  h.Paragraph();
  delete h.NewTable();
  EXPECT_EQ(h.Str(), "<p>");
}

TEST(THtmlTable, OwnerClosesTablesStillOpenLastFirst) {
  // A table writes through its own events; each closing shows the owner's
  // whole text at that moment.
  std::vector<std::string> seen;
  {
    // The inner scope destroys the builder before the recorded texts are compared; the vector is
    // declared outside so that it survives.
    THtmlString h;
    THtmlTable* outer = h.NewTable();
    outer->NewRow();
    h.Append("|");
    THtmlTable* inner = h.NewTable();
    inner->Cells({"y"});
    h.NewTable();  // never opened: freed without a trace
    EXPECT_EQ(h.OpenTableCount(), 3u);
    // The handlers are attached after the cells are written, so they record the closings alone.
    // The inner one sees one closing tag, the outer one both.
    outer->OnChange = [&](TString& s) { seen.push_back("outer:" + s.Str()); };
    inner->OnChange = [&](TString& s) { seen.push_back("inner:" + s.Str()); };
  }
  EXPECT_EQ(seen,
            (std::vector<std::string>{"inner:<table><tr>|<table><td>y </td></table>",
                                      "outer:<table><tr>|<table><td>y </td></table></table>"}));
}

TEST(THtmlTable, WritesGoIntoTheOwnerEvenAfterTheOwnerIsShared) {
  THtmlString h;
  THtmlTable* t = h.NewTable();
  // Shared while the text is still empty. The table's later writes must reach the builder and
  // leave this snapshot as it was.
  auto snapshot = h.Share();
  t->Cells({"a"});
  EXPECT_EQ(h.Str(), "<table><td>a </td>");
  EXPECT_EQ(snapshot->Str(), "") << "the sharer keeps its text";
  delete t;
  EXPECT_EQ(h.Str(), "<table><td>a </td></table>");
}

}  // namespace
}  // namespace velor::foundation
