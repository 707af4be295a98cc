// TAboutBox: the about box: the product's name, version and rights notice
// beside a picture, and a page with the data shipment, the user and the
// paths. A click on the picture describes the libraries in use.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "ui/controls/qt/control_widgets.h"
#include "ui/htmlview/qt/htmlviewer.h"
#include "windows/about_info.h"

namespace velor::navi::qt {

class TAboutBox : public QDialog {
 public:
  explicit TAboutBox(AboutFacts facts, QWidget* parent = nullptr);

  HtmlViewer* Info() const { return htInfo_; }
  TransImageWidget* Picture() const { return picture_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void TransImage1Click();

  AboutFacts facts_;
  TransImageWidget* picture_ = nullptr;
  HtmlViewer* htInfo_ = nullptr;
};

// The picture of the about box, drawn by the program.
QImage AboutPicture(int size);

}  // namespace velor::navi::qt
