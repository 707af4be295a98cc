// navi32_scripted: navi32 driven by the script named in NAVI32_SCRIPT, for
// the tests and benchmarks (never installed). NAVI32_FAIL_WINDOW names a
// window whose creation fails, to try the start-up's failure path.
#include <QApplication>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "foundation/programargs.h"
#include "navi32/script_driver.h"
#include "ui/qt/qt_platform.h"
#include "windows/program.h"
#include "windows/qt/qt_window_factory.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  velor::ui::qt::QtPlatform platform;
  velor::navi::qt::QtWindowFactory factory;
  std::unique_ptr<velor::navi::qt::ScriptDriver> driver;
  if (const char* script = std::getenv("NAVI32_SCRIPT"); script != nullptr && *script != 0) {
    driver = std::make_unique<velor::navi::qt::ScriptDriver>(script);
    driver->Start();
  }
  if (const char* fail = std::getenv("NAVI32_FAIL_WINDOW"); fail != nullptr && *fail != 0) {
    std::string name = fail;
    factory.BeforeCreate = [name](const std::string& window) {
      if (window == name) throw std::runtime_error("Error creando la ventana " + window);
    };
  }
  factory.OnFirstShow = [&driver] {
    std::uint64_t at = velor::navi::qt::MonotonicNs();
    if (driver != nullptr) driver->SetFirstShow(at);
  };
  return velor::navi::RunProgram(velor::foundation::ProgramArgs(), factory);
}
