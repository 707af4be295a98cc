/*
 * Runs a small scripted HTTP or HTTPS server on the loopback address, with replies that can be
 * slow, truncated or oddly framed. One thread accepts connections and gives each its own thread,
 * which reads a request head, records it, picks a reply and sends it, then waits for the next head
 * unless the reply ends the connection. Queued replies, the handler and the recorded requests are
 * shared under one mutex. An atomic stop flag, polled in the waiting loops, lets the destructor
 * join everything.
 */
#include "server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace velor::updtest {
namespace {

constexpr int kIdleMs = 5000;  // a connection quiet this long is closed

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// One accepted connection, plain or TLS.
struct Conn {
  int fd;
  // Borrowed from the unique_ptr in Serve; null means plain TCP.
  SSL* ssl = nullptr;
  ssize_t Recv(char* buf, std::size_t n) {
    return ssl ? SSL_read(ssl, buf, static_cast<int>(n)) : ::recv(fd, buf, n, 0);
  }
  bool Pending() const { return ssl && SSL_pending(ssl) > 0; }
};

// Loops because a send may take only part of the bytes. False means the connection is no longer
// usable, and the callers then give up on it.
bool SendAll(Conn& c, std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of SIGPIPE.
    ssize_t n = c.ssl ? SSL_write(c.ssl, bytes.data() + at, static_cast<int>(bytes.size() - at))
                      : ::send(c.fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string Request::Header(const std::string& name, int n) const {
  for (const std::string& h : headers) {
    std::size_t colon = h.find(':');
    if (colon == std::string::npos || !SameIgnoringCase(h.substr(0, colon), name)) continue;
    // n counts matching headers from zero: with n = 1 the first match is skipped and the second
    // returned.
    if (n-- > 0) continue;
    std::size_t v = h.find_first_not_of(' ', colon + 1);
    return v == std::string::npos ? "" : h.substr(v);
  }
  return "";
}

int Request::Count(const std::string& name) const {
  int count = 0;
  for (const std::string& h : headers) {
    std::size_t colon = h.find(':');
    if (colon != std::string::npos && SameIgnoringCase(h.substr(0, colon), name)) ++count;
  }
  return count;
}

Reply StatusReply(int status, std::vector<std::string> extra, std::string body) {
  Reply r;
  r.headers.push_back("VELORUPDATERSTATUS: " + std::to_string(status));
  for (std::string& e : extra) r.headers.push_back(std::move(e));
  r.body = std::move(body);
  return r;
}

Server::Server() { Start(); }

Server::Server(const Pem& tls) {
  tls_ = SSL_CTX_new(TLS_server_method());
  BIO* cb = BIO_new_mem_buf(tls.cert.data(), static_cast<int>(tls.cert.size()));
  BIO* kb = BIO_new_mem_buf(tls.key.data(), static_cast<int>(tls.key.size()));
  X509* cert = PEM_read_bio_X509(cb, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(kb, nullptr, nullptr, nullptr);
  BIO_free(cb);
  BIO_free(kb);
  // The context takes its own references to the certificate and key, so both are released below
  // whether or not this succeeded.
  bool ok = tls_ && cert && key && SSL_CTX_use_certificate(tls_, cert) == 1 &&
            SSL_CTX_use_PrivateKey(tls_, key) == 1;
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!ok) throw std::runtime_error("loopback server: bad certificate");
  Start();
}

void Server::Start() {
  // A client that drops the connection (one refusing the certificate among
  // them) must not end the test process: TLS writes cannot ask for
  // MSG_NOSIGNAL. The updater program ignores SIGPIPE the same way.
  ::signal(SIGPIPE, SIG_IGN);
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero, so the system picks a free one and getsockname writes it back into a.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("loopback server: cannot listen");
  port_ = ntohs(a.sin_port);
  // Started last, because Loop uses the listener at once. The socket is already listening, so
  // clients can connect as soon as the constructor returns.
  thread_ = std::thread([this] { Loop(); });
}

Server::~Server() {
  // The order matters: Loop sees the flag and joins the connection threads before it ends, so
  // after this join nothing uses the listener or the TLS context.
  stop_.store(true);
  if (thread_.joinable()) thread_.join();
  ::close(listener_);
  if (tls_) SSL_CTX_free(tls_);
}

std::string Server::Url(const std::string& path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

void Server::Push(Reply reply) {
  std::lock_guard<std::mutex> hold(lock_);
  replies_.push_back(std::move(reply));
}

void Server::SetHandler(std::function<Reply(const Request&)> handler) {
  std::lock_guard<std::mutex> hold(lock_);
  handler_ = std::move(handler);
}

std::vector<Request> Server::Requests() const {
  std::lock_guard<std::mutex> hold(lock_);
  return requests_;
}

// Records the request and chooses its reply: queued replies go first, in order, then the handler,
// then a 404.
Reply Server::Next(const Request& request) {
  std::function<Reply(const Request&)> handler;
  {
    // Recording and taking from the queue happen under one lock, so with several connections the
    // order of requests matches the order of queued replies.
    std::lock_guard<std::mutex> hold(lock_);
    requests_.push_back(request);
    if (!replies_.empty()) {
      Reply r = std::move(replies_.front());
      replies_.pop_front();
      return r;
    }
    handler = handler_;
  }
  // Called on a copy and outside the lock, so a handler may call Push or Requests without
  // deadlock. Connections can run it at the same time, so state it captures needs its own
  // protection.
  if (handler) return handler(request);
  Reply r;
  r.code = 404;
  r.reason = "Not Found";
  return r;
}

void Server::Loop() {
  while (!stop_.load()) {
    pollfd p{listener_, POLLIN, 0};
    // The 50 ms limit bounds how long a stop request goes unnoticed, and accept runs only once a
    // connection is reported.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Each connection on a thread of its own: a client that gives up on a
    // stalled answer opens the next connection while the old one lingers.
    connections_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
  // Finished threads also stay in the list until here; each must be joined before its std::thread
  // is destroyed.
  for (std::thread& t : connections_) t.join();
}

void Server::Serve(int fd) {
  // A head and a short body sent apart must not wait for the client's
  // delayed acknowledgement.
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  Conn conn{fd};
  // Frees the session on every return. SSL_set_fd leaves the descriptor open, so closing it
  // remains the job of Loop.
  std::unique_ptr<SSL, decltype(&SSL_free)> ssl(nullptr, SSL_free);
  if (tls_) {
    timeval limit{kIdleMs / 1000, 0};  // the handshake may not hang
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ssl.reset(SSL_new(tls_));
    SSL_set_fd(ssl.get(), fd);
    if (SSL_accept(ssl.get()) != 1) return;  // the client refused the certificate
    conn.ssl = ssl.get();
  }
  // Outlives one request: bytes that arrive after a head stay here and begin the next one.
  std::string in;
  for (;;) {
    // One request head.
    std::size_t end;
    auto started = std::chrono::steady_clock::now();
    while ((end = in.find("\r\n\r\n")) == std::string::npos) {
      if (stop_.load()) return;
      // Measured from the start of the wait for this head; arriving bytes do not renew it.
      if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(kIdleMs)) return;
      pollfd p{fd, POLLIN, 0};
      // Decrypted bytes may already wait inside the TLS session, where poll on the socket cannot
      // see them, so Pending is asked first.
      if (!conn.Pending() && ::poll(&p, 1, 50) <= 0) continue;
      char buf[4096];
      ssize_t n = conn.Recv(buf, sizeof buf);
      if (n <= 0) return;
      in.append(buf, static_cast<std::size_t>(n));
    }
    std::string head = in.substr(0, end);
    in.erase(0, end + 4);
    Request request;
    std::size_t at = 0;
    bool first = true;
    while (at <= head.size()) {
      std::size_t nl = head.find("\r\n", at);
      std::string line = head.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
      if (first)
        request.line = line;
      else if (!line.empty())
        request.headers.push_back(line);
      first = false;
      // The last line has no line break of its own, since the search for the blank line cut it
      // off, so npos marks the end.
      if (nl == std::string::npos) break;
      at = nl + 2;
    }
    Reply r = Next(request);
    // Runs when the request is already recorded but no byte of the answer has gone out.
    if (r.before) r.before();
    // A raw reply replaces status line, headers and body alike, and the connection ends after it.
    if (!r.raw.empty()) {
      SendAll(conn, r.raw);
      return;
    }
    std::vector<std::string> lines{"HTTP/1.1 " + std::to_string(r.code) + " " + r.reason};
    for (const std::string& h : r.headers) lines.push_back(h);
    std::string body = r.stream ? std::string() : r.body.substr(0, r.cut);
    // A cut body still announces its full size: 100 bytes cut at 40 send "Content-Length: 100" and
    // 40 bytes, then the connection closes, so the client sees a broken transfer.
    bool cut = !r.stream && r.cut < r.body.size();
    if (r.framing == Framing::kLength)
      lines.push_back("Content-Length: " + std::to_string(r.stream ? r.streamSize : r.body.size()));
    if (r.framing == Framing::kChunked) lines.push_back("Transfer-Encoding: chunked");
    if (r.framing == Framing::kClose || r.close) lines.push_back("Connection: close");
    // The empty entry becomes the blank line that ends the head.
    lines.push_back("");
    if (r.headLineMs > 0) {
      for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line goes at once and each later one waits: four lines at 200 ms take about
        // 600 ms. Sleeping in short slices keeps the stop flag effective.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(i ? r.headLineMs : 0);
        while (std::chrono::steady_clock::now() < until) {
          if (stop_.load()) return;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!SendAll(conn, lines[i] + "\r\n")) return;
      }
    } else {
      std::string out;
      for (const std::string& line : lines) out += line + "\r\n";
      if (!SendAll(conn, out)) return;
    }
    // The head is already sent, so the client waits for the body during this pause.
    if (r.stallMs > 0) {
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(r.stallMs);
      while (!stop_.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (r.stream) {
      std::string piece(1 << 16, '\0');
      // Pieces are made on demand, so a large body never sits in memory whole. A size of 100000
      // goes out as 65536 and then 34464 bytes.
      for (std::uint64_t at = 0; at < r.streamSize && !stop_.load(); at += piece.size()) {
        std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), r.streamSize - at));
        r.stream(at, piece.data(), n);
        if (!SendAll(conn, std::string_view(piece).substr(0, n))) return;
      }
    } else if (r.framing == Framing::kChunked) {
      std::string chunked;
      for (std::size_t i = 0; i < body.size(); i += 8192) {
        std::string piece = body.substr(i, 8192);
        char size[32];
        // Chunk sizes are hexadecimal: a body of 10000 bytes becomes chunks headed "2000" (8192)
        // and "710" (1808).
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        chunked += size + piece + "\r\n";
      }
      // The zero chunk marks a complete body, so leaving it out is what makes a cut visible to the
      // client.
      if (!cut) chunked += "0\r\n\r\n";
      if (!SendAll(conn, chunked)) return;
    } else if (!SendAll(conn, body)) {
      return;
    }
    // With kClose framing the end of the connection is the only end mark of the body, so it cannot
    // be kept open.
    if (cut || r.framing == Framing::kClose || r.close) {
      // Sends the TLS closing alert even after a cut, so the missing bytes show only in the HTTP
      // framing.
      if (conn.ssl) SSL_shutdown(conn.ssl);
      return;
    }
  }
}

}  // namespace velor::updtest
