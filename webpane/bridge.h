// Messages that come back from page scripts: form reports posted over the
// bridge by the isolated-world script, and the results of find steps. Both
// are JSON texts from a page, so anything malformed is dropped.
//
// Form report: {"type":"form","form":<id>,"action":"<url>","data":"<fields>"}
//   id: the number the script gave the pending submission; action: the
//   form's absolute action URL; data: its fields, urlencoded.
// Find result: {"len":<text length>,"hit":[<start>,<end>]} or "hit":null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace webpane {

struct FormReport {
  int64_t form = 0;
  std::string action;
  std::string data;
};

struct FindHit {
  int64_t start = 0;
  int64_t end = 0;
  bool operator==(const FindHit&) const = default;
};

struct FindResult {
  int64_t length = 0;             // of the body's text
  std::optional<FindHit> hit;     // none: not found in the range
};

std::optional<FormReport> ParseFormReport(std::string_view json);
std::optional<FindResult> ParseFindResult(std::string_view json);

}  // namespace webpane
