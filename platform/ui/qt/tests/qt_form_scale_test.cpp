// The form scaling on a small form of each kind of child: placed by the form,
// placed by a layout, a compound widget's insides, a control with a model.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include "ui/qt/qt_form_scale.h"
#include "ui/qt/tests/desktop_font.h"
#include "ui/qt/tests/qt_test_app.h"

namespace velor::ui::qt {
namespace {

using test::DesktopFont;

// A control whose model hears of the scale.
struct ModelControl : QWidget, ScalesWithForm {
  using QWidget::QWidget;
  void ScaleWithForm(const FormScale& scale) override { heard = scale; }
  FormScale heard{0, 0};
};

using FormScaleTest = test::QtPlatformTest;

TEST_F(FormScaleTest, ScalesWhatTheFormPlacedAndLeavesTheRest) {
  struct Case {
    int points;
    double size;  // at 96 pixels an inch: the em over the design's 12 pixels
  } cases[] = {{8, 1}, {9, 1}, {12, 16.0 / 12}, {20, 80.0 / 3 / 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    DesktopFont font(c.points);
    QWidget form;
    form.setFixedSize(300, 200);
    ASSERT_EQ(form.logicalDpiY(), 96);
    auto* placed = new QPushButton("Aceptar", &form);
    placed->setGeometry(10, 20, 90, 24);
    auto* row = new QWidget(&form);
    row->setGeometry(0, 100, 300, 40);
    auto* layout = new QHBoxLayout(row);
    auto* edit = new QLineEdit(row);
    edit->setMaximumWidth(60);
    layout->addWidget(edit);
    auto* memo = new QPlainTextEdit(&form);
    memo->setGeometry(0, 150, 100, 40);
    QScrollBar* inside = memo->verticalScrollBar();
    inside->setMaximumWidth(16);
    auto* model = new ModelControl(&form);
    model->setGeometry(200, 20, 50, 10);

    const FormScale scale = ScaleForm(form);
    EXPECT_DOUBLE_EQ(scale.size, c.size);
    EXPECT_DOUBLE_EQ(scale.font, c.size) << "96 pixels an inch give points nothing";
    EXPECT_EQ(form.size(), Scaled(QSize(300, 200), c.size)) << "fixed, at scale";
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(placed->geometry(), Scaled(QRect(10, 20, 90, 24), c.size));
    EXPECT_EQ(edit->maximumWidth(), Scaled(60, c.size)) << "a limit the form set";
    EXPECT_EQ(inside->maximumWidth(), 16) << "a compound widget's insides are its own";
    EXPECT_EQ(model->geometry(), Scaled(QRect(200, 20, 50, 10), c.size));
    // At the design font nothing changes, and the models hear nothing.
    EXPECT_DOUBLE_EQ(model->heard.size, c.size == 1 ? 0 : c.size) << "the model hears of the scale";
  }
}

TEST_F(FormScaleTest, ALayoutPlacesItsWidgetsAtTheScaledSize) {
  DesktopFont font(20);
  QWidget form;
  form.resize(200, 100);
  auto* layout = new QHBoxLayout(&form);
  auto* edit = new QLineEdit(&form);
  layout->addWidget(edit);
  edit->setGeometry(1, 2, 3, 4);  // the layout's to change, not the scaling's
  ScaleForm(form);
  EXPECT_EQ(form.size(), Scaled(QSize(200, 100), FormScaleOf(form).size));
  EXPECT_EQ(edit->geometry(), QRect(1, 2, 3, 4));
}

}  // namespace
}  // namespace velor::ui::qt
