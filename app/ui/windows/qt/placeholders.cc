#include "windows/qt/placeholders.h"

#include <QMetaObject>
#include <QVBoxLayout>
#include <cstring>

#include "ui/qt/qt_convert.h"
#include "ui/xwutil.h"

namespace velor::navi::qt {

using ui::qt::FromAnsi;

TFBusquedas::TFBusquedas() {
  setObjectName("FBusquedas");
  setWindowTitle(FromAnsi(AppCaption("Resultados")));
  auto* layout = new QVBoxLayout(this);
  status_label_ = new QLabel(this);
  status_label_->setObjectName("StatusBar");
  layout->addWidget(status_label_);
}

void TFBusquedas::SetReturnCode(const char* key) {
  std::memcpy(return_code_, key, sizeof return_code_);
}

void TFBusquedas::SetStatusText(std::string_view text) {
  status_ = std::string(text);
  status_label_->setText(FromAnsi(status_));
}

}  // namespace velor::navi::qt
