// Any description and node-text bytes through the details text of the
// selection dialog, the reading of outside texts (UTF-8 when valid, else
// Windows-1252) and the status line's cut.
//
// Input: one byte of component flags (bit 0 D, bit 1 X), then the
// description, a NUL, the node text (no NUL: no node text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "codepage/codepage.h"
#include "deps.h"
#include "state.h"
#include "ui/details.h"
#include "ui/outside_text.h"

using namespace velor;
using namespace velor::updater;

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckCut(const std::string& text, std::size_t limit) {
  const std::string cut = gui::CutText(text, limit);
  Check(cut.size() <= limit || cut.size() == text.size());
  Check(text.compare(0, cut.size(), cut) == 0);
  if (codepage::IsValidUtf8(text)) Check(codepage::IsValidUtf8(cut));
  if (text.size() <= limit) Check(cut == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t nul = rest.find('\0');
  std::string description = rest.substr(0, nul);
  std::string node_text = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

  XComponent c;
  c.description = description;
  c.flags = XCOMP_AVAILABLE | (flags & 1 ? XCOMP_FLAG_D : 0u) | (flags & 2 ? XCOMP_FLAG_X : 0u);
  c.version = static_cast<std::int32_t>(flags) << 24;
  c.year = -static_cast<std::int32_t>(flags);
  XDependency node;
  node.component = &c;
  if (nul != std::string::npos) node.text = node_text.data();
  const std::string details = gui::DetailsText(node);
  // Every break is CR LF, and no escaped break is left.
  for (std::size_t i = 0; i < details.size(); ++i) {
    if (details[i] == '\n') Check(i > 0 && details[i - 1] == '\r');
    if (details[i] == '\r') Check(i + 1 < details.size() && details[i + 1] == '\n');
    if (details[i] == '\\') Check(i + 1 == details.size() || details[i + 1] != 'n');
  }
  node.text = nullptr;  // owned here, not by the node

  for (const std::string& text : {description, node_text, details}) {
    const std::string utf8 = codepage::OutsideToUtf8(text);
    Check(codepage::IsValidUtf8(utf8));
    const std::string ansi = codepage::OutsideToAnsi(text);
    Check(ansi.size() <= text.size());
    for (std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{511}, text.size() / 2})
      CheckCut(text, limit);
  }
  return 0;
}
