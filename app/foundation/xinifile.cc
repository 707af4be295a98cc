/*
 * Keeps INI settings in memory and builds the user list and window places on top of them. A
 * TXIniFile loads in its constructor, where Parse turns the bytes into sections of items; lookups
 * go through FindSection and IndexOfKey, and a change sets modified_, which makes the destructor
 * write Image() back. The user and placement functions open a short-lived TXIniFile per call, so
 * what one of them changes reaches the disk only when its object is destroyed. The INI path and
 * the current user live in State().
 */
#include "foundation/xinifile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "codepage/codepage.h"
#include "foundation/safewrite.h"
#include "foundation/smallfile.h"
#include "path/path.h"

namespace velor::foundation {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Trimming comes last, so blanks made from line ends at either end go too: "a\nb\r\n" becomes "a
// b". Cleaning a clean value changes nothing, which lets WriteString clean once to compare and
// SetValue clean again.
std::string CleanValue(std::string_view value) {
  std::string v(value.substr(0, value.find('\0')));
  std::replace(v.begin(), v.end(), '\r', ' ');
  std::replace(v.begin(), v.end(), '\n', ' ');
  return std::string(Trim(v));
}

// The one ordering behind the sorts and the binary searches. They must agree: a search with
// another comparison than the sort's would miss entries.
bool Less(std::string_view a, std::string_view b) {
  return IniCompare(a, b) < 0;
}

// The one line a save that did not happen leaves on stderr.
void ReportNotSaved(const std::string& path, int error, const char* stage) {
  std::fprintf(stderr, "%s: %s (%s)\n", path.c_str(), std::strerror(error), stage);
}

struct Module {
  std::string ini_path;
  std::string user;
};

// Built on first call, so it can be used before main as well.
Module& State() {
  static Module m;
  return m;
}

constexpr std::string_view kUsersSection = "Users";

}  // namespace

// A leading ";" would turn the written line into a skipped one. A leading "[" is refused because
// of the value: key "[a" with value "b]" would be written as "[a=b]" and read back as a section
// named "a=b".
bool ValidIniKeyName(std::string_view key) {
  if (key.empty() || key.front() == ';' || key.front() == '[') return false;
  if (IsBlank(key.front()) || IsBlank(key.back())) return false;
  // The explicit length 4 keeps the NUL in the set; built from the bare literal, the view would
  // stop before it.
  return key.find_first_of(std::string_view("=\r\n\0", 4)) == std::string_view::npos;
}

bool ValidIniSectionName(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.back() == ' ') return false;
  return name.find_first_of(std::string_view("]\r\n\0", 4)) == std::string_view::npos;
}

unsigned char IniFold(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // Latin-1 small letters lie 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the division
  // sign, not a letter, and 0xFF is left out because its capital is not in Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  return c;
}

int IniCompare(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int d =
        IniFold(static_cast<unsigned char>(a[i])) - IniFold(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  // Reached when the shorter name is a prefix of the other under the fold; the shorter sorts
  // first, so "ab" against "ABC" gives -1.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

TIniItem::TIniItem(std::string_view key, std::string_view value)
    : key_(Trim(key)), value_(CleanValue(value)) {}

void TIniItem::SetValue(std::string_view value) {
  value_ = CleanValue(value);
}

// The sort is put off until a key is looked up, so parsing only appends. It reorders items_, and
// ReadSection's order with it, but pointers to items stay good because the vector holds
// unique_ptrs.
int TIniSection::IndexOfKey(std::string_view key) {
  if (!sorted_) {
    // Must be stable: with a repeated key, the one that came first stays first, and lower_bound
    // below finds that one.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const auto& a, const auto& b) { return Less(a->Key(), b->Key()); });
    sorted_ = true;
  }
  const std::string_view k = Trim(key);
  auto it =
      std::lower_bound(items_.begin(), items_.end(), k,
                       [](const auto& item, std::string_view x) { return Less(item->Key(), x); });
  // lower_bound gives the first key not less than k, which may be a different, larger key, so
  // equality is tested separately.
  if (it == items_.end() || IniCompare((*it)->Key(), k) != 0) return -1;
  return static_cast<int>(it - items_.begin());
}

TIniItem& TIniSection::AddItem(std::string_view key, std::string_view value) {
  auto item = std::make_unique<TIniItem>(key, value);
  TIniItem& ref = *item;
  if (sorted_) {
    // The search uses the stored, trimmed key. Inserting past its equals keeps sorted_ true and
    // leaves an earlier item with the same key as the one IndexOfKey returns.
    auto it = std::upper_bound(items_.begin(), items_.end(), ref.Key(),
                               [](std::string_view x, const auto& i) { return Less(x, i->Key()); });
    items_.insert(it, std::move(item));
  } else {
    items_.push_back(std::move(item));
  }
  return ref;
}

void TIniSection::SetValue(std::string_view key, std::string_view value) {
  const int i = IndexOfKey(key);
  if (i >= 0)
    items_[i]->SetValue(value);
  else
    AddItem(key, value);
}

TXIniFile::TXIniFile(std::string path) : path_(std::move(path)) {
  Load();
}

TXIniFile::~TXIniFile() {
  if (modified_) Save();
}

void TXIniFile::Load() {
  if (loaded_) return;
  // Set before reading, so a failed read is not tried again by a later Load.
  loaded_ = true;
  if (path_.empty()) return;
  std::string bytes;
  const int error = ReadSmallFile(path_, kMaxIniFileSize, bytes);
  if (error == ENOENT || error == ENOTDIR) return;  // no file yet: the first save creates it
  if (error) {
    // Saving this empty object would replace every setting the file holds.
    read_error_ = error;
    return;
  }
  Parse(bytes);
}

// Adds to the sections already held and does not set modified_, so parsing alone leads to no save.
// The current section's pointer survives the growth of sections_, since each section is allocated
// on its own.
void TXIniFile::Parse(std::string_view bytes) {
  TIniSection* section = nullptr;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    // A NUL ends the line's text, as it ends every stored text.
    std::string_view line = bytes.substr(pos, end - pos);
    line = Trim(line.substr(0, line.find('\0')));
    pos = end;
    if (pos < bytes.size()) {
      // CR LF counts as one line end: the CR is stepped over here and the LF just below, where a
      // lone CR or LF is passed too.
      if (bytes[pos] == '\r' && pos + 1 < bytes.size() && bytes[pos + 1] == '\n') ++pos;
      ++pos;
    }
    if (line.empty()) continue;
    // Three bytes are the least that leave a name between the brackets; "[]" falls through and is
    // skipped for want of "=". A line such as "[a]b=c" does not end in "]", so it becomes an item
    // with key "[a]b".
    if (line.size() >= 3 && line.front() == '[' && line.back() == ']') {
      sections_.push_back(std::make_unique<TIniSection>(line.substr(1, line.size() - 2)));
      section = sections_.back().get();
      continue;
    }
    if (!section || line.front() == ';') continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first "=" splits: "k = a=b" gives "k " and " a=b", which TIniItem trims to "k" and
    // "a=b".
    section->AddItem(line.substr(0, eq), line.substr(eq + 1));
  }
  std::stable_sort(sections_.begin(), sections_.end(),
                   [](const auto& a, const auto& b) { return Less(a->Name(), b->Name()); });
  // With no sections the flag stays false, so sections added later are appended and FindSection
  // scans them in order; they are written in the order they were added.
  sorted_ = !sections_.empty();
  cached_ = nullptr;
  cached_name_.clear();
}

// Sorts a list of pointers rather than the items, so the object stays const and ReadSection's
// order is untouched. A section A holding b=2 and then a=1 comes out as [A], a=1, b=2 and an empty
// line.
std::string TXIniFile::Image() const {
  std::string out;
  for (const auto& section : sections_) {
    out += '[';
    out += section->Name();
    out += "]\r\n";
    std::vector<const TIniItem*> items;
    for (const auto& item : section->Items()) items.push_back(item.get());
    std::stable_sort(items.begin(), items.end(),
                     [](const TIniItem* a, const TIniItem* b) { return Less(a->Key(), b->Key()); });
    for (const TIniItem* item : items) {
      out += item->Key();
      out += '=';
      out += item->Value();
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

bool TXIniFile::Save() {
  // Cleared first, so a save that fails is not tried again by the destructor unless another write
  // changes something.
  modified_ = false;
  if (path_.empty()) return false;
  if (read_error_) {
    ReportNotSaved(path_, read_error_, "not read, so not saved");
    return false;
  }
  const char* stage = "";
  const int error = ReplaceFile(path_, Image(), &stage);
  if (error) {
    ReportNotSaved(path_, error, stage);
    return false;
  }
  return true;
}

// Remembers the last section found, so a run of reads from one section searches once. With
// repeated names the search returns the first of them.
TIniSection* TXIniFile::FindSection(std::string_view name) {
  // An exact comparison, stricter than IniCompare: the same name in another case misses the cache,
  // and the search then finds it under the fold.
  if (cached_ && name == cached_name_) return cached_;
  TIniSection* found = nullptr;
  if (sorted_) {
    auto it =
        std::lower_bound(sections_.begin(), sections_.end(), name,
                         [](const auto& s, std::string_view x) { return Less(s->Name(), x); });
    if (it != sections_.end() && IniCompare((*it)->Name(), name) == 0) found = it->get();
  } else {
    for (const auto& s : sections_)
      if (IniCompare(s->Name(), name) == 0) {
        found = s.get();
        break;
      }
  }
  cached_ = found;
  // A miss empties the cache, so a name that is not there is searched for again each time.
  cached_name_ = found ? std::string(name) : std::string();
  return found;
}

TIniSection* TXIniFile::AddSection(std::string_view name) {
  if (!ValidIniSectionName(name)) return nullptr;
  auto section = std::make_unique<TIniSection>(name);
  TIniSection* ref = section.get();
  if (sorted_) {
    // Goes after its equals, so the sections stay ordered for the binary search.
    auto it =
        std::upper_bound(sections_.begin(), sections_.end(), name,
                         [](std::string_view x, const auto& s) { return Less(x, s->Name()); });
    sections_.insert(it, std::move(section));
  } else {
    sections_.push_back(std::move(section));
  }
  cached_ = ref;
  cached_name_ = std::string(name);
  return ref;
}

TIniItem* TXIniFile::FindItem(std::string_view section, std::string_view key) {
  TIniSection* s = FindSection(section);
  if (!s) return nullptr;
  const int i = s->IndexOfKey(key);
  return i < 0 ? nullptr : s->Items()[i].get();
}

std::string TXIniFile::ReadString(std::string_view section, std::string_view key,
                                  std::string_view default_value) {
  TIniItem* item = FindItem(section, key);
  // An empty value counts as missing, so a caller cannot tell "key=" from no key at all.
  if (!item || item->Value().empty()) return std::string(default_value);
  return item->Value();
}

// The whole text must be a number: "12px" gives the default, not 12. Hexadecimal takes a "0x"
// prefix and no sign; decimal takes one optional sign.
int TXIniFile::ReadInteger(std::string_view section, std::string_view key, int default_value) {
  const std::string text = ReadString(section, key, "");
  if (text.empty()) return default_value;
  std::size_t i = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Two prefix characters and at most eight digits fit the 32 bits of v. "0xFFFFFFFF" is
    // accepted and comes back as -1.
    if (text.size() > 10) return default_value;
    std::uint32_t v = 0;
    for (i = 2; i < text.size(); ++i) {
      const char c = text[i];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return default_value;
      v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return static_cast<int>(v);
  }
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i >= text.size()) return default_value;
  long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return default_value;
    v = v * 10 + (text[i] - '0');
    // Checked after each digit, so v cannot overflow however long the text is. The limit is one
    // above the largest int, to let "-2147483648" through; the same digits without the minus are
    // turned down after the sign is applied.
    if (v > 2147483648LL) return default_value;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) return default_value;
  return static_cast<int>(v);
}

// A number other than 0 is true; text that is not a number, such as "yes", gives the default.
bool TXIniFile::ReadBool(std::string_view section, std::string_view key, bool default_value) {
  return ReadInteger(section, key, default_value ? 1 : 0) != 0;
}

bool TXIniFile::WriteString(std::string_view section, std::string_view key,
                            std::string_view value) {
  if (!ValidIniSectionName(section) || !ValidIniKeyName(key)) return false;
  TIniSection* s = FindSection(section);
  if (s) {
    const int i = s->IndexOfKey(key);
    if (i >= 0) {
      TIniItem& item = *s->Items()[i];
      const std::string cleaned = CleanValue(value);
      // Compared after cleaning, as the stored value was cleaned too. Writing back an equal value
      // leaves modified_ alone, and so the file.
      if (cleaned != item.Value()) {
        item.SetValue(cleaned);
        modified_ = true;
      }
      return true;
    }
  } else {
    s = AddSection(section);  // the name was checked above
  }
  s->AddItem(key, value);
  modified_ = true;
  return true;
}

bool TXIniFile::WriteInteger(std::string_view section, std::string_view key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool TXIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

void TXIniFile::ReadSection(std::string_view section, std::vector<std::string>& keys) {
  TIniSection* s = FindSection(section);
  if (!s) return;
  for (const auto& item : s->Items()) keys.push_back(item->Key());
}

// Removes one section; another with the same name stays and is found by the next lookup.
void TXIniFile::EraseSection(std::string_view section) {
  TIniSection* s = FindSection(section);
  if (!s) return;
  // The cache points at s, which the erase below destroys, so it has to go first.
  cached_ = nullptr;
  cached_name_.clear();
  sections_.erase(std::find_if(sections_.begin(), sections_.end(),
                               [s](const auto& p) { return p.get() == s; }));
  modified_ = true;
}

std::string DefaultIniFileName() {
  std::string p = path::ProgramPath();
  const std::size_t slash = p.rfind('/');
  const std::size_t dot = p.rfind('.');
  // A dot counts only in the last path component: "/opt/app/navi.bin" gives "/opt/app/navi.INI",
  // while "/opt/app.d/navi" keeps its folder whole and gives "/opt/app.d/navi.INI".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
  return p + ".INI";
}

void SetIniFileName(std::string path) {
  State().ini_path = std::move(path);
}

// An empty path, set or left so, means the default name, worked out anew on each call.
std::string GetIniFileName() {
  return State().ini_path.empty() ? DefaultIniFileName() : State().ini_path;
}

std::string CurrentIniFileName() {
  return GetIniFileName();
}

// Prefixes the section with the user, so each user has settings of their own: user "ana" and name
// "Main" give "ANA\MAIN". With no user the name stands alone.
std::string UserSectionName(std::string_view name) {
  std::string s =
      State().user.empty() ? std::string(name) : State().user + "\\" + std::string(name);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

std::string GetCurrentUser() {
  return State().user;
}

bool UserExists(std::string_view name) {
  TXIniFile ini(GetIniFileName());
  std::vector<std::string> keys;
  ini.ReadSection(kUsersSection, keys);
  for (const std::string& k : keys) {
    // Equal lengths are also what keeps name[i] in range below.
    if (k.size() != name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < k.size() && same; ++i) {
      char a = k[i], b = name[i];
      if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
      if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
      same = a == b;
    }
    if (same) return true;
  }
  return false;
}

// A user name serves both as a key in the users section and as part of a section name, so it must
// avoid what breaks either: ";" and "=" for the key, brackets for the section line. The backslash
// is kept for UserSectionName's separator. An empty name passes; SetCurrentUser handles that case
// before calling.
bool ValidUserName(std::string_view name) {
  if (!name.empty() && name.front() == ';') return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '[' || c == ']' || c == '=' || c == '\\') return false;
    // Windows-1252 leaves a few bytes in 0x80..0x9F unassigned; these show up as the replacement
    // character.
    if (c >= 0x80 && c < 0xA0 && codepage::ToUnicode(codepage::Page::Cp1252, c) == 0xFFFD)
      return false;
  }
  return true;
}

bool WarnUnreadableSettings(const std::string& path) {
  std::string bytes;
  const int error = ReadSmallFile(path, kMaxIniFileSize, bytes);
  if (error == 0 || error == ENOENT || error == ENOTDIR) return false;
  const std::string text =
      std::string(codepage::Ansi("No se puede leer el archivo de configuración \"")) +
      path::ForMessage(path) + "\": " + SmallFileErrorText(error) +
      std::string(codepage::Ansi(".\rSe usarán los valores por omisión y no se guardarán cambios."));
  if (ui::HasPlatform())
    ui::MessageBox(text, codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
  return true;
}

bool SetCurrentUser(std::string_view raw) {
  const std::string name(Trim(raw));
  if (name.empty()) {
    State().user.clear();
    return true;
  }
  if (!ValidUserName(name)) {
    const std::string text = std::string(codepage::Ansi("Nombre de usuario no válido: ")) + name;
    if (ui::HasPlatform())
      ui::MessageBox(text, codepage::Ansi("Atención"), ui::MB_OK | ui::MB_ICONWARNING);
    else
      std::fprintf(stderr, "%s\n", text.c_str());
    return false;
  }
  if (!UserExists(name)) {
    const std::string text =
        std::string(codepage::Ansi("No existe configuración para el usuario ")) + name +
        std::string(codepage::Ansi(".\r¿Desea dar de alta a ese usuario?"));
    // Without a user interface nobody can confirm, so an unknown user is refused. The second
    // button is the default, so a stray Enter does not create one.
    if (!ui::HasPlatform() ||
        ui::MessageBox(text, codepage::Ansi("Confirmación"),
                       ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2) != ui::IDYES)
      return false;
    // ValidUserName and the trimming have already ruled out what ValidIniKeyName refuses, so the
    // name passes AddUser's check.
    AddUser(name);
  }
  State().user = name;
  return true;
}

bool AddUser(std::string_view name) {
  if (!ValidIniKeyName(name)) return false;
  TXIniFile ini(GetIniFileName());
  // The names are copied out before the section is erased, then written back as keys with empty
  // values. The first WriteString creates the section again, and names equal under IniCompare end
  // up as one key.
  std::vector<std::string> keys;
  ini.ReadSection(kUsersSection, keys);
  keys.emplace_back(name);
  ini.EraseSection(kUsersSection);
  for (const std::string& k : keys) ini.WriteString(kUsersSection, k, "");
  return true;
}

void SaveFormPlacement(std::optional<std::string> path, std::string_view section,
                       ui::WindowHandle form) {
  auto placement = ui::Platform().GetWindowPlacement(form);
  if (!placement) return;
  TXIniFile ini(path ? *path : DefaultIniFileName());
  // The normal rectangle is stored apart from the state, so the two are restored independently.
  const ui::Rect& r = placement->normal;
  ini.WriteInteger(section, "Left", r.left);
  ini.WriteInteger(section, "Top", r.top);
  ini.WriteInteger(section, "Width", r.Width());
  ini.WriteInteger(section, "Height", r.Height());
  int state = static_cast<int>(placement->state);
  ini.WriteInteger(section, "WinState", state >= 0 && state <= 2 ? state : 0);
}

namespace {

// `r` moved the least that puts it inside `area`, no larger than the area.
ui::Rect KeptInside(ui::Rect r, const ui::Rect& area) {
  const int width = std::min(r.Width(), area.Width());
  const int height = std::min(r.Height(), area.Height());
  // std::clamp needs its lower bound not above its upper one; capping the width first ensures
  // that. In an area from 0 to 1920, a 400 wide window at 1800 is held to 1520 and ends at the
  // right edge.
  const int left = std::clamp(r.left, area.left, area.right - width);
  const int top = std::clamp(r.top, area.top, area.bottom - height);
  return {left, top, left + width, top + height};
}

}  // namespace

void RestoreFormPlacement(std::optional<std::string> path, std::string_view section,
                          ui::WindowHandle form) {
  const std::string file = path ? *path : DefaultIniFileName();
  auto current = ui::Platform().GetWindowPlacement(form);
  if (!current) return;
  {
    struct stat st;
    bool need_save = stat(file.c_str(), &st) != 0;
    if (!need_save) {
      // The probe lives in its own block and changes nothing, so it is gone without a save before
      // SaveFormPlacement opens the same file.
      TXIniFile probe(file);
      std::vector<std::string> keys;
      probe.ReadSection(section, keys);
      need_save = keys.empty();
    }
    if (need_save) SaveFormPlacement(file, section, form);
  }
  // Opened after the save above, so that it reads what was just written. Values that are still
  // missing fall back to the window's present place.
  TXIniFile ini(file);
  const ui::Rect& now = current->normal;
  const int left = ini.ReadInteger(section, "Left", now.left);
  const int top = ini.ReadInteger(section, "Top", now.top);
  int width = ini.ReadInteger(section, "Width", now.Width());
  int height = ini.ReadInteger(section, "Height", now.Height());
  if (width < 1) width = now.Width();
  if (height < 1) height = now.Height();
  ui::Rect r{left, top, left + width, top + height};
  // A place saved on a wider screen, or on a monitor no longer there, may
  // leave part of the window (its buttons) out of reach: it moves just
  // enough to lie inside the work area it overlaps most, and shrinks only
  // where it cannot fit. One wholly off every work area is centred on the
  // screen first.
  const std::vector<ui::Rect> areas = ui::Platform().WorkAreas();
  const ui::Rect* best = nullptr;
  long best_overlap = 0;
  for (const ui::Rect& area : areas) {
    const long w = std::min(r.right, area.right) - std::max(r.left, area.left);
    const long h = std::min(r.bottom, area.bottom) - std::max(r.top, area.top);
    // The strict comparison keeps the first area on a tie, and touching edges do not count. A 400
    // by 300 window at left 1900, across areas meeting at 1920, overlaps 20 * 300 = 6000 and 380 *
    // 300 = 114000, so the second is chosen.
    if (w > 0 && h > 0 && w * h > best_overlap) {
      best_overlap = w * h;
      best = &area;
    }
  }
  if (best == nullptr) {
    const ui::Rect screen = ui::Platform().ScreenRect();
    r = r.MovedTo(
        {screen.left + (screen.Width() - width) / 2, screen.top + (screen.Height() - height) / 2});
  }
  r = KeptInside(r, best != nullptr ? *best : ui::Platform().WorkArea());
  int state = ini.ReadInteger(section, "WinState", 0);
  // Limits the number to 0..2 before the cast to WindowState, since the file may hold any integer.
  if (state < 0 || state > 2) state = 0;
  ui::Platform().SetWindowPlacement(form, {r, static_cast<ui::WindowState>(state)});
}

}  // namespace velor::foundation
