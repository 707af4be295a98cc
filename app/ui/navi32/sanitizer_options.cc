// The sanitizer build's leak checker ignores fontconfig's caches, which the
// library keeps to the end of the process by design, and, on a real X
// server, the session connection the D-Bus library keeps the same way.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
