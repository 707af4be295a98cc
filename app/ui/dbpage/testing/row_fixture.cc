/*
 * Assembles a tariff record in memory and decodes it into a description, and writes a list of
 * recorded drawing calls as text, one line per call. The two jobs share no state: a test builds a
 * row from the first, paints it on a recording canvas and hands the recorded calls to the second.
 * The text is compared byte for byte with stored dumps, so a change to its format makes those
 * stale.
 */
#include "ui/dbpage/testing/row_fixture.h"

#include <sstream>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "ui/color.h"
#include "ui/exfont.h"

namespace velor::navi::testing {

std::unique_ptr<tariff::TCustomDesc> MakeDesc(std::string_view digits, char marker,
                                              std::string_view utf8_text) {
  std::string record(digits);
  // Blank-pads the code to ten bytes and cuts a longer one, which keeps the marker at offset 10,
  // the reference at 11 to 13 and the text from 14 on.
  record.resize(10, ' ');
  record += marker;
  unsigned char ref[3] = {0, 0, 0};
  tariff::EncodeRef(1, 1, 1, ref);
  record.append(reinterpret_cast<const char*>(ref), 3);
  record += codepage::FromUtf8(codepage::Page::Cp850, utf8_text);
  auto desc = std::make_unique<tariff::TCustomDesc>();
  desc->DecodeBytes(record.data(), static_cast<std::uint16_t>(record.size()));
  return desc;
}

namespace {

std::string Box(const ui::Rect& r) {
  std::ostringstream out;
  out << '[' << r.left << ',' << r.top << ',' << r.right << ',' << r.bottom << ']';
  return out.str();
}

}  // namespace

std::string DumpOps(const std::vector<ui::headless::DrawOp>& ops) {
  std::ostringstream out;
  for (const ui::headless::DrawOp& op : ops) {
    switch (op.kind) {
      case ui::headless::DrawOp::Kind::Text:
        out << "text " << Box(op.box) << " '" << codepage::ToUtf8(codepage::Page::Cp1252, op.text)
            << "' " << FontToText(op.font) << " fg " << ui::ColorToString(op.text_color);
        // A transparent run paints no background, so its back colour is left out of the dump.
        if (op.transparent)
          out << " clear";
        else
          out << " bg " << ui::ColorToString(op.back_color);
        // Justification appears only for runs with breaks to stretch, so other lines stay short.
        if (op.justification.breaks > 0)
          out << " just " << op.justification.extra << '/' << op.justification.breaks;
        break;
      case ui::headless::DrawOp::Kind::Line:
        out << "line " << op.at.x << ',' << op.at.y << " - " << op.to.x << ',' << op.to.y << " pen "
            << ui::ColorToString(op.pen_color) << '/' << op.pen_width;
        break;
      case ui::headless::DrawOp::Kind::Fill:
        out << "fill " << Box(op.box) << ' ' << ui::ColorToString(op.brush_color);
        break;
    }
    out << '\n';
  }
  return out.str();
}

}  // namespace velor::navi::testing
