// The description decoder (layout and markup in tariff/desc.h) and the parts
// of TCustomDesc that every description shares.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "codepage/codepage.h"
#include "foundation/exceptions.h"
#include "foundation/routines.h"
#include "foundation/vtprintf.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariff/dutydecode.h"
#include "tariff/notemarks.h"

namespace velor::tariff {

namespace {

bool g_show_errors = true;

constexpr std::size_t kRefBytes = 3;
constexpr std::size_t kYearsLimit = 1024;
constexpr std::size_t kSymbolNameLimit = 16;
constexpr std::size_t kDumpMin = 2;
constexpr std::size_t kDumpMax = 255;

// Copies at most N-1 characters of `text` and a zero into `out`.
template <std::size_t N>
void CopyCut(char (&out)[N], std::string_view text) {
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

// The first `opening` of `text`, then the first `closing` after it: the
// content (cut to `limit`) goes to `content` and the whole markup leaves the
// text. False, text unchanged, when either is missing.
bool TakeBracket(std::string& text, std::string_view opening, char closing, std::size_t limit,
                 std::string& content) {
  const std::size_t open = text.find(opening);
  if (open == std::string::npos) return false;
  const std::size_t start = open + opening.size();
  const std::size_t close = text.find(closing, start);
  if (close == std::string::npos) return false;
  content = text.substr(start, std::min(close - start, limit));
  text.erase(open, close + 1 - open);
  return true;
}

// One years item: blanks around it ignored, an optional sign and decimal
// digits within 32 bits; else the conversion error with the item.
std::int32_t YearValue(const std::string& item) {
  std::size_t b = item.find_first_not_of(' ');
  std::size_t e = item.find_last_not_of(' ');
  std::string_view s;
  if (b != std::string::npos) s = std::string_view(item).substr(b, e + 1 - b);
  std::size_t i = 0;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) negative = s[i++] == '-';
  std::int64_t value = 0;
  bool ok = i < s.size();
  for (; ok && i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9')
      ok = false;
    else
      value = value * 10 + (s[i] - '0');
    if (value > std::int64_t{INT32_MAX} + 1) ok = false;
  }
  if (ok && !negative && value > INT32_MAX) ok = false;
  if (!ok)
    throw foundation::EConvertError(
        foundation::VtFormat("'%s' is not a valid integer value", {item}));
  return static_cast<std::int32_t>(negative ? -value : value);
}

// Windows-1252 capitals to small letters: A-Z, À-Þ but ×, Š Œ Ž Ÿ.
unsigned char LowerAnsi(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 16;
  if (c == 0x9F) return 0xFF;
  return c;
}

bool IsAsciiUpper(unsigned char c) {
  return c >= 'A' && c <= 'Z';
}

// Whether `entry` begins with `name` and "=", ASCII case ignored.
bool EntryNames(const char* entry, std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto a = static_cast<unsigned char>(entry[i]);
    auto b = static_cast<unsigned char>(name[i]);
    if (a == 0) return false;
    if (IsAsciiUpper(a)) a += 32;
    if (IsAsciiUpper(b)) b += 32;
    if (a != b) return false;
  }
  return entry[name.size()] == '=';
}

// The index of the first OBS entry that `name` names, or -1.
int FindSymbol(std::string_view name) {
  foundation::XStringList* list = GetSymbolList(SymbolList::kOBS);
  for (int i = 0; list && i < list->Count(); ++i) {
    const char* entry = list->GetStr(i);
    if (entry && EntryNames(entry, name)) return i;
  }
  return -1;
}

// Whether the OEM to ANSI conversion keeps every ASCII byte and makes no
// other byte an ASCII character but the fallback "?": then the markup, the
// indent marks and what follows an "@" can be looked for in the record's
// own bytes.
bool AsciiKeptByConversion() {
  static const bool kept = [] {
    for (int b = 0; b < 256; ++b) {
      const unsigned char c = codepage::ConvertByte(codepage::Page::Cp850, codepage::Page::Cp1252,
                                                    static_cast<unsigned char>(b));
      if (b < 0x80 ? c != b : c < 0x80 && c != codepage::kFallbackByte) return false;
    }
    return true;
  }();
  return kept;
}

}  // namespace

bool TCustomDesc::GetShowErrors() {
  return g_show_errors;
}

void TCustomDesc::SetShowErrors(bool on) {
  g_show_errors = on;
}

void ResetDescState() {
  g_show_errors = true;
}

TCustomDesc::TCustomDesc() {
  ShowErrors = g_show_errors;
  SetUpNoteList(years_, "TCustomDesc.Years");
  SetUpNoteList(notas_, "TCustomDesc.Notas");
  SetUpNoteList(notas_iva_, "TCustomDesc.NotasIva");
  OnRead = [this](dblayer::TAbstractRecord&, bool&) { Decode(); };
}

TCustomDesc::~TCustomDesc() = default;

void TCustomDesc::Assign(const foundation::TPersistent& source) {
  const auto* other = dynamic_cast<const TCustomDesc*>(&source);
  if (!other) {
    TDBVarRecord::Assign(source);
    return;
  }
  if (other == this) return;
  Buffer().SetBuffer(other->Buffer());
  symbol_names_ = other->symbol_names_;
  years_.Assign(other->years_);
  notas_.Assign(other->notas_);
  notas_iva_.Assign(other->notas_iva_);
  line_ = other->line_;
}

void TCustomDesc::SetSource(foundation::TObject*) {}
int TCustomDesc::Count() {
  return -1;
}
int TCustomDesc::Index() {
  return -1;
}
int TCustomDesc::Find(const char*) {
  return -1;
}
void TCustomDesc::GetKey(int, TCodeKey&) {}
bool TCustomDesc::ReadCode(const char*) {
  Abstract("ReadCode");
}

void TCustomDesc::GetSymbolNames(foundation::XStringList& list) const {
  std::size_t pos = 0;
  while (pos < symbol_names_.size()) {
    std::size_t end = std::min(symbol_names_.find(", ", pos), symbol_names_.size());
    list.AddStr(std::string_view(symbol_names_).substr(pos, end - pos));
    pos = end + 2;
  }
}

void TCustomDesc::GetDumpLines(foundation::XStringList& list) const {
  list.AppendSplit(line_.dump, "\n");
}

bool TCustomDesc::WithoutDecode(const std::function<bool()>& read) {
  RestoreEvent<ReadEvent> decode(OnRead);
  OnRead = nullptr;
  return read();
}

bool TCustomDesc::ReadPriorFrom(std::uint32_t position) {
  if (!WithoutDecode([&] { return ReadPosition(position); })) return false;
  return ReadRecord(dblayer::kModePrevious);
}

bool TCustomDesc::ReadNextFrom(std::uint32_t position) {
  if (!WithoutDecode([&] { return ReadPosition(position); })) return false;
  return ReadRecord(dblayer::kModeNext);
}

const char* TCustomDesc::Text() const {
  const std::uint8_t* data = Buffer().Data();
  return data && Buffer().Length() > 0 ? reinterpret_cast<const char*>(data) : "";
}

const char* TCustomDesc::DisplayText() const {
  return Text() + line_.displayStart;
}

void TCustomDesc::DecodeBytes(const void* bytes, std::uint16_t length) {
  Buffer().SetData(bytes, length);
  last_length_ = length;
  bool accept = true;
  if (OnRead) OnRead(*this, accept);
}

void TCustomDesc::SetSought(const std::string& text) {
  CopyCut(line_.sought, text);
}

void TCustomDesc::StoreText(const std::string& text) {
  Buffer().SetData(text.data(), static_cast<std::uint32_t>(text.size()));
  Buffer().AppendFill(0, 1);
}

void TCustomDesc::Decode() {
  // 1-2: cleared line, key and dotted code. A record shorter than the key
  // and REF gives its bytes as key and an empty text.
  line_ = DescLine{};
  years_.Clear();
  notas_.Clear();
  notas_iva_.Clear();
  symbol_names_.clear();
  const char* bytes = reinterpret_cast<const char*>(Buffer().Data());
  const std::size_t length = bytes ? std::min<std::size_t>(LastLength(), Buffer().Length()) : 0;
  const std::size_t keyLength = static_cast<std::size_t>(CodeKeyLen());
  if (length > 0) std::memcpy(line_.key, bytes, std::min(length, keyLength));
  FormatCode(line_.key, line_.code);

  // 3-5: the text after key and REF, to the record's end or its first NUL,
  // in ANSI, with its line feeds.
  std::string text;
  if (length >= keyLength + kRefBytes) {
    const char* start = bytes + keyLength + kRefBytes;
    text.assign(start, strnlen(start, length - keyLength - kRefBytes));
  }
  text = codepage::OemToAnsi(text);
  foundation::StrReplace(text, "\\n", "\n");

  // 6: the bracketed values, each opened by "@".
  std::string content;
  if (text.find('@') != std::string::npos) {
    if (TakeBracket(text, "@years(", ')', kYearsLimit, content)) {
      std::size_t pos = 0;
      while (pos < content.size()) {
        std::size_t comma = std::min(content.find(',', pos), content.size());
        if (comma > pos) years_.Add(YearValue(content.substr(pos, comma - pos)));
        pos = comma + 1;
      }
    }
    if (TakeBracket(text, "@der{", '}', sizeof line_.duty - 1, content))
      CopyCut(line_.duty, content);
    if (TakeBracket(text, "@unit{", '}', sizeof line_.unit - 1, content))
      CopyCut(line_.unit, content);
    if (TakeBracket(text, "@iva{", '}', sizeof line_.vat - 1, content)) {
      TakeNoteMarks(content, notas_iva_, LargeNoteMark::kSkip);
      CopyCut(line_.vat, content);
    }
    if (TakeBracket(text, "@prefix(", ')', sizeof line_.prefix - 1, content))
      CopyCut(line_.prefix, content);
  }

  // 7: the indent marks. What follows them is worked on alone, so the
  // displayed text's offset stays where the marks end.
  std::size_t display = 0;
  for (; display < text.size() && (text[display] == ' ' || text[display] == '-'); ++display)
    if (text[display] == '-') ++line_.level;
  std::string body = text.substr(display);
  text.resize(display);

  // 8: chapter and heading titles in lower case after their first character.
  const std::size_t codeLength = std::strlen(line_.code);
  if (LowerCaseTitles && (codeLength == 2 || codeLength == 5))
    for (std::size_t i = 1; i < body.size(); ++i)
      body[i] = static_cast<char>(LowerAnsi(static_cast<unsigned char>(body[i])));

  // 9: symbols.
  std::size_t pos = 0;
  while ((pos = body.find('[', pos)) != std::string::npos) {
    std::size_t name = pos + 1;
    while (name < body.size() && body[name] == ' ') ++name;
    if (name >= body.size()) break;
    const std::size_t close = body.find(']', name);
    if (close == std::string::npos) break;
    const std::size_t nameLength = close - name;
    const int index = nameLength <= kSymbolNameLimit
                          ? FindSymbol(std::string_view(body).substr(name, nameLength))
                          : -1;
    if (index < 0 || index >= static_cast<int>(line_.symbols.size())) {
      pos = name;
      continue;
    }
    if (!line_.symbols[index]) {
      line_.symbols.set(index);
      ++line_.symbolCount;
    }
    pos = CutWithBlanks(body, pos, close + 1);
  }
  if (line_.symbolCount > 0) {
    foundation::XStringList* list = GetSymbolList(SymbolList::kOBS);
    for (int i = 0; i < list->Count(); ++i) {
      if (i >= static_cast<int>(line_.symbols.size()) || !line_.symbols[i]) continue;
      const char* entry = list->GetStr(i);
      if (!symbol_names_.empty()) symbol_names_ += ", ";
      symbol_names_.append(entry, std::strchr(entry, '=') - entry);
    }
  }

  // 10: the anti-dumping list.
  const std::size_t dump = body.find("[DUMP");
  if (dump != std::string::npos) {
    std::size_t start = dump + 5;
    if (start < body.size() && body[start] == ':') ++start;
    while (start < body.size() && body[start] == ' ') ++start;
    const std::size_t close = body.find(']', start);
    if (close != std::string::npos) {
      std::string items = body.substr(start, close - start);
      if (items.size() < kDumpMin || items.size() > kDumpMax) {
        const std::string digits = CodeKeyToStr(line_.key);
        const std::string rest = body.substr(dump);
        ErrorFmt("%s: Dumping error: %s", {digits, rest});
      }
      std::erase(items, ' ');
      std::replace(items.begin(), items.end(), ',', '\n');
      CopyCut(line_.dump, items);
      CutWithBlanks(body, dump, close + 1);
    }
  }

  // 11: note numbers.
  TakeNoteMarks(body, notas_, LargeNoteMark::kSkip);

  line_.displayStart = static_cast<std::int32_t>(display);
  StoreText(text + body);
}

namespace {

// The text of a FILE-I record of `length` bytes: what follows the key and
// the REF, up to a NUL.
std::string_view RecordText(const char* bytes, std::size_t length) {
  const std::size_t textStart = static_cast<std::size_t>(CodeKeyLen()) + kRefBytes;
  if (bytes == nullptr || length < textStart) return {};
  return std::string_view(bytes + textStart, strnlen(bytes + textStart, length - textStart));
}

// The end of the indent marks (blanks and "-") at the start of `text`.
std::size_t IndentEnd(std::string_view text) {
  std::size_t indent = 0;
  while (indent < text.size() && (text[indent] == ' ' || text[indent] == '-')) ++indent;
  return indent;
}

}  // namespace

bool DescRecordNeedsDecode(const char* bytes, std::size_t length) {
  const std::string_view text = RecordText(bytes, length);
  // The decode deletes text only from an "@" on and takes a line feed for a
  // backslash and an "n": what stands before the first "@" keeps its place,
  // so the indent marks are those of the text as read unless an "@" ends
  // them. Without "[" the line has no symbol and no anti-dumping list;
  // without "@years(" no years item can fail.
  const std::size_t indent = IndentEnd(text);
  return !AsciiKeptByConversion() || text.find('[') != std::string_view::npos ||
         (indent < text.size() && text[indent] == '@') ||
         text.find("@years(") != std::string_view::npos;
}

void TCustomDesc::DecodeDumpItems() {
  const char* bytes = reinterpret_cast<const char*>(Buffer().Data());
  const std::size_t length = bytes ? std::min<std::size_t>(LastLength(), Buffer().Length()) : 0;
  const std::size_t keyLength = static_cast<std::size_t>(CodeKeyLen());
  if (DescRecordNeedsDecode(bytes, length)) {
    Decode();
    return;
  }
  const std::string_view text = RecordText(bytes, length);
  int level = 0;
  for (std::size_t i = 0, end = IndentEnd(text); i < end; ++i)
    if (text[i] == '-') ++level;
  line_ = DescLine{};
  years_.Clear();
  notas_.Clear();
  notas_iva_.Clear();
  symbol_names_.clear();
  if (length > 0) std::memcpy(line_.key, bytes, std::min(length, keyLength));
  line_.level = level;
}

}  // namespace velor::tariff
