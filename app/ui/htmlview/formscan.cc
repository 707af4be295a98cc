#include "ui/htmlview/formscan.h"

#include <cstdlib>
#include <optional>

namespace velor::navi {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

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

// The few entities form texts use, and numeric ones within one byte.
std::string DecodeEntities(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    std::size_t semi = s.find(';', i);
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
    i = semi;
  }
  return out;
}

struct Tag {
  std::string name;  // lower case, "/" first for an end tag
  std::vector<std::pair<std::string, std::string>> attributes;  // names lower case
  std::size_t end = 0;  // just past ">"
  std::string Attribute(std::string_view n) const {
    for (const auto& [k, v] : attributes)
      if (k == n) return v;
    return "";
  }
  bool Has(std::string_view n) const {
    for (const auto& a : attributes)
      if (a.first == n) return true;
    return false;
  }
};

// Reads the tag at `at` (a "<"); nullopt when none starts there.
std::optional<Tag> ReadTag(std::string_view s, std::size_t at) {
  std::size_t i = at + 1;
  Tag tag;
  if (i < s.size() && s[i] == '/') {
    tag.name = "/";
    ++i;
  }
  std::size_t start = i;
  while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || (s[i] >= 'A' && s[i] <= 'Z') ||
                          (i > start && s[i] >= '0' && s[i] <= '9')))
    tag.name += Lower(s[i++]);
  if (i == start) return std::nullopt;
  while (i < s.size() && s[i] != '>') {
    if (IsBlank(s[i]) || s[i] == '/') {
      ++i;
      continue;
    }
    std::string key;
    while (i < s.size() && !IsBlank(s[i]) && s[i] != '=' && s[i] != '>') key += Lower(s[i++]);
    while (i < s.size() && IsBlank(s[i])) ++i;
    std::string value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && IsBlank(s[i])) ++i;
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        char q = s[i++];
        std::size_t close = s.find(q, i);
        if (close == std::string_view::npos) close = s.size();
        value = DecodeEntities(s.substr(i, close - i));
        i = close < s.size() ? close + 1 : close;
      } else {
        std::size_t v0 = i;
        while (i < s.size() && !IsBlank(s[i]) && s[i] != '>') ++i;
        value = DecodeEntities(s.substr(v0, i - v0));
      }
    }
    if (!key.empty()) tag.attributes.emplace_back(std::move(key), std::move(value));
  }
  tag.end = i < s.size() ? i + 1 : s.size();
  return tag;
}

std::string Trimmed(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (IsBlank(s[b]) || static_cast<unsigned char>(s[b]) == 0xA0)) ++b;
  while (e > b && (IsBlank(s[e - 1]) || static_cast<unsigned char>(s[e - 1]) == 0xA0)) --e;
  return std::string(s.substr(b, e - b));
}

int ToInt(const std::string& s) {
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') break;
    if (v < 100000) v = v * 10 + (c - '0');
  }
  return v;
}

std::string Placeholder(int n) {
  return "<img src=\"" + std::string(kControlScheme) + std::to_string(n) + "\">";
}

}  // namespace

FormScan ScanForms(std::string_view s) {
  FormScan scan;
  int form = -1;
  int placeholders = 0;
  std::size_t copied = 0;
  std::size_t i = 0;
  auto replace = [&](std::size_t from, std::size_t to, const std::string& with) {
    scan.html.append(s.substr(copied, from - copied));
    scan.html += with;
    copied = to;
  };
  while ((i = s.find('<', i)) != std::string_view::npos) {
    if (s.compare(i, 4, "<!--") == 0) {
      std::size_t close = s.find("-->", i + 4);
      i = close == std::string_view::npos ? s.size() : close + 3;
      continue;
    }
    std::optional<Tag> tag = ReadTag(s, i);
    if (!tag) {
      ++i;
      continue;
    }
    if (tag->name == "form") {
      scan.forms.push_back({tag->Attribute("method"), tag->Attribute("action")});
      form = static_cast<int>(scan.forms.size()) - 1;
    } else if (tag->name == "/form") {
      form = -1;
    } else if (tag->name == "input") {
      std::string type = tag->Attribute("type");
      FormControl c;
      c.form = form;
      c.name = tag->Attribute("name");
      c.value = tag->Attribute("value");
      if (type.empty() || EqualsIgnoringCase(type, "text") || EqualsIgnoringCase(type, "password")) {
        c.kind = FormControl::Kind::Text;
        c.max_length = ToInt(tag->Attribute("maxlength"));
        c.size = ToInt(tag->Attribute("size"));
        if (c.max_length > 0 && c.value.size() > static_cast<std::size_t>(c.max_length))
          c.value.resize(c.max_length);
      } else if (EqualsIgnoringCase(type, "hidden")) {
        c.kind = FormControl::Kind::Hidden;
      } else if (EqualsIgnoringCase(type, "submit")) {
        c.kind = FormControl::Kind::Submit;
        if (!tag->Has("value")) c.value = "Submit";
      } else {
        // Kinds no page of the program builds: left out of the page.
        replace(i, tag->end, "");
        i = tag->end;
        continue;
      }
      if (c.kind != FormControl::Kind::Hidden) c.placeholder = placeholders++;
      replace(i, tag->end, c.placeholder >= 0 ? Placeholder(c.placeholder) : "");
      scan.controls.push_back(std::move(c));
    } else if (tag->name == "select") {
      FormControl c;
      c.kind = FormControl::Kind::Select;
      c.form = form;
      c.name = tag->Attribute("name");
      c.placeholder = placeholders++;
      // The options run to "</select>", or to the end of the text.
      std::size_t j = tag->end;
      std::size_t end = s.size();
      FormControl::Option* open = nullptr;
      std::string text;
      bool has_value = false;
      auto close_option = [&] {
        if (!open) return;
        open->text = Trimmed(DecodeEntities(text));
        if (!has_value) open->value = open->text;
        open = nullptr;
      };
      while (j < s.size()) {
        std::size_t lt = s.find('<', j);
        if (lt == std::string_view::npos) {
          text.append(s.substr(j));
          j = s.size();
          break;
        }
        text.append(s.substr(j, lt - j));
        std::optional<Tag> inner = ReadTag(s, lt);
        if (!inner) {
          text += '<';
          j = lt + 1;
          continue;
        }
        j = inner->end;
        if (inner->name == "/select") {
          end = inner->end;
          break;
        }
        if (inner->name == "option") {
          close_option();
          c.options.push_back({inner->Attribute("value"), ""});
          open = &c.options.back();
          has_value = inner->Has("value");
          if (inner->Has("selected")) c.selected = static_cast<int>(c.options.size()) - 1;
          text.clear();
        } else if (inner->name == "/option") {
          close_option();
        }
      }
      close_option();
      replace(i, end, Placeholder(c.placeholder));
      scan.controls.push_back(std::move(c));
      i = end;
      continue;
    }
    i = tag->end;
  }
  scan.html.append(s.substr(copied));
  return scan;
}

std::vector<std::string> InitialValues(const FormScan& scan) {
  std::vector<std::string> values;
  for (const FormControl& c : scan.controls) {
    if (c.kind == FormControl::Kind::Select) {
      values.push_back(c.options.empty() ? "" : c.options[c.selected].value);
    } else {
      values.push_back(c.value);
    }
  }
  return values;
}

std::vector<std::string> FormFields(const FormScan& scan, int form,
                                    const std::vector<std::string>& values, int submit) {
  std::vector<std::string> fields;
  if (form < 0) return fields;
  for (std::size_t k = 0; k < scan.controls.size(); ++k) {
    const FormControl& c = scan.controls[k];
    if (c.form != form || c.name.empty()) continue;
    if (c.kind == FormControl::Kind::Submit && static_cast<int>(k) != submit) continue;
    fields.push_back(c.name + "=" + (k < values.size() ? values[k] : c.value));
  }
  return fields;
}

}  // namespace velor::navi
