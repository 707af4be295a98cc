// navi32: the Qt application, the Qt layer and the Qt windows around the
// program body.
#include <QApplication>

#include "foundation/programargs.h"
#include "ui/qt/qt_platform.h"
#include "windows/program.h"
#include "windows/qt/qt_window_factory.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velor::ui::qt::QtPlatform platform;
  velor::navi::qt::QtWindowFactory factory;
  return velor::navi::RunProgram(velor::foundation::ProgramArgs(), factory);
}
