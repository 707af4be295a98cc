// Answer heads as a server might send them, through what the exchange reads
// of them: the status, the description, every MODULE line and its offer
// applied to a component list. Every value found lies inside its line, the
// status is one of the accepted ones, and an offer only marks a component
// with the same application and module.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "exchange.h"
#include "log.h"
#include "state.h"

using namespace velor::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view block(reinterpret_cast<const char*>(data), size);
  int status = 0;
  if (ReadStatus(block, &status) && (status < -204 || status > -201)) std::abort();
  XUpdaterState s;
  XComponent comps[3];
  comps[0].app = 1, comps[1].app = 1, comps[1].module = 1, comps[2].app = 2;
  comps[0].next = &comps[1];
  comps[1].next = &comps[2];
  s.components = &comps[0];
  for (int n = 0; n < 64; ++n) {
    auto v = XHttpFindHeader(block, "VELORUPDATERMODULE", n);
    if (!v) break;
    if (v->data() < block.data() || v->data() + v->size() > block.data() + block.size()) std::abort();
    if (v->find('\n') != std::string_view::npos) std::abort();
    OfferedModule m = ParseModuleHeader(*v);
    if (m.description.size() > kMaxDescription) std::abort();
    if (ApplyOffer(&s, m)) {
      bool found = false;
      for (const XComponent& c : comps) found |= c.app == m.app && c.module == m.module && (c.flags & XCOMP_AVAILABLE);
      if (!found) std::abort();
    }
  }
  for (XComponent& c : comps) c.next = nullptr;
  s.components = nullptr;
  return 0;
}
