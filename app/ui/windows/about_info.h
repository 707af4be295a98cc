// The about box's information page and the description of a loaded library.
#pragma once

#include <string>
#include <string_view>

namespace velor::navi {

// One table row of the about page: name and value, the value escaped.
void AddAboutRow(std::string& page, std::string_view name, std::string_view value);

struct AboutFacts {
  std::string shipment;   // number of the last installed data update
  std::string updated;    // its date
  std::string user;       // empty without a current user
  std::string ini;        // the settings file's full name
  std::string data_path;
  std::string exe;
};

// The whole page (Windows-1252), with the pointer width as "Tipo".
std::string AboutPage(const AboutFacts& facts);

// Appends the description of `library` as the process has loaded it (a
// file name, or a library's bare name): name as passed, date of the file
// (local time), version and full path of the loaded module. A library that
// is not loaded is described with 0.0.0 and empty date and path.
void DescribeLibrary(std::string& text, const std::string& library);

// The text of the "Librerías usadas" box.
std::string UsedLibrariesText();

}  // namespace velor::navi
