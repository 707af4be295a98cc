/*
 * Sends a fixed datagram over loopback, then holds the calling thread until the lock file is no
 * longer held; a socket failure returns its number at once and skips that wait.
 */
#include "notify.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "lockfile/lockfile.h"
#include "log.h"
#include "winerror/winerror.h"

namespace velor::updater {

int XNotifyQuit(XUpdaterState* s, const XComponent* c, int mode) {
  if (!c || !(c->flags & XCOMP_FLAG_X) || mode != 1 || s->notifyPort == 0) return 0;
  static constexpr char kQuit[4] = {'q', 'u', 'i', 't'};
  XLogPrint(5, "Notificando \"%s\" a %d.%d por UDP:%d\r\n", "quit", c->app, c->module, s->notifyPort);
  XLogPrint(5, "Iniciando subsistema de sockets.\r\n");
  int result = 0;
  int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    result = static_cast<int>(winerror::SocketFromErrno(errno));
  } else {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(s->notifyPort));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A datagram goes whole or not at all, and success only means the system took it: with no
    // program listening on the port the result is still 0 and the wait below follows.
    if (::sendto(fd, kQuit, sizeof kQuit, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
        static_cast<ssize_t>(sizeof kQuit))
      result = static_cast<int>(winerror::SocketFromErrno(errno));
    ::close(fd);
  }
  XLogPrint(5, "Finalizado subsistema de sockets.\r\n");
  XLogPrint(5, "Notificacion. Codigo %d.\r\n", result);
  if (result != 0) return result;
  XLogPrint(5, "Notificacion. Esperando a \"%s\"\r\n", s->lockFile.c_str());
  if (!s->lockFile.empty()) {
    // A state other than kHeld ends the wait. A cancel ends it too and leaves the result at 0, so
    // the return value does not tell the two apart.
    while (lockfile::Probe(s->lockFile) == lockfile::State::kHeld && !s->Has(XUPD_CANCELLED))
      std::this_thread::sleep_for(std::chrono::milliseconds(125));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
  }
  XLogPrint(5, "Notificacion. Codigo %d.\r\n", result);
  return result;
}

}  // namespace velor::updater
