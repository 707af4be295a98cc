// Display-list helpers of the controls' tests: the text runs and the lines
// and fills a model drew on the recording canvas, in a form that tables of
// expected results can be compared with.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "ui/headless/recording_canvas.h"

namespace velor::navi::test {

struct Run {
  std::string text;
  int x = 0;
  int y = 0;
  ui::FontStyles style = 0;
  ui::Color color = ui::clBlack;
  friend bool operator==(const Run&, const Run&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Run& r) {
    return os << "{\"" << r.text << "\" at " << r.x << "," << r.y << " style " << int(r.style)
              << " colour " << std::hex << r.color << std::dec << "}";
  }
};

inline std::vector<Run> Runs(const ui::headless::RecordingCanvas& canvas) {
  std::vector<Run> runs;
  for (const auto& op : canvas.Ops())
    if (op.kind == ui::headless::DrawOp::Kind::Text)
      runs.push_back({op.text, op.at.x, op.at.y, op.font.style, op.text_color});
  return runs;
}

// A line or a fill: "L x,y-x,y colour" or "F l,t,r,b colour".
inline std::vector<std::string> Shapes(const ui::headless::RecordingCanvas& canvas) {
  std::vector<std::string> out;
  auto hex = [](ui::Color c) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(c));
    return std::string(b);
  };
  for (const auto& op : canvas.Ops()) {
    if (op.kind == ui::headless::DrawOp::Kind::Line)
      out.push_back("L " + std::to_string(op.at.x) + "," + std::to_string(op.at.y) + "-" +
                    std::to_string(op.to.x) + "," + std::to_string(op.to.y) + " " +
                    hex(op.pen_color));
    if (op.kind == ui::headless::DrawOp::Kind::Fill)
      out.push_back("F " + std::to_string(op.box.left) + "," + std::to_string(op.box.top) + "," +
                    std::to_string(op.box.right) + "," + std::to_string(op.box.bottom) + " " +
                    hex(op.brush_color));
  }
  return out;
}

}  // namespace velor::navi::test
