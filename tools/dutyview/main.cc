// dutyview DIR CODE [--canary]: see dutyview.h.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "codepage/codepage.h"
#include "dutyview/dutyview.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dutytables.h"
#include "ui/headless/headless.h"

namespace {

std::string Utf8(const std::string& ansi) {
  return velor::codepage::ToUtf8(velor::codepage::Page::Cp1252, ansi);
}

int Usage() {
  std::fprintf(stderr, "usage: dutyview DIR CODE [--canary]\n");
  return 2;
}

}  // namespace

// Exit status is 0 when the duties were printed, 1 when the read failed and 2 for bad arguments.
// Arguments are checked before the database is opened, so those returns need no CloseDatabase; the
// later ones call it first.
int main(int argc, char** argv) {
  using namespace velor;
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--canary") != 0)) return Usage();
  std::string digits;
  if (!tariff::NormalizeCode(digits, argv[2])) {
    std::fprintf(stderr, "dutyview: not a tariff code: %s\n", argv[2]);
    return 2;
  }
  ui::headless::Headless ui;
  // A message the program would show goes to the error stream.
  ui.SetFailureHandler([](const std::string& d) { std::fprintf(stderr, "%s\n", d.c_str()); });
  try {
    tariff::OpenDatabase(argv[1]);
    tariff::SetCanaryMode(argc == 4);
    // With error display off, a failed read is reported below on standard output, from the stored
    // exception.
    tariff::TDBDer::SetShowErrors(false);
    tariff::TDBDer der;
    tariff::TCodeKey key;
    tariff::PadCodeKey(digits.c_str(), static_cast<int>(digits.size()), key);
    if (!der.FindKey(key)) {
      // There may be no stored exception, hence the fixed text as a fallback.
      const foundation::Exception* e = der.StoredException();
      std::printf("error: %s\n", Utf8(e ? e->Message() : "not found").c_str());
      tariff::CloseDatabase();
      return 1;
    }
    // Written with fputs because the text holds "%" signs, which printf would take for conversions
    // if given it as the format.
    std::fputs(Utf8(dutyview::Describe(der)).c_str(), stdout);
  } catch (const std::exception& e) {
    std::printf("error: %s\n", Utf8(e.what()).c_str());
    tariff::CloseDatabase();
    return 1;
  }
  tariff::CloseDatabase();
  return 0;
}
