// Any bytes through the texts that reach page scripts and the host: the JSON
// string encoder must give a literal that a JSON decoder reads back as the
// input (invalid UTF-8 mended to U+FFFD) and that holds no raw line or
// paragraph separator; the navigation message takes any URL and fields.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json_text.h"
#include "messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  std::string literal = webpane::JsonStringLiteral(input);
  auto decoded = nlohmann::json::parse(literal, nullptr, false);
  if (!decoded.is_string() || decoded.get<std::string>() != webpane::ValidUtf8(input)) std::abort();
  if (literal.find("\xE2\x80\xA8") != std::string::npos ||
      literal.find("\xE2\x80\xA9") != std::string::npos || literal.find("</") != std::string::npos)
    std::abort();
  for (char c : literal)
    if (static_cast<unsigned char>(c) < 0x20) std::abort();

  // The first byte splits the rest into a URL and post data (odd: none).
  if (size == 0) return 0;
  size_t cut = data[0] % size;
  std::string_view rest = input.substr(1);
  std::string_view url = rest.substr(0, std::min(cut, rest.size()));
  std::optional<std::string_view> post;
  if (data[0] & 1) post = rest.substr(url.size());
  std::string message = webpane::NavigateMessage(url, post);
  if (message.compare(0, 2 + url.size(), "N:" + std::string(url)) != 0) std::abort();
  if (post) {
    std::string_view fields = post->substr(0, post->find('\0'));
    char separator = url.find('?') != std::string_view::npos ? '&' : '?';
    if (message.size() != 3 + url.size() + fields.size() || message[2 + url.size()] != separator)
      std::abort();
  } else if (message.size() != 2 + url.size()) {
    std::abort();
  }
  webpane::BlankAnchor(input);
  return 0;
}
