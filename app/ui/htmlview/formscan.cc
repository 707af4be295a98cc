/*
 * Swaps a page's visible form controls for numbered images and reads those numbers back. ScanForms
 * loads the model from the original page, then copies that page in pieces, using the positions the
 * model recorded. DecodeEntities and PlaceholderNumber are independent helpers that keep no state.
 */
#include "ui/htmlview/formscan.h"

#include <optional>

namespace velor::navi {
namespace {

// The Spanish letters' named entities.
unsigned LatinEntity(std::string_view e) {
  static const struct {
    const char* name;
    unsigned code;
  } kNames[] = {{"Aacute", 0xC1}, {"Eacute", 0xC9}, {"Iacute", 0xCD}, {"Oacute", 0xD3},
                {"Uacute", 0xDA}, {"Ntilde", 0xD1}, {"Uuml", 0xDC},   {"aacute", 0xE1},
                {"eacute", 0xE9}, {"iacute", 0xED}, {"oacute", 0xF3}, {"uacute", 0xFA},
                {"ntilde", 0xF1}, {"uuml", 0xFC},   {"ordf", 0xAA},   {"ordm", 0xBA},
                {"iexcl", 0xA1},  {"iquest", 0xBF}};
  for (const auto& n : kNames)
    if (e == n.name) return n.code;
  return 0;
}

}  // namespace

std::string DecodeEntities(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    std::size_t semi = s.find(';', i);
    // At most seven characters may stand between "&" and ";". A longer or unknown entity yields a
    // plain "&", and its remaining characters are then copied as ordinary text.
    if (semi == std::string_view::npos || semi - i > 8) {
      out += '&';
      continue;
    }
    std::string_view e = s.substr(i + 1, semi - i - 1);
    std::optional<unsigned> code;
    if (e == "amp") code = '&';
    else if (e == "lt") code = '<';
    else if (e == "gt") code = '>';
    else if (e == "quot") code = '"';
    else if (e == "nbsp") code = 0xA0;
    else if (unsigned latin = LatinEntity(e)) code = latin;
    else if (e.size() > 1 && e[0] == '#') {
      unsigned v = 0;
      bool ok = true;
      // The length limit above leaves at most six digits, so the sum cannot overflow. "&#233;"
      // becomes the byte 0xE9, while "&#300;" stays as written.
      for (char c : e.substr(1)) {
        if (c < '0' || c > '9') ok = false;
        else v = v * 10 + static_cast<unsigned>(c - '0');
      }
      if (ok && v > 0 && v < 256) code = v;
    }
    if (!code) {
      out += '&';
      continue;
    }
    out += static_cast<char>(*code);
    // Decoded output is not scanned again, so "&amp;lt;" gives "&lt;" and not "<".
    i = semi;
  }
  return out;
}

int PlaceholderNumber(std::string_view name) {
  if (name.substr(0, kControlScheme.size()) != kControlScheme) return -1;
  name.remove_prefix(kControlScheme.size());
  // Six digits at most keep the number within an int.
  if (name.empty() || name.size() > 6) return -1;
  int n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

FormScan ScanForms(std::string_view html) {
  FormScan scan;
  scan.model.Load(html);
  std::size_t copied = 0;
  const auto& forms = scan.model.Forms();
  for (std::size_t f = 0; f < forms.size(); ++f) {
    for (std::size_t k = 0; k < forms[f].Controls.size(); ++k) {
      const HtmlControl& c = forms[f].Controls[k];
      if (c.kind != HtmlControl::kText && c.kind != HtmlControl::kSelect &&
          c.kind != HtmlControl::kSubmit)
        continue;
      // Everything before `copied` is already written or replaced. A control that begins earlier
      // lies inside a replaced select, and copying from there would repeat page text.
      if (c.Begin < copied || c.End < c.Begin || c.End > html.size()) continue;
      scan.html.append(html.substr(copied, c.Begin - copied));
      // The number is the index the next entry gets, so the image must be written before that
      // entry is added.
      scan.html += "<img src=\"" + std::string(kControlScheme) +
                   std::to_string(scan.placeholders.size()) + "\">";
      scan.placeholders.push_back({f, k});
      copied = c.End;
    }
  }
  scan.html.append(html.substr(copied));
  return scan;
}

}  // namespace velor::navi
