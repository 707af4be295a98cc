/*
 * Keeps reads through a file mapping alive when the file shrinks underneath. Map claims an entry
 * in a process-wide table, creates the mapping and publishes its address range in that entry; the
 * SIGBUS handler searches the table for the faulting address, repairs the range and sets the
 * entry's cut mark. Intact later reads that mark through cut_. Unmap withdraws the range before it
 * gives up the memory and the entry.
 */
#include "file_map.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace velor::engine {
namespace {

// The maps the SIGBUS handler answers for. An entry is claimed by its map
// (taken), then given its range; the handler reads ranges only. A map of a
// thread that another thread's fault lands in cannot be: maps do not overlap.
struct Guard {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};  // 0: no range
  std::atomic<bool> cut{false};
};
constexpr int kGuards = 1024;
Guard g_guards[kGuards];

std::uintptr_t g_page = 4096;
struct sigaction g_previous;
std::once_flag g_installed;
bool g_ready = false;

// Hands over a fault that no guarded range could absorb. A previous setting of SIG_IGN ends in the
// default action too.
void PassOn(int sig, siginfo_t* info, void* context) {
  if (g_previous.sa_flags & SA_SIGINFO) {
    if (g_previous.sa_sigaction) {
      g_previous.sa_sigaction(sig, info, context);
      return;
    }
  } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
    g_previous.sa_handler(sig);
    return;
  }
  // The default action: the faulting access runs again and ends the process.
  struct sigaction plain;
  std::memset(&plain, 0, sizeof plain);
  plain.sa_handler = SIG_DFL;
  sigaction(sig, &plain, nullptr);
}

void OnBusError(int sig, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Guard& g : g_guards) {
    const std::uintptr_t begin = g.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = g.end.load(std::memory_order_acquire);
    if (at < begin || at >= end) continue;
    // Rounded down to a page start, as MAP_FIXED needs. With 4096-byte pages, a range ending at
    // 0x15000 and a fault at 0x12345, the 0x3000 bytes from 0x12000 become zeros; earlier pages
    // still show the file.
    const std::uintptr_t page = at & ~(g_page - 1);
    void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    g.cut.store(true, std::memory_order_release);
    return;
  }
  PassOn(sig, info, context);
}

void Install() {
  const long page = sysconf(_SC_PAGESIZE);
  if (page > 0) g_page = static_cast<std::uintptr_t>(page);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  g_ready = sigaction(SIGBUS, &action, &g_previous) == 0;
}

int ClaimGuard() {
  for (int i = 0; i < kGuards; ++i) {
    bool expected = false;
    // The exchange lets only one thread win an entry, so claiming needs no lock.
    if (g_guards[i].taken.compare_exchange_strong(expected, true)) return i;
  }
  return -1;
}

}  // namespace

bool FileMap::Map(int fd, std::uint64_t length) {
  Unmap();
  std::call_once(g_installed, Install);
  if (!g_ready || length == 0 || length > SIZE_MAX / 2) return false;
  const int guard = ClaimGuard();
  if (guard < 0) return false;
  void* p = mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    g_guards[guard].taken.store(false);
    return false;
  }
  Guard& g = g_guards[guard];
  // The mark left by an earlier owner is cleared before the range is published. While end is still
  // 0 the handler matches no address, so begin goes first.
  g.cut.store(false);
  g.begin.store(reinterpret_cast<std::uintptr_t>(p), std::memory_order_release);
  g.end.store(reinterpret_cast<std::uintptr_t>(p) + length, std::memory_order_release);
  base_ = static_cast<std::uint8_t*>(p);
  length_ = length;
  guard_ = guard;
  cut_ = &g.cut;
  return true;
}

void FileMap::Unmap() {
  if (!base_) return;
  Guard& g = g_guards[guard_];
  // Clearing end first disables the entry. This must precede munmap: the kernel may reuse the
  // addresses at once, and a fault there would otherwise be covered with zeros. The entry is
  // released last, when nothing of this map is left in it.
  g.end.store(0, std::memory_order_release);
  g.begin.store(0, std::memory_order_release);
  munmap(base_, static_cast<std::size_t>(length_));
  g.taken.store(false);
  base_ = nullptr;
  length_ = 0;
  guard_ = -1;
  cut_ = nullptr;
}

bool FileMap::Copy(std::uint64_t offset, void* out, std::size_t n) {
  std::memcpy(out, base_ + offset, n);
  return Intact();
}

}  // namespace velor::engine
