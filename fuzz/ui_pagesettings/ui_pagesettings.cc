// Any bytes read as a page view's NAVI.INI section: the settings load key by
// key without raising, and rows of every kind then measure and paint on the
// headless canvas, on screen and on paper, to heights within [1, bound] that
// painting gives back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/xinifile.h"
#include "tariff/desc.h"
#include "tariff/sections.h"
#include "ui/dbpage/dbpage_item.h"
#include "ui/dbpage/dbpage_source.h"
#include "ui/dbpage/testing/row_fixture.h"
#include "ui/headless/headless.h"
#include "ui/objpage/objpage.h"

namespace {

using velor::navi::TDBPageItem;
using velor::navi::TDBPageSource;

struct Line {
  const char* digits;
  char marker;
  const char* text;
};
const Line kLines[] = {
    {"84", ' ', "REACTORES NUCLEARES, CALDERAS, MÁQUINAS"},
    {"85", ' ', "MÁQUINAS, APARATOS Y MATERIAL ELÉCTRICO"},
    {"84", '!', "Texto sin código:"},
    {"8471", ' ', "Máquinas automáticas (3)"},
    {"8471300000", ' ',
     "----Máquinas automáticas para tratamiento o procesamiento de datos, "
     "portátiles, de peso inferior o igual a 10 kg"},
    {"0901210000", '\x80', "--Sin descafeinar (12)"},
    {"0901210000", '\x7F', "Línea adicional"},
};

struct World {
  World() { velor::tariff::LoadSectionTitles(); }
  velor::ui::headless::Headless ui;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  velor::foundation::TXIniFile ini("");
  ini.Parse("[DBPAGE]\r\n" + std::string(reinterpret_cast<const char*>(data), size));
  TDBPageSource source(nullptr, nullptr);
  source.ReadSettings(ini);  // never raises

  velor::navi::TObjectPage page;
  source.CodeColumnWidth =
      velor::navi::MeasureCodeColumn(source.CodeFonts(), world.ui.ScreenCanvas(), source.DashWidth);
  for (const bool paper : {false, true}) {
    const int dpi = paper ? 300 : 96;
    velor::ui::headless::RecordingCanvas canvas(dpi, dpi);
    if (paper) canvas.SetDevice(velor::ui::DeviceKind::Printer);
    const int width = paper ? 1500 : 480;
    for (const Line& line : kLines) {
      TDBPageItem item(velor::navi::testing::MakeDesc(line.digits, line.marker, line.text),
                       &source);
      const int height = item.Height(page, {0, 0, width, 1 << 30}, canvas);
      // Spacing, banners and rules at most 1000 pixels each, scaled on
      // paper; every byte of text and banners at most one line of a
      // 1000-point font.
      const std::int64_t line_max = 1000LL * dpi / 72 * 2;
      const std::int64_t bound =
          6LL * 6 * 1000 + 18 + (std::string_view(line.text).size() + 400) * line_max;
      if (height < 1 || height > bound) std::abort();
      const int painted =
          item.PaintRow(page, {0, 0, width, height}, false, velor::navi::opSelected, canvas);
      if (painted != height) std::abort();
      canvas.TakeOps();
    }
  }
  velor::tariff::ResetDescState();
  return 0;
}
