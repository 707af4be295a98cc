// Phases for a run that must never reach the network or an archive: each
// phase logs that it is not available and gives 120 (the Windows "not
// implemented" number); the body sink takes everything and gives 0. The
// argument fuzzer starts and reports runs with them.
#pragma once

#include <cstdint>

#include "phases.h"

namespace velor::updater {

inline constexpr int kCodeNotImplemented = 120;

class StubPhases : public UpdaterPhases {
 public:
  int Install(XUpdaterState* state) override;
  int Connect(XUpdaterState* state) override;
  int Query(XUpdaterState* state) override;
  int Update(XUpdaterState* state) override;
  int Body(XUpdaterState*, int, const void*, std::uint32_t) override { return 0; }
  void Release(XUpdaterState*) override {}
};

}  // namespace velor::updater
