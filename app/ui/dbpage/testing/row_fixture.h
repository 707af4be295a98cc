// Rows built from in-memory descriptions, and a readable dump of what a
// recording canvas drew, for the row tests and the fuzz target.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tariff/desc.h"
#include "ui/dbpage/dbpage_item.h"
#include "ui/headless/recording_canvas.h"

namespace velor::navi::testing {

// A description decoded from a FILE-I record made of `digits` (blank-padded
// to ten), the marker byte and `text` (UTF-8 in the source, stored OEM).
std::unique_ptr<tariff::TCustomDesc> MakeDesc(std::string_view digits, char marker,
                                              std::string_view utf8_text);

// One line per drawing call: kind, geometry, text, font and colours.
std::string DumpOps(const std::vector<ui::headless::DrawOp>& ops);

}  // namespace velor::navi::testing
