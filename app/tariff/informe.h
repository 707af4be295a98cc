// The tariff report ("Informe Arancelario"): one HTML page that sums up,
// for one duty entry and optionally one country, everything that applies
// to the code. Built in report mode (restored on every path): renderers
// raise instead of showing boxes and leave out screen-only spacing.
#pragma once

#include <string>
#include <vector>

#include "tariff/dutydecode.h"
#include "tariff/dutyentries.h"

namespace velor::tariff {

// The report of `entry` (a current entry of `record`), for the country
// with two-letter code `country` (empty: none). `title` := the window
// title. Empty when the country (or the single remaining EFTA country) is
// unknown; what was built when a description cannot be read.
std::string BuildInforme(const DutyDecoded& record, const TVaskDer& entry,
                         const std::string& country, std::string& title);

// The names of the codes (longer than one character) FILE-P knows, in
// order.
std::vector<std::string> GetCountryNames(const std::vector<std::string>& codes);
// The sorted, duplicate-free names of the countries of the group's entries
// of kinds 0 and 1.
std::vector<std::string> GetGroupCountryNames(const TVaskOrig& group);
// The section header of the report.
std::string InformeSection(const std::string& text);

}  // namespace velor::tariff
