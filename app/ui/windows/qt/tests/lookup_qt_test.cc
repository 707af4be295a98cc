// The country look-up offscreen on the sample: what it keeps across a
// restart, a character typed in the list, the header's sections, the rows'
// colours with and without the focus, the "Países" buttons while it is
// open, the origin question's place and Cancel, and the selection of an
// emptied filter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "codepage/codepage.h"
#include "foundation/xinifile.h"
#include "tariff/countries.h"
#include "tariff/database.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/link_edit_widget.h"
#include "ui/qt/qt_convert.h"
#include "ui/qt/tests/qt_test_app.h"
#include "ui/qt/tests/wait.h"
#include "ui/windows/app_windows.h"
#include "ui/windows/qt/lookup_pais_form.h"
#include "windows/qt/tests/exchanged_records.h"

namespace velor::navi::qt {
namespace {

using ui::qt::test::kWaitMs;
using ui::qt::test::WhenModal;

class LookupQt : public ui::qt::test::QtPlatformTest {
 protected:
  void SetUp() override {
    tariff::ResetTariffState();
    // One file per process: ctest runs these tests side by side.
    ini_ = ::testing::TempDir() + "lookup_qt." + std::to_string(getpid()) + ".ini";
    std::remove(ini_.c_str());
    foundation::SetIniFileName(ini_);
    tariff::OpenDatabase((std::string(VELOR_TARIFF_DATA) + "/sample/").c_str());
    LastCountryName().clear();
  }
  void TearDown() override {
    LastCountryName().clear();
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    foundation::SetIniFileName("");
    std::remove(ini_.c_str());
  }
  std::string ini_;
};

TEST_F(LookupQt, WidthsAndPlaceSurviveARestart) {
  QRect placed;
  {
    TLookUpPais lookup;
    lookup.Header()->Model().SetSectionWidth(0, 180);
    lookup.Header()->Model().SetSectionWidth(3, 90);
    lookup.move(30, 40);
    lookup.resize(520, 380);
    placed = lookup.geometry();
  }
  TLookUpPais again;
  EXPECT_EQ(again.Header()->Model().SectionWidth(0), 180);
  EXPECT_EQ(again.Header()->Model().SectionWidth(1), 39);
  EXPECT_EQ(again.Header()->Model().SectionWidth(3), 90);
  EXPECT_EQ(again.geometry(), placed);
}

TEST_F(LookupQt, TheToolBarsControlsCarryTheirHints) {
  TLookUpPais lookup;
  struct Case {
    const char* control;
    const char* hint;  // UTF-8
  } cases[] = {
      {"btnImprimir", "Imprime paises mostrados"},
      {"Texto", "Introduzca el código, nombre o sigla del pais"},
      {"Origenes", "Seleccione un origen"},
  };
  for (const Case& c : cases) {
    auto* w = lookup.findChild<QWidget*>(c.control);
    ASSERT_NE(w, nullptr) << c.control;
    EXPECT_EQ(w->toolTip().toStdString(), c.hint) << c.control;
  }
}

TEST_F(LookupQt, ATypedCharacterInTheListGoesToTheFilter) {
  TLookUpPais lookup;
  std::string filter;
  WhenModal([&](QWidget*) {
    lookup.List()->setFocus();
    QTest::keyClicks(lookup.List(), "ca");
    EXPECT_TRUE(lookup.Filter()->hasFocus());
    // A character matching nothing goes again; the caret stays at the end.
    QTest::keyClicks(lookup.Filter(), "q");
    filter = lookup.Filter()->text().toStdString();
    EXPECT_EQ(lookup.Filter()->cursorPosition(), 2);
    lookup.reject();
  });
  lookup.exec();
  EXPECT_EQ(filter, "ca");
  ASSERT_NE(lookup.Model().SelectedCountry(), nullptr);
  EXPECT_EQ(lookup.Model().SelectedCountry()->Sigla(), "CA");
}

TEST_F(LookupQt, HeaderCentredSortsFromNombreAndNeverActivatesOrigen) {
  TLookUpPais lookup;
  TNewHeader& h = lookup.Header()->Model();
  EXPECT_EQ(h.Alignment(), ui::TextAlignment::Center);
  EXPECT_TRUE(h.SelectedBackground());
  EXPECT_EQ(h.ActiveSection(), 0) << "Nombre, the order the list is read in";
  WhenModal([&](QWidget*) {
    const std::vector<ui::Rect> sections = h.SectionRects();
    ASSERT_EQ(sections.size(), 4u);
    const auto click = [&](int section) {
      const ui::Rect& r = sections[section];
      QTest::mouseClick(lookup.Header(), Qt::LeftButton, {},
                        QPoint((r.left + r.right) / 2, lookup.Header()->height() / 2));
    };
    // The list starts by name with Nombre sorted by: its first click
    // reverses the order.
    ASSERT_EQ(lookup.Model().SortSection, 0);
    const std::string first = lookup.Model().Rows().front().country->Name();
    click(0);
    EXPECT_FALSE(lookup.Model().SortAscending);
    EXPECT_EQ(lookup.Model().Rows().back().country->Name(), first);
    EXPECT_EQ(h.ActiveSection(), 0);
    struct Case {
      int section;
      int active;  // afterwards
    } cases[] = {{3, 0}, {1, 1}, {3, 1}, {0, 0}};
    for (const Case& c : cases) {
      click(c.section);
      EXPECT_EQ(h.ActiveSection(), c.active) << "after a click on " << c.section;
    }
    lookup.reject();
  });
  lookup.exec();
}

// The colour of the middle of row `row`'s left cell as the list shows it.
QColor RowColour(TLookUpPais& lookup, int row) {
  const ui::Rect r = lookup.List()->List().ItemRect(row);
  const QImage shown = lookup.List()->viewport()->grab().toImage();
  // Clear of the text: the first pixels of the name cell.
  return shown.pixelColor(r.left + 1, (r.top + r.bottom) / 2);
}

TEST_F(LookupQt, TheSelectedRowIsHighlightedOnlyWhileTheListHasTheFocus) {
  TLookUpPais lookup;
  QColor in_filter, in_list, other_row;
  WhenModal([&](QWidget*) {
    QTest::keyClicks(lookup.Filter(), "fr");
    const int row = lookup.List()->List().ItemIndex();
    ASSERT_GE(row, 0);
    ASSERT_TRUE(lookup.Filter()->hasFocus());
    in_filter = RowColour(lookup, row);
    other_row = RowColour(lookup, row == 0 ? 1 : 0);
    lookup.List()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.List()->List().Focused(); }, kWaitMs));
    in_list = RowColour(lookup, row);
    QDir().mkpath(QStringLiteral(VELOR_SCREENS_DIR));
    lookup.grab().save(QStringLiteral(VELOR_SCREENS_DIR "/lookup_list_focused.png"));
    lookup.reject();
  });
  lookup.exec();
  EXPECT_EQ(in_filter, ui::qt::ToQColor(ui::clBtnShadow)) << "selected, the focus elsewhere";
  EXPECT_EQ(in_list, ui::qt::ToQColor(ui::clHighlight)) << "selected, the focus in the list";
  EXPECT_EQ(other_row, ui::qt::ToQColor(ui::clWindow));
}

// How many pixels of row `row` (the rules along its foot and between the
// cells left out) are of `colour`, and how many there are.
struct RowPixels {
  int of_colour = 0;
  int all = 0;
};
RowPixels CountRowPixels(TLookUpPais& lookup, int row, const QColor& colour) {
  const ui::Rect r = lookup.List()->List().ItemRect(row);
  const QImage shown = lookup.List()->viewport()->grab().toImage();
  RowPixels n;
  for (int y = r.top; y < r.bottom - 1; ++y)
    for (int x = r.left; x < std::min(r.right, shown.width()); ++x) {
      ++n.all;
      n.of_colour += shown.pixelColor(x, y) == colour;
    }
  return n;
}

// The whole selected row, behind its texts as well, takes the row's brush:
// no pixel of the other selection colour is left under a text.
TEST_F(LookupQt, TheSelectedRowTakesOneBackgroundUnderItsTextsToo) {
  TLookUpPais lookup;
  struct Seen {
    const char* focus;
    RowPixels brush, other, text;
  };
  std::vector<Seen> seen;
  WhenModal([&](QWidget*) {
    QTest::keyClicks(lookup.Filter(), "arg");
    const int row = lookup.List()->List().ItemIndex();
    ASSERT_GE(row, 0);
    const QColor highlight = ui::qt::ToQColor(ui::clHighlight);
    const QColor shadow = ui::qt::ToQColor(ui::clBtnShadow);
    const QColor text = ui::qt::ToQColor(ui::clHighlightText);
    ASSERT_TRUE(lookup.Filter()->hasFocus());
    seen.push_back({"filter", CountRowPixels(lookup, row, shadow),
                    CountRowPixels(lookup, row, highlight), CountRowPixels(lookup, row, text)});
    QDir().mkpath(QStringLiteral(VELOR_SCREENS_DIR));
    lookup.grab().save(QStringLiteral(VELOR_SCREENS_DIR "/lookup_filter_focused.png"));
    lookup.List()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lookup.List()->List().Focused(); }, kWaitMs));
    seen.push_back({"list", CountRowPixels(lookup, row, highlight),
                    CountRowPixels(lookup, row, shadow), CountRowPixels(lookup, row, text)});
    lookup.reject();
  });
  lookup.exec();
  ASSERT_EQ(seen.size(), 2u);
  for (const Seen& s : seen) {
    SCOPED_TRACE(std::string("the focus in the ") + s.focus);
    EXPECT_GT(s.text.of_colour, 0) << "the row's texts are drawn";
    EXPECT_EQ(s.other.of_colour, 0);
    // Everything but the glyphs (and their smoothed edges) is the brush.
    EXPECT_GT(s.brush.of_colour, s.brush.all * 3 / 4) << s.brush.of_colour << " of " << s.brush.all;
  }
}

// Emptying the filter leaves no row selected: the model, the list and OK
// agree, and Return closes nothing.
TEST_F(LookupQt, EmptyingTheFilterLeavesNoRowSelected) {
  TLookUpPais lookup;
  std::string selected_by_e;
  int row_by_e = -1, list_row_after = 0, model_row_after = 0;
  bool ok_by_e = false, ok_after = true, open_after_return = false;
  QString filter_after = "x";
  QColor colour_after;
  WhenModal([&](QWidget*) {
    QTest::keyClicks(lookup.Filter(), "E");
    row_by_e = lookup.List()->List().ItemIndex();
    if (const tariff::TDBPais* c = lookup.Model().SelectedCountry()) selected_by_e = c->Name();
    ok_by_e = lookup.OkButton()->isEnabled();
    QTest::keyClick(lookup.Filter(), Qt::Key_Backspace);
    filter_after = lookup.Filter()->text();
    list_row_after = lookup.List()->List().ItemIndex();
    model_row_after = lookup.Model().Selected();
    ok_after = lookup.OkButton()->isEnabled();
    if (row_by_e >= 0) colour_after = RowColour(lookup, row_by_e);
    QDir().mkpath(QStringLiteral(VELOR_SCREENS_DIR));
    lookup.grab().save(QStringLiteral(VELOR_SCREENS_DIR "/lookup_filter_emptied.png"));
    QTest::keyClick(lookup.Filter(), Qt::Key_Return);
    open_after_return = lookup.isVisible();
    lookup.reject();
  });
  lookup.exec();
  EXPECT_EQ(selected_by_e, "Egipto");
  EXPECT_GE(row_by_e, 0);
  EXPECT_TRUE(ok_by_e);
  EXPECT_TRUE(filter_after.isEmpty());
  EXPECT_EQ(list_row_after, -1);
  EXPECT_EQ(model_row_after, -1);
  EXPECT_FALSE(ok_after);
  EXPECT_EQ(colour_after, ui::qt::ToQColor(ui::clWindow)) << "Egipto's row no longer highlighted";
  EXPECT_TRUE(open_after_return);
}

TEST_F(LookupQt, ThePaisesButtonsShowDownWhileTheLookupIsOpen) {
  // Stand-ins for the main and duties windows, each with its button.
  QWidget main;
  main.setObjectName(QStringLiteral("MainForm"));
  auto* main_button = new QToolButton(&main);
  main_button->setObjectName(QStringLiteral("btnPaises"));
  main_button->setFocusPolicy(Qt::NoFocus);  // as the windows' own
  struct Duties : QWidget, DutiesView {
    bool Visible() const override { return isVisible(); }
    bool Active() const override { return false; }
    void Show() override { show(); }
    void ShowCode(const char*) override {}
    void Close() override {}
    void PostClose() override {}
    void SetCanaryMode(bool) override {}
    bool CanaryMode() const override { return false; }
    bool TariffButtonEnabled() const override { return false; }
    void ClickTariffButton() override {}
    void Previous() override {}
    void Next() override {}
    void ShowNoteDocument(const std::string&, const std::string&) override {}
    void ClickReport() override {}
  } duties;
  auto* duties_button = new QPushButton(&duties);
  duties_button->setObjectName(QStringLiteral("btnPaises"));
  duties_button->setFocusPolicy(Qt::NoFocus);
  Windows().duties = &duties;
  main.show();
  duties.show();
  bool down_while_open = false;
  {
    TLookUpPais lookup(&main);
    WhenModal([&](QWidget*) {
      down_while_open = main_button->isDown() && duties_button->isDown();
      lookup.reject();
    });
    lookup.exec();
  }
  Windows() = AppWindows{};
  EXPECT_TRUE(down_while_open);
  EXPECT_FALSE(main_button->isDown());
  EXPECT_FALSE(duties_button->isDown());
}

TEST_F(LookupQt, CancelInTheOriginQuestionKeepsTheLookupOpen) {
  TLookUpPais lookup;
  bool open_after_cancel = false;
  int questions = 0;
  QPoint question_centre, lookup_centre;
  WhenModal([&](QWidget*) {
    QTest::keyClicks(lookup.Filter(), "za");  // three origins: asked
    WhenModal(
        [&](QWidget* question) {
          ++questions;
          // Centred on the window it is asked from.
          question_centre = question->frameGeometry().center();
          lookup_centre = lookup.frameGeometry().center();
          QTest::keyClick(question, Qt::Key_Escape);
        },
        &lookup);
    lookup.OkButton()->click();
    open_after_cancel = lookup.isVisible();
    WhenModal(
        [&](QWidget* question) {
          ++questions;
          QTest::keyClick(question->focusWidget(), Qt::Key_Down);
          QTest::keyClick(question->focusWidget(), Qt::Key_Return);
        },
        &lookup);
    lookup.OkButton()->click();
  });
  ASSERT_EQ(lookup.exec(), QDialog::Accepted);
  EXPECT_TRUE(open_after_cancel);
  EXPECT_EQ(questions, 2);
  EXPECT_LE((question_centre - lookup_centre).manhattanLength(), 2)
      << question_centre.x() << "," << question_centre.y() << " against " << lookup_centre.x()
      << "," << lookup_centre.y();
  EXPECT_EQ(lookup.Model().ChosenOrigin, 1);
}

// The look-up sizes its "Origen" column to the widest origin text of the
// country table. A table that fails while it is read there (a key's height
// changed, a loop in a key's pages) gives its box naming the file, as every
// read of a damaged table does; the look-up then opens with what it read.
TEST_F(LookupQt, ADamagedCountryTableGivesItsBoxWhileTheOriginColumnIsSized) {
  namespace fs = std::filesystem;
  std::remove(ini_.c_str());
  const int clean = TLookUpPais().Header()->Model().SectionWidth(3);
  EXPECT_GT(clean, 48) << "the sample's origin texts are wider than the design";
  const fs::path copy = fs::path(::testing::TempDir()) / ("lookup_damaged." + std::to_string(getpid()));
  const struct {
    const char* what;
    std::streamoff at;
    std::string bytes;
  } cases[] = {{"key 0's height 2 made 1", 92, std::string("\x01", 1)},
               {"a page of key 0 pointing to itself", 9 * 2048 + 2, std::string("\x09\x00", 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tariff::CloseDatabase();
    tariff::ResetTariffState();
    fs::remove_all(copy);
    fs::copy(std::string(VELOR_TARIFF_DATA) + "/sample", copy);
    {
      std::fstream f(copy / "FILE-P.IDF", std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(c.at);
      f.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
      ASSERT_TRUE(f.good());
    }
    tariff::OpenDatabase((copy.string() + "/").c_str());
    std::remove(ini_.c_str());
    QString box_text;
    WhenModal([&](QWidget* box) {
      for (QWidget* w : box->findChildren<QWidget*>()) box_text += w->accessibleDescription();
      QTest::keyClick(box, Qt::Key_Return);
    });
    TLookUpPais lookup;
    EXPECT_TRUE(box_text.contains("FILE-P.IDF")) << box_text.toStdString();
    // A box not shown would still be waited for: the look-up's own loop
    // ends the wait.
    WhenModal([&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    lookup.exec();
  }
  tariff::CloseDatabase();
  fs::remove_all(copy);
}

// Two countries' records exchanged in FILE-P.DTF (Argentina's place holds
// Etiopía's record and the other way round): every read that meets one
// gives the damage box naming the index file instead of a country list in
// another order, and the look-up does not open.
TEST_F(LookupQt, ExchangedCountryRecordsGiveTheDamageBoxAndNoList) {
  namespace fs = std::filesystem;
  const fs::path copy =
      fs::path(::testing::TempDir()) / ("lookup_exchanged." + std::to_string(getpid()));
  tariff::CloseDatabase();
  tariff::ResetTariffState();
  fs::remove_all(copy);
  fs::copy(std::string(VELOR_TARIFF_DATA) + "/sample", copy);
  ASSERT_NO_FATAL_FAILURE(test::ExchangeRecords(copy / "FILE-P.DTF", 13, "Argentina", "Etiop"));
  tariff::OpenDatabase((copy.string() + "/").c_str());
  std::remove(ini_.c_str());

  std::vector<std::string> shown;  // the boxes, then what exec raised
  std::function<void(QWidget*)> answer = [&](QWidget* box) {
    if (box->objectName() == "LookUpPais") {
      // Should it open after all, it is closed again.
      static_cast<QDialog*>(box)->reject();
      return;
    }
    std::string text;
    for (QWidget* w : box->findChildren<QWidget*>())
      text += w->accessibleDescription().toStdString();
    shown.push_back(text);
    WhenModal(answer);
    QTest::keyClick(box, Qt::Key_Return);
  };
  WhenModal(answer);
  {
    TLookUpPais lookup;
    try {
      lookup.exec();
      ADD_FAILURE() << "the look-up opened";
    } catch (const std::exception& e) {
      shown.push_back(codepage::ToUtf8(codepage::Page::Cp1252, e.what()));
    }
    EXPECT_FALSE(lookup.isVisible());
    // The countries read before the damage are their own; neither
    // exchanged record made a row.
    for (const auto& row : lookup.Model().Rows()) {
      EXPECT_NE(row.country->Sigla(), "AR");
      EXPECT_NE(row.country->Sigla(), "ET");
    }
  }
  ui::qt::test::DisarmModalWatches();
  // The origin column's sizing read, then the list's.
  ASSERT_EQ(shown.size(), 2u);
  for (const std::string& text : shown) {
    EXPECT_NE(text.find("Error 17794 en el archivo  'FILE-P.IDF'"), std::string::npos) << text;
    EXPECT_NE(text.find("Archivo IDF dañado"), std::string::npos) << text;
  }
  tariff::CloseDatabase();
  fs::remove_all(copy);
}

}  // namespace
}  // namespace velor::navi::qt
