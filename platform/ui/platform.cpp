/*
 * Holds one plain pointer to the installed services; Platform() aborts while it is null.
 */
#include "ui/platform.h"

#include <cstdio>
#include <cstdlib>

namespace velor::ui {

namespace {
PlatformServices* g_services = nullptr;
}

PlatformServices& Platform() {
  if (!g_services) {
    std::fputs("velor::ui: no GUI platform installed\n", stderr);
    std::abort();
  }
  return *g_services;
}

bool HasPlatform() {
  return g_services != nullptr;
}

PlatformServices* SetPlatform(PlatformServices* services) {
  // Read before the overwrite, so the caller can later pass it back.
  PlatformServices* previous = g_services;
  g_services = services;
  return previous;
}

}  // namespace velor::ui
