#include <gtest/gtest.h>
#include <cstdio>
#include "tariff/tests/notes_fixture.h"
namespace velor::tariff {
namespace {
class Dbg : public NotesDatabase {};
TEST_F(Dbg, B) {
  TDBDer der; ReadDuty(der, "0401200000");
  const TVaskDer& d = der.OrigGroup(4).Base()->Der();
  for (int b = 0; b < 2; ++b) std::printf("bound %d comp=%p kind=%d name=%s text=%s\n", b, (void*)d.GetBound(b).components.get(), d.GetBound(b).kind, d.GetBound(b).name.c_str(), d.GetBound(b).components ? d.GetBound(b).components->Text().c_str() : "");
  std::printf("main %s\n", d.Main().Text().c_str());
}
}
}
