/*
 * Runs HTTP requests through curl's multi interface on the calling thread, so that the answer's
 * head can be judged before its body is read. The order is Init, OpenRequest, AddHeader, Send,
 * then ReadResponse or DumpResponse, and CloseRequest; Term ends it. Send repeats Perform until it
 * has a 200 or a final failure. Perform stops at the end of the head, with curl paused at the
 * first body bytes, and NextPiece later drives Step to fill pending_. curl's callbacks run inside
 * Step and share the head, buffer and pause flags with it. Failures come back as WinINet numbers.
 */
#include "http.h"

#include <fcntl.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <mutex>

#include "fault/fault.h"
#include "log.h"
#include "progress_event.h"
#include "ui.h"
#include "winerror/winerror.h"

namespace velor::updater {
namespace {

constexpr std::size_t kPiece = 4096;
constexpr long kReceiveBuffer = 65536;       // curl's pieces: at most this
constexpr std::size_t kMaxPending = 65536;   // the transfer pauses beyond this
constexpr std::size_t kMaxErrorFile = 1 << 20;

std::mutex g_options_lock;
HttpTestOptions g_options;

// Returns a copy made under the lock, so a later SetHttpTestOptions cannot change the options
// while Init uses them.
HttpTestOptions Options() {
  std::lock_guard<std::mutex> hold(g_options_lock);
  return g_options;
}

// The schemes that a 401 or 407 answer offers (its WWW-Authenticate or
// Proxy-Authenticate lines), as curl's bits; any when none is named. Told
// to curl before the request is sent again, so that the credentials go with
// that request instead of after another challenge.
unsigned long OfferedAuth(const std::string& head, std::string_view name) {
  unsigned long mask = 0;
  std::string_view rest = head;
  while (!rest.empty()) {
    std::size_t end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    // The length test comes first, so that line[name.size()] exists; asking for the ':' there
    // keeps longer header names from matching.
    if (line.size() <= name.size() || line[name.size()] != ':' ||
        strncasecmp(line.data(), name.data(), name.size()) != 0)
      continue;
    std::string_view v = line.substr(name.size() + 1);
    while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
    auto is = [&](std::string_view scheme) {
      return v.size() >= scheme.size() && strncasecmp(v.data(), scheme.data(), scheme.size()) == 0;
    };
    // Each line adds the scheme it starts with: one line for Basic and one for NTLM set both bits,
    // and curl chooses between them.
    if (is("Basic")) mask |= CURLAUTH_BASIC;
    if (is("Digest")) mask |= CURLAUTH_DIGEST;
    if (is("NTLM")) mask |= CURLAUTH_NTLM;
    if (is("Negotiate")) mask |= CURLAUTH_NEGOTIATE;
  }
  return mask ? mask : CURLAUTH_ANY;
}

// A URL as the log may show it: without the user name and password that
// its authority may carry.
std::string WithoutUserInfo(std::string_view url) {
  std::size_t scheme = url.find("://");
  std::size_t start = scheme == std::string_view::npos ? 0 : scheme + 3;
  // The authority ends at the first '/', '?' or '#', and the last '@' before that ends the user
  // info. For u:p@host/a@b the '@' at index 3 is cut, giving host/a@b; the later one belongs to
  // the path.
  std::size_t end = url.find_first_of("/?#", start);
  std::size_t at = url.substr(0, end).rfind('@');
  if (at == std::string_view::npos || at < start) return std::string(url);
  return std::string(url.substr(0, start)) + std::string(url.substr(at + 1));
}

void LogInetError(int code) {
  if (code >= 12001 && code <= 12159) XLogPrint(2, "Error de internet. Codigo: %d.\r\n", code);
}

}  // namespace

void SetHttpTestOptions(const HttpTestOptions& options) {
  std::lock_guard<std::mutex> hold(g_options_lock);
  g_options = options;
}

int CurlToWinInet(CURLcode code, long verifyResult) {
  switch (code) {
    case CURLE_OK:
      return 0;
    case CURLE_OPERATION_TIMEDOUT:
      return 12002;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return 12007;
    case CURLE_COULDNT_CONNECT:
      return 12029;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
      return 12030;
    case CURLE_SEND_ERROR:
      return 12031;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_UNSUPPORTED_PROTOCOL:  // an answer without a status line (HTTP/0.9)
      return 12152;
    case CURLE_SSL_CONNECT_ERROR:
      return 12157;
    // verifyResult tells the cases apart: expired gives 12037, and a chain in order (X509_V_OK)
    // leaves the name as the cause, 12038. All other verification failures give 12045.
    case CURLE_PEER_FAILED_VERIFICATION:
      if (verifyResult == X509_V_ERR_CERT_HAS_EXPIRED) return 12037;
      if (verifyResult == X509_V_OK || verifyResult == X509_V_ERR_HOSTNAME_MISMATCH) return 12038;
      return 12045;
    case CURLE_ABORTED_BY_CALLBACK:
      return kCodeCancelled;
    default:
      return 12004;
  }
}

HttpClient::~HttpClient() { Term(); }

int HttpClient::Init(XUpdaterState* state) {
  s_ = state;
  XLogPrint(3, "Inicializando subsistema de internet.\r\n");
  // A static local, so curl's global setup runs once per process however many clients there are.
  // If it fails, its result stays and each later Init returns kCodeNoMemory.
  static const CURLcode global = curl_global_init(CURL_GLOBAL_DEFAULT);
  easy_ = global == CURLE_OK ? curl_easy_init() : nullptr;
  multi_ = easy_ ? curl_multi_init() : nullptr;
  int code = multi_ ? 0 : kCodeNoMemory;
  XLogPrint(3, "Subsistema de internet inicializado. Codigo: %d.\r\n", code);
  if (code != 0) return code;
  XLogPrint(3, "Iniciando conexion.\r\n");
  bool https = s_->Has(XUPD_HTTPS);
  std::string host = s_->hostName;
  // A host containing ':' is an IPv6 literal and needs brackets to be told from the port: ::1
  // becomes [::1].
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  url_ = std::string(https ? "https://" : "http://") + host + ":" + std::to_string(s_->port) +
         s_->urlPath;
  HttpTestOptions opt = Options();
  // stallSeconds serves twice: here for the wait for an answer's head, and below as the time a
  // transfer may stay under 1 byte per second before curl times out.
  receiveSeconds_ = opt.stallSeconds;
  curl_easy_setopt(easy_, CURLOPT_USERAGENT, "VELORUPDATER");
  curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_);
  // Keeps curl from using signals for its time-outs, which would affect the whole process.
  curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L);
  // A run on https follows redirects to https only; one on http may move to either.
  // StoppedAtRefusedRedirect applies the same rule and must change with it.
  curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
  curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
  // Credentials go to the first host only and do not follow a redirect to another one.
  curl_easy_setopt(easy_, CURLOPT_UNRESTRICTED_AUTH, 0L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!opt.caFile.empty()) curl_easy_setopt(easy_, CURLOPT_CAINFO, opt.caFile.c_str());
  curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT, opt.connectTimeoutSeconds);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy_, CURLOPT_LOW_SPEED_TIME, opt.stallSeconds);
  curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &HttpClient::OnHeader);
  curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpClient::OnBody);
  curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &HttpClient::OnProgress);
  curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy_, CURLOPT_RESOLVER_START_FUNCTION, &HttpClient::OnResolverStart);
  curl_easy_setopt(easy_, CURLOPT_RESOLVER_START_DATA, this);
  curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &HttpClient::OnOpenSocket);
  curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
  curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &HttpClient::OnPrereq);
  curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(easy_, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
  curl_easy_setopt(easy_, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  // Without XUPD_PROXY no proxy is set here, and curl falls back on the proxy environment
  // variables.
  if (s_->Has(XUPD_PROXY)) {
    curl_easy_setopt(easy_, CURLOPT_PROXY, s_->proxy.c_str());
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
  }
  XLogPrint(3, "Conexion iniciada. Codigo: %d.\r\n", 0);
  return 0;
}

int HttpClient::OpenRequest() {
  // Ends an earlier request first, so that its header list is freed before lines_ is replaced.
  CloseRequest();
  XLogPrint(3, "Iniciando peticion.\r\n");
  if (!easy_) return static_cast<int>(winerror::kInvalidHandle);
  XLogPrint(7, "Timeout de peticion: %lu segundos.\r\n", static_cast<unsigned long>(receiveSeconds_));
  lines_ = curl_slist_append(nullptr, "Accept: */*");
  lines_ = curl_slist_append(lines_, "Pragma: no-cache");
  lines_ = curl_slist_append(lines_, "Cache-Control: no-cache");
  XLogPrint(3, "Peticion iniciada. Codigo: %d.\r\n", 0);
  return 0;
}

void HttpClient::AddHeader(const std::string& name, const std::string& value) {
  std::string line = name + ":" + value;
  // The limit of 1024 counts the name and the ':' too; a longer line is cut, not refused.
  if (line.size() > 1024) line.resize(1024);
  // curl returns null when it cannot append and leaves the old list as it was, so lines_ changes
  // on success only and the earlier headers stay owned.
  if (curl_slist* l = curl_slist_append(lines_, line.c_str()))
    lines_ = l;
  else
    XLogPrint(2, "Error insertando cabecera \"%s\". Codigo: %d.\r\n", name.c_str(), kCodeNoMemory);
}

void HttpClient::Status(int event, const std::string& text) {
  std::string t = text.substr(0, 1023);
  XLogPrint(7, "%s\r\n", t.c_str());
  // Event 0 means log only, as NoteRedirect uses it.
  if (event && s_ && s_->onEvent) s_->onEvent(s_, event, t.c_str(), 0);
}

void HttpClient::NoteRedirect() {
  long redirects = 0;
  const char* to = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &redirects);
  // Several callbacks call this for the same hop; the count remembered in redirectsSeen_ makes
  // each redirect appear in the log once. OnPrereq covers a hop that reuses a connection and so
  // neither resolves nor opens a socket.
  if (redirects <= redirectsSeen_) return;
  redirectsSeen_ = redirects;
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &to);
  Status(0, "Redirigiendo peticion: " + WithoutUserInfo(to ? to : ""));
}

int HttpClient::OnResolverStart(void*, void*, void* self) {
  auto* h = static_cast<HttpClient*>(self);
  h->NoteRedirect();
  h->Status(7, "Buscando " + h->s_->hostName + " ...");
  return 0;
}

curl_socket_t HttpClient::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* a) {
  auto* h = static_cast<HttpClient*>(self);
  h->NoteRedirect();
  char ip[INET6_ADDRSTRLEN] = "";
  if (a->family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&a->addr)->sin_addr, ip, sizeof ip);
  else if (a->family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&a->addr)->sin6_addr, ip, sizeof ip);
  h->Status(8, std::string("Servidor encontrado ") + ip);
  h->Status(6, std::string("Conectando con ") + ip + " ...");
  // The socket is created here because this callback replaces curl's own; close-on-exec keeps it
  // out of programs that this process starts.
  int fd = ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
  return fd < 0 ? CURL_SOCKET_BAD : fd;
}

int HttpClient::OnPrereq(void* self, char* primaryIp, char*, int, int) {
  auto* h = static_cast<HttpClient*>(self);
  h->NoteRedirect();
  h->Status(9, std::string("Conectado con ") + primaryIp);
  // The request goes out now: its answer's head has the receive time-out.
  h->headDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(h->receiveSeconds_);
  // The limit set above starts anew for each request of the transfer, so an answer after a
  // redirect gets its full time.
  return CURL_PREREQFUNC_OK;
}

int HttpClient::OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* h = static_cast<HttpClient*>(self);
  // Any value but 0 makes curl stop with CURLE_ABORTED_BY_CALLBACK, which CurlToWinInet turns into
  // kCodeCancelled.
  return h->cancellable_ && h->s_ && h->s_->Has(XUPD_CANCELLED) ? 1 : 0;
}

std::size_t HttpClient::OnHeader(char* data, std::size_t size, std::size_t n, void* self) {
  auto* h = static_cast<HttpClient*>(self);
  std::size_t len = size * n;
  std::string_view line(data, len);
  // A redirect or an interim answer brings a head of its own; clearing here leaves only the latest
  // in headers_, the one whose status and fields are read.
  if (line.starts_with("HTTP/")) {  // each status line starts a new head
    h->headers_.clear();
    h->headEnded_ = false;
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) h->headEnded_ = true;
  h->headers_.append(line);
  h->headers_ += "\r\n";
  return len;
}

std::size_t HttpClient::OnBody(char* data, std::size_t size, std::size_t n, void* self) {
  auto* h = static_cast<HttpClient*>(self);
  h->sawBody_ = true;
  // Pausing refuses this piece, and curl delivers the same bytes again once resumed, so nothing is
  // lost. In head mode this leaves the body with curl until NextPiece asks for it.
  if (h->headMode_ || h->pending_.size() - h->pendingAt_ >= kMaxPending) {
    h->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // What was read goes first, so that the buffer holds at most kMaxPending
  // and one piece of curl's, whatever the size of the body.
  if (h->pendingAt_ > 0) {
    h->pending_.erase(0, h->pendingAt_);
    h->pendingAt_ = 0;
  }
  h->pending_.append(data, size * n);
  return size * n;
}

// Moves the transfer on by one round and returns false once it is over, with the outcome in
// doneCode_.
bool HttpClient::Step() {
  if (done_) return false;
  if (paused_) {
    // Cleared before the call, because curl may run OnBody inside curl_easy_pause and that may set
    // paused_ again; clearing it afterwards would lose the new pause.
    paused_ = false;
    curl_easy_pause(easy_, CURLPAUSE_CONT);
  }
  int running = 0;
  curl_multi_perform(multi_, &running);
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
    if (m->msg == CURLMSG_DONE && m->easy_handle == easy_) {
      done_ = true;
      doneCode_ = m->data.result;
    }
  }
  if (done_) return false;
  // Waits for at most 100 ms, so the callers' loops soon get to test cancellation and the head's
  // deadline. A paused transfer is not waited for: it needs the next Step to resume it.
  if (!paused_) curl_multi_poll(multi_, nullptr, 0, 100, nullptr);
  return true;
}

bool HttpClient::StoppedAtRefusedRedirect() const {
  long redirects = 0;
  const char* at = nullptr;
  curl_easy_getinfo(easy_, CURLINFO_REDIRECT_COUNT, &redirects);
  curl_easy_getinfo(easy_, CURLINFO_EFFECTIVE_URL, &at);
  // Without a redirect the same curl code means an answer that is not HTTP, and Finished maps it
  // to 12152 instead of 12040.
  if (redirects == 0 || !at) return false;
  bool https = strncasecmp(at, "https://", 8) == 0;
  bool http = strncasecmp(at, "http://", 7) == 0;
  return !(https || (http && !s_->Has(XUPD_HTTPS)));
}

int HttpClient::Finished() const {
  long verify = 0;
  curl_easy_getinfo(easy_, CURLINFO_SSL_VERIFYRESULT, &verify);
  // curl tells a name that does not match the certificate only in its text.
  if (doneCode_ == CURLE_PEER_FAILED_VERIFICATION &&
      (std::strstr(error_, "subject name") || std::strstr(error_, "host name")))
    return 12038;
  // curl gives one number to an answer that is no HTTP and to a redirect it
  // refuses: the URL it stopped at, a redirect's target that the run does
  // not follow, tells the redirect.
  if (doneCode_ == CURLE_UNSUPPORTED_PROTOCOL && StoppedAtRefusedRedirect()) return 12040;
  return CurlToWinInet(doneCode_, verify);
}

int HttpClient::Perform() {
  // When Send tries again the handle is still attached. curl refuses to add it twice, and removing
  // it also drops the unread body of the answer just refused.
  if (attached_) {
    curl_multi_remove_handle(multi_, easy_);
    attached_ = false;
  }
  headers_.clear();
  pending_.clear();
  pendingAt_ = 0;
  headMode_ = true;
  sawBody_ = paused_ = done_ = headEnded_ = false;
  redirectsSeen_ = 0;
  // No limit on the head until OnPrereq sets one, so name lookup and connecting do not use up its
  // time.
  headDeadline_ = std::chrono::steady_clock::time_point::max();
  doneCode_ = CURLE_OK;
  error_[0] = '\0';
  curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, lines_);
  if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) return 12004;
  attached_ = true;
  // Up to the end of the head: the first body bytes pause the transfer. A
  // head that keeps coming slowly ends at the receive time-out all the same.
  while (!paused_ && Step()) {
    if (!headEnded_ && std::chrono::steady_clock::now() >= headDeadline_) {
      curl_multi_remove_handle(multi_, easy_);
      attached_ = false;
      done_ = true;
      doneCode_ = CURLE_OPERATION_TIMEDOUT;
      // The handle is already detached and the outcome recorded, so a later Step returns at once.
      return 12002;
    }
  }
  if (done_ && doneCode_ != CURLE_OK) return Finished();
  // The connection closed inside the head: cut short, not an answer.
  if (done_ && !headEnded_) return 12030;
  return 0;
}

// Returns 0 for status 200 only. Other outcomes are a WinINet or system number, kCodeCancelled or
// the HTTP status itself.
int HttpClient::Send() {
  XLogPrint(3, "Preparando envio de peticion.\r\n");
  s_->httpStatus = 0;
  int attempts = 0;
  int result = 0;
  for (;;) {
    int code = Perform();
    if (code != 0) {
      LogInetError(code);
      XLogPrint(2, "Error enviando peticion. Codigo: %d.\r\n", code);
      if ((code == 12037 || code == 12038 || code == 12045) && s_->Has(XUPD_UI) && s_->ui) {
        // Accepting the prompt only sends the request again; the verification options stay as Init
        // set them, so a certificate that still fails asks again.
        if (s_->ui->CertificatePrompt(s_, static_cast<std::uint32_t>(code))) continue;
        s_->Set(XUPD_CANCELLED);
        code = kCodeCancelled;
      }
      result = code;
      break;
    }
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    XLogPrint(6, "Codigo de estado de peticion %u.\r\n", static_cast<unsigned>(status));
    if (status == 200) {
      result = 0;
      break;
    }
    const char* env = std::getenv("VELOR_PROXY_AUTH");
    // The environment's credentials are tried once, before any prompt. They count as an attempt,
    // so one prompt is left after them; without them the user gets two.
    if (status == 407 && attempts == 0 && env) {
      std::string value = env;
      // Split at the first ':', so the password may contain more of them: "u:a:b" gives user "u"
      // and password "a:b". Only the user name is logged.
      std::size_t colon = value.find(':');
      std::string user = value.substr(0, colon).substr(0, 1023);
      std::string password = colon == std::string::npos ? "" : value.substr(colon + 1).substr(0, 1023);
      XLogPrint(7, "Usando autenticacion de proxy [%s:%s]\r\n", "VELOR_PROXY_AUTH", user.c_str());
      curl_easy_setopt(easy_, CURLOPT_PROXYAUTH, OfferedAuth(headers_, "Proxy-Authenticate"));
      curl_easy_setopt(easy_, CURLOPT_PROXYUSERNAME, user.c_str());
      curl_easy_setopt(easy_, CURLOPT_PROXYPASSWORD, password.c_str());
      attempts = 1;
      continue;
    }
    if (status == 401 || status == 407) {
      std::string user, password;
      // attempts goes 0, 1, 2 with each prompt; a third refusal finds 2 and ends in kAccessDenied,
      // as does a first one without a user interface.
      if (s_->Has(XUPD_UI) && s_->ui && attempts <= 1) {
        if (!s_->ui->PasswordPrompt(s_, status == 407, &user, &password)) {
          s_->Set(XUPD_CANCELLED);
          result = kCodeCancelled;
          break;
        }
        ++attempts;
        // A 407 comes from the proxy and a 401 from the server; each has its own header and its
        // own curl options. The head must be read before Perform clears it.
        if (status == 407)
          curl_easy_setopt(easy_, CURLOPT_PROXYAUTH, OfferedAuth(headers_, "Proxy-Authenticate"));
        else
          curl_easy_setopt(easy_, CURLOPT_HTTPAUTH, OfferedAuth(headers_, "WWW-Authenticate"));
        curl_easy_setopt(easy_, status == 407 ? CURLOPT_PROXYUSERNAME : CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(easy_, status == 407 ? CURLOPT_PROXYPASSWORD : CURLOPT_PASSWORD,
                         password.c_str());
        continue;
      }
      result = static_cast<int>(winerror::kAccessDenied);
      break;
    }
    XLogPrint(4, "Codigo de estado de respuesta no esperado. Estado: %u.\r\n",
              static_cast<unsigned>(status));
    s_->httpStatus = static_cast<std::uint32_t>(status);
    result = static_cast<int>(status);
    break;
  }
  XLogPrint(3, "Peticion enviada. Codigo: %d.\r\n", result);
  return result;
}

// Hands out up to count bytes without copying. *data points into pending_ and holds only until the
// next Step, because OnBody erases and appends there.
int HttpClient::NextPiece(std::size_t count, const char** data, std::size_t* got) {
  *got = 0;
  // From here on OnBody accepts data; the next Step resumes the transfer that Perform left paused.
  headMode_ = false;
  while (pending_.size() - pendingAt_ < count && Step()) {
    if (s_->Has(XUPD_CANCELLED)) break;
  }
  std::size_t have = pending_.size() - pendingAt_;
  std::size_t n = have < count ? have : count;
  *data = pending_.data() + pendingAt_;
  pendingAt_ += n;
  *got = n;
  // A failure is reported only after the bytes that arrived before it. If the connection breaks
  // after 5000 bytes, pieces of 4096 and 904 come first and then 0 bytes with the code.
  if (n == 0 && done_ && doneCode_ != CURLE_OK) return Finished();
  return 0;
}

// Copies the piece, so the caller's data outlives later steps.
int HttpClient::ReadData(void* buffer, std::size_t count, std::size_t* got) {
  const char* data = nullptr;
  int code = NextPiece(count, &data, got);
  if (*got > 0) std::memcpy(buffer, data, *got);
  return code;
}

int HttpClient::ReadResponse() {
  XLogPrint(3, "Leyendo respuesta.\r\n");
  s_->Set(XUPD_TRANSFER);
  XProgressNewStep(s_);
  s_->onEvent(s_, 9, "Descargando...", 14);
  curl_off_t length = -1;
  curl_easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // contentLength has 32 bits and 0xFFFFFFFF stands for unknown, as CloseRequest sets it, so a
  // length must be below that to be used.
  bool known = length >= 0 && length < 0xFFFFFFFFLL;
  if (known) {
    s_->Set(XUPD_LENGTH_KNOWN);
    s_->contentLength = static_cast<std::uint32_t>(length);
    XLogPrint(7, "Longitud de respuesta: %lu.\r\n", static_cast<unsigned long>(length));
  } else {
    XLogPrint(7, "Longitud de respuesta no recibida.\r\n");
  }
  int result = 0;
  bool first = true;
  while (!s_->Has(XUPD_CANCELLED)) {
    const char* piece = nullptr;
    std::size_t got = 0;
    result = NextPiece(kPiece, &piece, &got);
    if (result != 0) {
      LogInetError(result);
      break;
    }
    // No bytes and no failure is the end of the body.
    if (got == 0) break;
    s_->received += static_cast<std::uint32_t>(got);
    // The first piece goes out as event 1, which makes Body open a new file, and later ones as
    // event 2. A result other than 0, such as a failed write, ends the download.
    result = s_->onEvent(s_, first ? 1 : 2, piece, static_cast<std::uint32_t>(got));
    first = false;
    if (known && s_->received.load() == s_->contentLength.load())
      XLogPrint(7, "Respuesta recibida completa.\r\n");
    if (result != 0) break;
  }
  XLogPrint(7, "Longitud de respuesta descargada: %lu.\r\n",
            static_cast<unsigned long>(s_->received.load()));
  // Cancelling wins over any other result, also when the last piece had already arrived.
  if (s_->Has(XUPD_CANCELLED)) result = kCodeCancelled;
  // Event 3 can still fail, since Body writes its last gathered bytes there, so its result counts.
  // After a failure event 4 is sent and its result ignored, which keeps the first cause.
  if (result == 0)
    result = s_->onEvent(s_, 3, nullptr, 0);
  else
    s_->onEvent(s_, 4, nullptr, 0);
  s_->Clear(XUPD_TRANSFER);
  XLogPrint(3, "Respuesta recibida. Codigo: %d.\r\n", result);
  return result;
}

int HttpClient::DumpResponse(const std::string& name) {
  std::string path = s_->rootFolder + name;
  XLogPrint(7, "Creando archivo de error en \"%s\"\r\n", path.c_str());
  int fd = sys::Open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    int code = static_cast<int>(winerror::FromErrno(errno));
    XLogPrint(7, "Error creando archivo de error. Codigo: %d.\r\n", code);
    return code;
  }
  XLogPrint(7, "Volcando informacion.\r\n");
  char buf[1024];
  std::size_t kept = 0;
  int code = 0;
  for (;;) {
    std::size_t got = 0;
    code = ReadData(buf, sizeof buf, &got);
    if (code != 0 || got == 0) break;
    // Keeps at most kMaxErrorFile bytes, 1048576: with 1048000 kept and 1024 read, 576 are still
    // written and the loop ends.
    std::size_t keep = kept + got > kMaxErrorFile ? kMaxErrorFile - kept : got;
    if (keep > 0 && sys::Write(fd, buf, keep) != static_cast<ssize_t>(keep)) {
      code = static_cast<int>(winerror::FromErrno(errno, winerror::Op::Write));
      break;
    }
    kept += keep;
    if (kept >= kMaxErrorFile) break;
  }
  sys::Close(fd);
  XLogPrint(7, "Volcado terminado. Codigo: %d\r\n", code);
  return code;
}

void HttpClient::CloseRequest() {
  if (attached_) {
    // Detached before the list is freed, because curl uses the header lines for as long as the
    // transfer is attached.
    curl_multi_remove_handle(multi_, easy_);
    attached_ = false;
  }
  if (lines_) {
    curl_slist_free_all(lines_);
    lines_ = nullptr;
  }
  pending_.clear();
  pendingAt_ = 0;
  // s_ is null until Init. headers_ is not cleared here; the next Perform does that.
  if (s_) {
    s_->Clear(XUPD_LENGTH_KNOWN | XUPD_TRANSFER);
    s_->contentLength = 0xFFFFFFFFu;
    s_->received = 0;
  }
}

void HttpClient::Term() {
  // Lets Release and then the destructor both call this: the second call finds no handles. If the
  // destructor is the first, CloseRequest still writes to the state, which must then be alive.
  if (!easy_ && !multi_) return;
  XLogPrint(3, "Finalizando subsistema de internet.\r\n");
  // Takes the easy handle out of the multi handle before either is cleaned up, as curl requires.
  CloseRequest();
  if (multi_) curl_multi_cleanup(multi_);
  if (easy_) curl_easy_cleanup(easy_);
  multi_ = nullptr;
  easy_ = nullptr;
  XLogPrint(3, "Subsistema de internet finalizado. Codigo: %d.\r\n", 0);
}

}  // namespace velor::updater
