// Programs that run the real engine under AddressSanitizer: Chromium inside
// Qt WebEngine frees some objects through a base type of another size, which
// the sanitizer would report as a new/delete size mismatch in the engine's
// own code. That one check is off for these programs; every other check
// stays.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "new_delete_type_mismatch=0";
}
