// A lock file that says "this program is running": the holder creates it new
// and keeps an exclusive flock on it for as long as it lives; a prober learns
// whether the holder is still there without waiting.
//
// The file is created O_CREAT|O_EXCL (mode 0600) so that two holders never
// share one; a holder that died leaves the file behind without its lock,
// which Probe then removes.
#pragma once

#include <cstdint>
#include <string>

namespace velor::lockfile {

// A held lock file: removes the file and drops the lock when destroyed.
class Holder {
 public:
  Holder() = default;
  ~Holder();
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool held() const { return fd_ >= 0; }
  // Removes the file and closes it (what the holder's end does).
  void Release();

 private:
  friend std::uint32_t Hold(const std::string& path, Holder* out);
  std::string path_;
  int fd_ = -1;
};

// Creates `path` new and locks it: 0, 80 when the file exists (held, or
// stale until a Probe clears it), 33 when the lock cannot be had, or the
// Windows number of the failed open.
std::uint32_t Hold(const std::string& path, Holder* out);

enum class State { kFree, kHeld };
// Free when the file is gone or its lock can be taken at once (the holder is
// dead: the stale file is removed); held otherwise.
State Probe(const std::string& path);

}  // namespace velor::lockfile
