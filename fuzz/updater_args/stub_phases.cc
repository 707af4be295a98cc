/*
 * The four phases fail at once through one shared helper and never touch the updater state they
 * are given.
 */
#include "log.h"
#include "stub_phases.h"

namespace velor::updater {
namespace {

// Logs the same code it returns; `phase` fills a %s, so it must not be null.
int NotBuilt(const char* phase) {
  XLogPrint(2, "Fase %s no disponible. Codigo: %d.\r\n", phase, kCodeNotImplemented);
  return kCodeNotImplemented;
}

}  // namespace

int StubPhases::Install(XUpdaterState*) {
  return NotBuilt("instalacion");
}
int StubPhases::Connect(XUpdaterState*) {
  return NotBuilt("conexion");
}
int StubPhases::Query(XUpdaterState*) {
  return NotBuilt("query");
}
int StubPhases::Update(XUpdaterState*) {
  return NotBuilt("descarga");
}

}  // namespace velor::updater
