// A shared library whose only content is its version record.
extern "C" __attribute__((visibility("default"))) int velor_version_fixture_entry() { return 1; }
