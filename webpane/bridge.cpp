/*
 * Turns JSON texts from a page into typed values, or nullopt when a member is missing or unfit.
 * Members are checked before they are converted, since get throws on a wrong type.
 */
#include "bridge.h"

#include <nlohmann/json.hpp>

namespace webpane {
namespace {

using nlohmann::json;

// With exceptions off, malformed text gives a discarded value, which the callers' is_object check
// refuses.
json Parse(std::string_view text) { return json::parse(text.begin(), text.end(), nullptr, false); }

// 3.0 is a float and fails; an unsigned number above INT64_MAX turns negative when converted and
// fails too.
bool IsCount(const json& value) {
  return value.is_number_integer() && value.get<int64_t>() >= 0;
}

}  // namespace

std::optional<FormReport> ParseFormReport(std::string_view text) {
  json value = Parse(text);
  if (!value.is_object()) return std::nullopt;
  auto type = value.find("type");
  auto form = value.find("form");
  auto action = value.find("action");
  auto data = value.find("data");
  if (type == value.end() || *type != "form") return std::nullopt;
  if (form == value.end() || !IsCount(*form)) return std::nullopt;
  if (action == value.end() || !action->is_string()) return std::nullopt;
  if (data == value.end() || !data->is_string()) return std::nullopt;
  return FormReport{form->get<int64_t>(), action->get<std::string>(), data->get<std::string>()};
}

std::optional<FindResult> ParseFindResult(std::string_view text) {
  json value = Parse(text);
  if (!value.is_object()) return std::nullopt;
  auto length = value.find("len");
  auto hit = value.find("hit");
  if (length == value.end() || !IsCount(*length) || hit == value.end()) return std::nullopt;
  FindResult result{length->get<int64_t>(), std::nullopt};
  if (hit->is_null()) return result;
  if (!hit->is_array() || hit->size() != 2 || !IsCount((*hit)[0]) || !IsCount((*hit)[1]))
    return std::nullopt;
  FindHit found{(*hit)[0].get<int64_t>(), (*hit)[1].get<int64_t>()};
  // With a length of 5, [5,5] passes as an empty hit at the end; [3,6] and [4,2] do not.
  if (found.start > found.end || found.end > result.length) return std::nullopt;
  result.hit = found;
  return result;
}

}  // namespace webpane
