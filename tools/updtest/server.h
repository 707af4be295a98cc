// A loopback HTTP server for the updater's tests and benchmark: listens on
// 127.0.0.1 at a port of the system's choice, on a thread of its own, and
// answers each request with the next scripted reply (or the handler's),
// recording every request line and header line in order. It misbehaves on
// demand: bodies cut short, stalls, raw bytes instead of an answer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "certs.h"

typedef struct ssl_ctx_st SSL_CTX;

namespace velor::updtest {

struct Request {
  std::string line;                  // "GET /path HTTP/1.1"
  std::vector<std::string> headers;  // each "Name: value" as received
  // The value of the n-th header named `name` (case-blind), or "" .
  std::string Header(const std::string& name, int n = 0) const;
  int Count(const std::string& name) const;
};

enum class Framing { kLength, kChunked, kClose };

struct Reply {
  int code = 200;
  std::string reason = "OK";
  std::vector<std::string> headers;  // lines "Name: value"
  std::string body;
  Framing framing = Framing::kLength;
  std::size_t cut = static_cast<std::size_t>(-1);  // close after this many body bytes
  int stallMs = 0;     // wait this long after the head, before the body
  std::string raw;     // when not empty: sent as the whole answer
  bool close = false;  // close the connection after the answer
  int headLineMs = 0;  // the head goes out a line at a time, this far apart
  // When set, the body instead of `body`: `streamSize` bytes made piece by
  // piece (`out` the room for the `n` bytes from offset `at`), so that a
  // large body is never held whole. Sent with its length.
  std::function<void(std::uint64_t at, char* out, std::size_t n)> stream;
  std::uint64_t streamSize = 0;
  std::function<void()> before;  // runs before the answer is sent
};

// A status-only answer, as the update server gives it.
Reply StatusReply(int status, std::vector<std::string> extra = {}, std::string body = {});

class Server {
 public:
  Server();
  // Speaks TLS with this certificate and key.
  explicit Server(const Pem& tls);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path = "/updater/") const;

  // Queues the answer to the next unanswered request.
  void Push(Reply reply);
  // Answers every request with no queued reply (default: 404).
  void SetHandler(std::function<Reply(const Request&)> handler);
  std::vector<Request> Requests() const;

 private:
  void Start();
  void Loop();
  void Serve(int fd);
  Reply Next(const Request& request);

  SSL_CTX* tls_ = nullptr;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::deque<Reply> replies_;
  std::function<Reply(const Request&)> handler_;
  std::vector<Request> requests_;
  std::vector<std::thread> connections_;  // joined by the accepting thread
  std::thread thread_;
};

}  // namespace velor::updtest
