// The updater's HTTP layer over libcurl: one handle (and so one reused
// connection) per run, one GET request at a time, with WinINet's numbers
// for its failures.
//
// A request is sent and answered up to the end of its head, within the
// receive time-out (a head that the connection cuts is a connection cut
// short, 12030); the body is then pulled in pieces (curl's transfer paused
// in between, at most 128 KiB waiting), so that the caller checks the status
// headers before any byte of the body is kept and memory stays flat.
// https is always verified against the system's certificate authorities;
// redirects are followed, except from https to http (12040), and each is
// logged with its target; credentials never go to another host. No verbose
// or debug output: passwords and proxy credentials never reach the log.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state.h"

namespace velor::updater {

// What tests change (each run of the process uses it from then on):
// shorter time-outs and their own certificate authority.
struct HttpTestOptions {
  long connectTimeoutSeconds = 60;
  // The receive time-out: a head not complete this long after its request
  // went out, or a body under 1 byte/s this long, ends with 12002.
  long stallSeconds = 60;
  std::string caFile;      // empty: the system's authorities
};
void SetHttpTestOptions(const HttpTestOptions& options);

// One curl error as a WinINet number: 12002 time-out, 12007 name not
// resolved, 12029 cannot connect, 12030 connection aborted (also a body
// shorter than announced), 12031 reset, 12152 invalid answer (also one
// without a status line, HTTP/0.9, which curl refuses), 12157 TLS
// failure, 12037 / 12038 / 12045 certificate expired / wrong host / unknown
// authority, 1223 cancelled, else 12004. A redirect from https to http
// (12040) is told by the client, which knows where the transfer stopped.
int CurlToWinInet(CURLcode code, long verifyResult);

class HttpClient {
 public:
  HttpClient() = default;
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // XInetInit and XInetConnect: the handle for hostName:port, agent
  // "VELORUPDATER", the proxy with XUPD_PROXY. 0 or the failure.
  int Init(XUpdaterState* state);
  // XHttpOpenRequest: a new request for urlPath (closing the one before).
  int OpenRequest();
  // XHttpAddHeader: one line "name:value".
  void AddHeader(const std::string& name, const std::string& value);
  // XHttpSendRequest: 0 when the final status is 200, else the failure,
  // 5 when authentication failed for good, 1223 cancelled, or the HTTP
  // status itself (state->httpStatus tells it).
  int Send();
  // The raw head of the final answer: its lines, each ended by CR LF, and an
  // empty line.
  const std::string& Headers() const { return headers_; }
  // Whether a cancelled run aborts the requests from now on (true at
  // first); the acknowledgement of a cancelled run still goes out.
  void SetCancellable(bool cancellable) { cancellable_ = cancellable; }
  // XHttpReadData: up to `count` body bytes; 0 with *got 0 at the end.
  int ReadData(void* buffer, std::size_t count, std::size_t* got);
  // XHttpReadResponse: the body in pieces of at most 4096 bytes, to
  // onEvent (1 first, 2 next, then 3 on success or 4).
  int ReadResponse();
  // XHttpDumpResponse: the rest of the body into rootFolder + name (at
  // most 1 MiB kept).
  int DumpResponse(const std::string& name);
  // XHttpCloseRequest.
  void CloseRequest();
  // XInetTerm.
  void Term();

 private:
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t n, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t n, void* self);
  static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int OnResolverStart(void* resolver, void* reserved, void* self);
  static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
  static int OnPrereq(void* self, char* primaryIp, char* localIp, int primaryPort, int localPort);

  // Up to `count` body bytes, waited for: *data shows them until the next
  // call; *got 0 at the end. 0 or the failure.
  int NextPiece(std::size_t count, const char** data, std::size_t* got);
  int Perform();        // starts the transfer and drives it to the end of its head
  bool Step();          // drives once; false when the transfer ended
  int Finished() const; // the ended transfer's number
  // Whether the ended transfer stopped at a redirect to a scheme that the
  // run does not follow.
  bool StoppedAtRefusedRedirect() const;
  void Status(int event, const std::string& text);
  // Logs "Redirigiendo peticion: <url>" (no event) once for each redirect
  // that the transfer follows, as the first callback of its new request
  // sees it.
  void NoteRedirect();

  XUpdaterState* s_ = nullptr;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  bool attached_ = false;
  curl_slist* lines_ = nullptr;
  std::string url_;
  std::string headers_;
  std::string pending_;    // body bytes taken from curl, not yet read
  std::size_t pendingAt_ = 0;
  bool headMode_ = true;   // the body must wait (the transfer pauses)
  bool sawBody_ = false;
  bool headEnded_ = false; // the empty line that closes the current head arrived
  long receiveSeconds_ = 60;
  std::chrono::steady_clock::time_point headDeadline_;  // set as each request goes out
  bool paused_ = false;
  bool done_ = false;
  bool cancellable_ = true;
  long redirectsSeen_ = 0;  // redirects of the current transfer already logged
  CURLcode doneCode_ = CURLE_OK;
  char error_[CURL_ERROR_SIZE] = "";  // curl's text of the last failure (never logged)
};

}  // namespace velor::updater
