// The sanitizer build's leak checker ignores the header that minizip's
// zipOpenNewFileInZip4_64 allocates for an entry and never frees when the
// entry's local header cannot be written (a full disk): the library's own
// error path, which the backup's tests reach on purpose.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:zipOpenNewFileInZip4_64\n";
}
