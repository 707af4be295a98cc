// tariffcheck DIR [--walk] [--duties|--ext] [--canary] [--from CODE]: runs the
// database check (or, with --walk, the read walk) over a tariff data
// directory on the headless platform. Every box is answered with its default
// button and printed (caption, then its text, UTF-8); the check's stop key
// follows. --duties: the walk reads the duty records too; --ext: the check
// takes the extended additional codes; --canary: the Canary tariff; --from:
// the start code (default 01).
// Exit status: 0 clean, 1 a fault (or the data cannot be opened), 2 bad usage.
#include <cstdio>
#include <exception>
#include <string>

#include "codepage/codepage.h"
#include "tariff/codekey.h"
#include "tariff/database.h"
#include "tariff/dbcheck.h"
#include "tariff/dutytables.h"
#include "ui/headless/headless.h"

namespace {

using namespace velor;

int Usage() {
  std::fprintf(stderr,
               "usage: tariffcheck DIR [--walk] [--duties|--ext] [--canary] [--from CODE]\n");
  return 2;
}

std::string Utf8(const std::string& ansi) {
  std::string text = codepage::ToUtf8(codepage::Page::Cp1252, ansi);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, from = "01";
  bool walk = false, duties = false, extended = false, canary = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--walk") walk = true;
    else if (a == "--duties") duties = true;
    else if (a == "--ext") extended = true;
    else if (a == "--canary") canary = true;
    else if (a == "--from" && i + 1 < argc) from = argv[++i];
    else if (!a.empty() && a[0] != '-' && dir.empty()) dir = a;
    else return Usage();
  }
  if (dir.empty() || (walk && extended) || (!walk && duties)) return Usage();
  std::string digits;
  if (!tariff::NormalizeCode(digits, from.c_str())) {
    std::fprintf(stderr, "tariffcheck: not a tariff code: %s\n", from.c_str());
    return 2;
  }
  if (dir.back() != '/') dir += '/';

  ui::headless::Headless ui;
  bool unanswered = false;
  ui.SetFailureHandler([&](const std::string&) { unanswered = true; });
  // One Enter per box: the default button.
  for (int i = 0; i < 4096; ++i) ui.Queue(ui::headless::Answer::Press(ui::headless::Key::Enter));

  int status = 0;
  std::string stop;
  try {
    tariff::OpenDatabase(dir.c_str());
    tariff::SetCanaryMode(canary);
    tariff::TCodeKey key;
    tariff::PadCodeKey(digits.c_str(), static_cast<int>(digits.size()), key);
    if (walk) tariff::WalkDatabase(key, duties);
    else tariff::CheckDatabase(extended, key, stop);
  } catch (const std::exception& e) {
    std::printf("tariffcheck: %s\n", Utf8(e.what()).c_str());
    status = 1;
  }
  bool timed = false, faulted = false;
  for (const auto& d : ui.Dialogs()) {
    std::printf("[%s]\n%s\n", Utf8(d.caption).c_str(), Utf8(d.text).c_str());
    if (d.text.rfind("Elapsed time: ", 0) == 0) timed = true;
    if (d.caption == "Errores") faulted = true;
  }
  if (!walk) std::printf("stop: %s\n", Utf8(tariff::CodeKeyText(stop.c_str())).c_str());
  tariff::CloseDatabase();
  if (faulted || !timed || unanswered) status = 1;
  return status;
}
