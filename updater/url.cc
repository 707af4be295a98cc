/*
 * Splits a URL with libcurl's parser into the host, path, port and HTTPS flag of the updater's
 * state. The state is written only after all parts have passed the checks, so a failed call leaves
 * its earlier values in place.
 */
#include <curl/curl.h>

#include <cctype>
#include <cstdlib>

#include "init.h"

namespace velor::updater {
namespace {

// One part of a parsed URL; empty when it has none.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  // A missing part, such as no query, is reported by libcurl as an error and ends up as an empty
  // string here.
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || !value) return {};
  std::string out = value;
  curl_free(value);
  return out;
}

}  // namespace

int SplitUrl(XUpdaterState* state, const std::string& url) {
  CURLU* parsed = curl_url();
  if (!parsed) return kCodeNoMemory;
  // Any scheme is parsed, so that an unknown one is told from a malformed URL.
  CURLUcode rc = curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME);
  int result = 0;
  if (rc != CURLUE_OK) {
    result = (rc == CURLUE_BAD_SCHEME || rc == CURLUE_UNSUPPORTED_SCHEME) ? kCodeUnknownScheme
                                                                          : kCodeBadUrl;
  } else {
    std::string scheme = Part(parsed, CURLUPART_SCHEME);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string host = Part(parsed, CURLUPART_HOST);
    std::string path = Part(parsed, CURLUPART_PATH);
    std::string query = Part(parsed, CURLUPART_QUERY);
    std::string port = Part(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (scheme != "http" && scheme != "https") {
      result = kCodeUnknownScheme;
    } else {
      if (path.empty()) path.assign(1, '/');  // assign: GCC 12 warns on = "/"
      if (!query.empty()) path += "?" + query;
      if (host.empty() || host.size() > kMaxHost || path.size() > kMaxUrlPath || port.empty()) {
        result = kCodeBadUrl;
      } else {
        state->hostName = host;
        state->urlPath = path;
        state->port = std::atoi(port.c_str());
        if (scheme == "https")
          state->Set(XUPD_HTTPS);
        else
          state->Clear(XUPD_HTTPS);
      }
    }
  }
  curl_url_cleanup(parsed);
  return result;
}

}  // namespace velor::updater
