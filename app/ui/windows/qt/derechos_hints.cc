// The duties window's hints and what goes with them: the status panel that
// takes the hints while they do not float (and the window's height with
// it), the hint of the list's row under the pointer, the picture button of
// the maker's products (btnLogo), the rows measured as they are drawn, and
// the double clicks on the unit, duty and trade-regime labels that open the
// main window's symbol tables.
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <map>

#include "codepage/codepage.h"
#include "tariff/dutyentries.h"
#include "tariff/symboltables.h"
#include "ui/controls/qt/control_widgets.h"
#include "ui/controls/qt/label_widgets.h"
#include "ui/mainsettings.h"
#include "ui/platform.h"
#include "ui/qt/qt_bitmap.h"
#include "ui/qt/qt_convert.h"
#include "ui/windows/origin_row.h"
#include "ui/windows/qt/derechos_form.h"
#include "ui/xguard.h"
#include "windows/qt/about_box.h"

namespace velor::navi::qt {
namespace {

using ui::qt::FromAnsi;

constexpr int kStatusHeight = 18;
// The designed height is the window's outer one: the 32 pixels below the
// order memo hold the caption bar and borders of a dialog frame (26 of
// them) and the margin under the memo.
constexpr int kBelowOrden = 32;
constexpr int kDialogFrame = 26;

// The symbol lists of the main window's tables.
constexpr int kUnitsTable = 0;
constexpr int kDutyUnitsTable = 2;
constexpr int kTradeRegimeTable = 3;

// Hints with several lines show them as lines.
QString HintText(const std::string& ansi) {
  QString hint = FromAnsi(ansi);
  hint.replace('\r', '\n');
  return hint;
}

// A double click on a watched label runs its symbol table; a move over the
// list's rows sets the row's hint.
class LabelClicks : public QObject {
 public:
  explicit LabelClicks(QObject* parent, std::function<void(int)> table,
                       std::function<void(QWidget*, int y)> moved)
      : QObject(parent), table_(std::move(table)), moved_(std::move(moved)) {}
  void Watch(QWidget* label, int list) {
    lists_[label] = list;
    label->installEventFilter(this);
  }
  void WatchMoves(QWidget* viewport) {
    moves_ = viewport;
    viewport->setMouseTracking(true);
    viewport->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseMove && watched == moves_) {
      moved_(moves_, static_cast<QMouseEvent*>(e)->position().toPoint().y());
      return false;
    }
    if (e->type() != QEvent::MouseButtonDblClick) return false;
    const auto it = lists_.find(watched);
    if (it == lists_.end()) return false;
    const int list = it->second;
    Guarded([&] { table_(list); });
    return true;
  }

 private:
  std::function<void(int)> table_;
  std::function<void(QWidget*, int)> moved_;
  std::map<QObject*, int> lists_;
  QWidget* moves_ = nullptr;
};

}  // namespace

void TFDerechos::WireHints() {
  paises_button_->setToolTip(FromAnsi(codepage::Ansi("Ventana de Paises - Control+P")));
  informe_->setToolTip(FromAnsi("Muestra Informe Arancelario - Control+I"));
  dl_apic_->setToolTip(FromAnsi("Notas Apic"));
  dl_tarif_esp_->setToolTip(FromAnsi("Notas AIEM"));
  dump_button_->setToolTip(FromAnsi("Nota AntiDumping"));
  // The memos' hints sit on their viewports, where the pointer is.
  dump_->viewport()->setToolTip(
      FromAnsi(codepage::Ansi("Doble Click para mostrar nombres de países")));

  // The logo spans the anti-dumping button and memo; the memo makes room.
  const QRect button = dump_button_->geometry();
  const QRect memo = dump_->geometry();
  const int side = memo.height() + button.height() + 4;
  auto* logo = new TransImageWidget(this);
  logo->setObjectName("btnLogo");
  const QRect place(memo.right() + 1 - side, button.top(), side, side);
  logo->Model().SetBounds(ui::qt::FromQRect(place));
  logo->setGeometry(place);
  logo->Model().SetPicture(ui::qt::FromQImage(AboutPicture(side - 6)));
  logo->Model().SetCenter(true);
  logo->Model().SetTransparent(false);
  logo->Model().OnClick = [this] {
    if (OnLogo) OnLogo();
  };
  logo->setToolTip(FromAnsi("Productos Velor"));
  logo_ = logo;
  dump_->setGeometry(memo.left(), memo.top(), memo.width() - side - 4, memo.height());

  auto* status = new QLabel(this);
  status->setObjectName("StatusBar");
  status->setFrameShape(QFrame::StyledPanel);
  status_ = status;
  ApplyHintMode(MainSettings().HintFloating);

  // The rows are measured as they are drawn: a row wider than the list
  // gives it a horizontal scroll bar.
  TListBoxEx& list = paises_->Model();
  list.SetUseHScroll(true);
  list.OnGetItemWidth = [this](int index) {
    const auto& rows = logic_->Rows();
    ui::Canvas& canvas = ui::Platform().ScreenCanvas();
    const ui::Font base = paises_->Model().Font();
    if (!logic_->RowsCurrent() || index < 0 || index >= static_cast<int>(rows.size())) {
      canvas.SetFont(base);
      return canvas.TextWidth(paises_->Model().Item(index));
    }
    const tariff::TVaskDer& der = rows[index]->Der();
    return MeasureOriginRow(canvas, base,
                            OriginRowRuns(der, false, tariff::GetEftaRestCountries(der)));
  };

  auto* clicks = new LabelClicks(
      this,
      [this](int table) {
        if (OnSymbolTable) OnSymbolTable(table);
      },
      [this](QWidget* viewport, int y) {
        viewport->setToolTip(FromAnsi(logic_->RowHint(paises_->Model().ItemAt(y))));
      });
  clicks->Watch(unidad_, kUnitsTable);
  clicks->Watch(derechos_->viewport(), kDutyUnitsTable);
  clicks->Watch(tarifa_, kDutyUnitsTable);
  clicks->Watch(canarias_label_, kDutyUnitsTable);
  clicks->Watch(reg_com_label_, kTradeRegimeTable);
  clicks->Watch(reg_com_exp_label_, kTradeRegimeTable);
  clicks->WatchMoves(paises_->viewport());
}

void TFDerechos::ApplyHintMode(bool floating) {
  int height = orden_->geometry().bottom() + 1 + ui::qt::Scaled(kBelowOrden - kDialogFrame, scale_.size);
  height = std::max(height, logo_->geometry().bottom() + 1);
  // The hint shows whole in the panel.
  const int status = std::max(ui::qt::Scaled(kStatusHeight, scale_.size), status_->sizeHint().height());
  status_->setGeometry(0, height, width(), status);
  status_->setVisible(!floating);
  if (!floating) height += status;
  setFixedSize(width(), height);
}

void TFDerechos::SyncHints() {
  const DutiesLabels& l = logic_->Labels();
  reg_com_label_->setToolTip(HintText(l.regcom_hint));
  reg_com_exp_label_->setToolTip(HintText(l.regcom_exp_hint));
  derechos_->viewport()->setToolTip(HintText(l.derechos_hint));
}

}  // namespace velor::navi::qt
