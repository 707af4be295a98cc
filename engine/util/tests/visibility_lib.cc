// A stand-in for a shared library that carries the utility module, as the
// engine and the duty library both do. Built twice (prefixes vis_a and
// vis_b); only the functions below are exported.
#include "util/fatal.h"
#include "util/libmsg.h"
#include "util/text.h"

#define VIS_EXPORT extern "C" __attribute__((visibility("default")))
#define VIS_CAT2(a, b) a##b
#define VIS_CAT(a, b) VIS_CAT2(a, b)
#define VIS_NAME(x) VIS_CAT(VIS_PREFIX, x)

using namespace velor::util;

VIS_EXPORT const char* VIS_NAME(_next_piece)(const char* text, int width, int* length) {
  return NextPiece(text, width, length);
}
VIS_EXPORT void VIS_NAME(_set_code)(int code) {
  SetLibError(code);
}
VIS_EXPORT int VIS_NAME(_get_code)() {
  return GetLibError();
}
VIS_EXPORT void VIS_NAME(_set_handler)(FatalHandler handler) {
  SetFatalHandler(handler != nullptr, handler);
}
VIS_EXPORT int VIS_NAME(_has_handler)() {
  return GetFatalHandler() != nullptr;
}
VIS_EXPORT void VIS_NAME(_fatal)(int status, const char* text) {
  Fatal(status, "%s", text);
}
