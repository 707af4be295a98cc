// The Transfer record written by hand: its fields by position, a record
// joined from the values the layout gives each field, and the fields two
// records differ in, named.
#pragma once

#include <sstream>
#include <string>

#include "codepage/codepage.h"

namespace velor::tariff::test {

struct Field {
  int pos;  // from 1
  int len;
  const char* name;
};

constexpr Field kFields[] = {
    {1, 10, "code"},          {11, 2, "blanks"},        {13, 3, "country"},
    {16, 3, "key"},           {19, 6, "order"},         {25, 1, "levy"},
    {26, 1, "anti-dumping"},  {27, 1, "duty notes"},    {28, 5, "trade regime"},
    {33, 29, "main"},         {62, 29, "minimum"},      {91, 29, "maximum"},
    {120, 29, "main 2"},      {149, 29, "minimum 2"},   {178, 29, "maximum 2"},
    {207, 128, "heading"},    {335, 224, "description"}, {559, 1, "VAT notes"},
    {560, 4, "VAT"},          {564, 2, "unit"},         {566, 7, "symbols"},
    {573, 4, "TEXT number"},  {577, 171, "excise"},     {748, 1, "Canary blank"},
    {749, 4, "Canary zeros"}, {753, 31, "AIEM"},
};

// The fields that differ, with both values.
inline std::string Differences(const std::string& want, const std::string& got) {
  std::ostringstream out;
  if (want.size() != got.size()) out << "length " << want.size() << " != " << got.size() << "\n";
  for (const Field& f : kFields) {
    const std::size_t at = static_cast<std::size_t>(f.pos - 1);
    if (at >= want.size() && at >= got.size()) break;
    const std::string a = at < want.size() ? want.substr(at, f.len) : "";
    const std::string b = at < got.size() ? got.substr(at, f.len) : "";
    if (a != b) out << f.name << ": want [" << a << "] got [" << b << "]\n";
  }
  return out.str();
}

// A record written by hand: every field as the layout gives it; texts are
// UTF-8 here, padded to their widths and stored in code page 850.
struct Hand {
  std::string code, country, key, order, flags, regime;
  std::string blocks;  // the six component blocks
  std::string heading, description;
  std::string vat_flag, vat, unit, symbols, text_number, excise;
  std::string canary;  // "" or blank, "0000" and the AIEM block
};

// `utf8` in code page `page`, padded to `width`.
inline std::string Padded(const std::string& utf8, std::size_t width,
                          codepage::Page page = codepage::Page::Cp850) {
  std::string s = codepage::FromUtf8(page, utf8);
  s.resize(width, ' ');
  return s;
}

// The record of `h`, its texts in `page` (Windows-1252 for TransferANSI).
inline std::string Join(const Hand& h, codepage::Page page = codepage::Page::Cp850) {
  return h.code + "  " + h.country + h.key + h.order + h.flags + h.regime + h.blocks +
         Padded(h.heading, 128, page) + Padded(h.description, 224, page) + h.vat_flag + h.vat +
         h.unit + h.symbols + h.text_number + h.excise + h.canary;
}

inline const std::string kEmpty = "00000" "000000000" "   " "000000000" "   ";
inline const std::string kNoExcise(171, ' ');

inline std::string Blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace velor::tariff::test
