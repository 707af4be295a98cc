/*
 * Fills a TVersionInfo from the version section of a file. ReadElfSection fetches the bytes,
 * QueryValue finds values in them by path, and Load copies what it finds into the fields. Load
 * clears everything first and stores nothing until the root value has passed its checks, so a
 * false return or an exception leaves the object clear. The translation has to be read before the
 * strings, because it names the table that holds them.
 */
#include "version/verinfo.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "codepage/codepage.h"
#include "fault/fault.h"
#include "version/elf_section.h"
#include "version/version_block.h"

namespace velor::version {
namespace {

struct Language {
  std::uint16_t id;
  const char* name;  // UTF-8
};

// Matched on the whole identifier; one that is not listed, such as 0x080A, gives an empty name.
constexpr Language kLanguages[] = {
    {0x0000, "Idioma neutral"},
    {0x0403, "Catalán"},
    {0x0407, "Alemán (Alemania)"},
    {0x0409, "Inglés (Estados Unidos)"},
    {0x040A, "Español (España, alfabetización tradicional)"},
    {0x040C, "Francés (Francia)"},
    {0x0410, "Italiano (Italia)"},
    {0x0809, "Inglés (Reino Unido)"},
    {0x0816, "Portugués (Portugal)"},
    {0x0C0A, "Español (España, alfabetización internacional)"},
};

// The top byte is cast before the shift because it would otherwise be promoted to int, and a value
// of 0x80 or more would shift into the sign bit.
std::uint32_t Word(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::string LanguageName(std::uint16_t language) {
  for (const Language& l : kLanguages)
    if (l.id == language) return codepage::FromUtf8(codepage::Page::Cp1252, l.name).substr(0, 64);
  return {};
}

void TVersionInfo::Clear() {
  handle = 0;
  block.clear();
  block.shrink_to_fit();
  major = minor = 0;
  release = 0;
  fixed_info.fill(0);
  translation = 0;
  language_name.clear();
  for (std::string* s : {&CompanyName, &LegalCopyright, &LegalTrademarks, &Comments, &InternalName,
                         &FileVersion, &FileDescription, &OriginalFilename, &ProductName,
                         &ProductVersion, &PrivateBuild, &SpecialBuild})
    s->clear();
}

bool TVersionInfo::Load(const std::string& file_name) {
  Clear();
  struct stat st;
  // ReadElfSection reports a missing file and an unreadable one alike as kReadError. Testing for
  // the file first makes a missing one return false and leaves the exception for real read
  // failures.
  if (sys::Stat(file_name.c_str(), &st) != 0) return false;
  std::vector<std::uint8_t> data;
  switch (ReadElfSection(file_name, kSectionName, data)) {
    case SectionResult::kFound:
      break;
    case SectionResult::kReadError:
      throw VersionInfoError("TVersionInfo(GetFileVersionInfo): Error procesando el archivo " +
                             file_name);
    default:
      return false;
  }
  if (data.empty()) return false;
  auto root = QueryValue(data, "\\");
  // The size is tested before Word reads the signature, and it also guarantees enough bytes for
  // the copy into fixed_info.
  if (!root || root->text || root->bytes.size() < fixed_info.size() ||
      Word(root->bytes.data()) != kFixedSignature)
    return false;
  block = std::move(data);
  // The views of `root` pointed into `data`, which moved without copying.
  root = QueryValue(block, "\\");
  std::copy_n(root->bytes.begin(), fixed_info.size(), fixed_info.begin());
  const std::uint32_t ms = Word(fixed_info.data() + 8);
  major = static_cast<std::uint16_t>(ms >> 16);
  minor = static_cast<std::uint16_t>(ms);
  release = Word(fixed_info.data() + 12);

  // Only the first language and code page pair is used. Without one, translation stays 0 and the
  // strings are looked up in table 00000000.
  if (auto t = QueryValue(block, "\\VarFileInfo\\Translation"); t && t->bytes.size() >= 4) {
    translation = Word(t->bytes.data());
    language_name = LanguageName(static_cast<std::uint16_t>(translation));
  }
  char table[16];
  // The halves change places: translation 0x04E40C0A gives "0C0A04E4", language first. Eight
  // digits and the terminator fit the buffer.
  std::snprintf(table, sizeof table, "%04X%04X", translation & 0xFFFF, translation >> 16);
  struct Named {
    const char* name;
    std::string* field;
  };
  const Named names[] = {
      {"CompanyName", &CompanyName},         {"LegalCopyright", &LegalCopyright},
      {"LegalTrademarks", &LegalTrademarks}, {"Comments", &Comments},
      {"InternalName", &InternalName},       {"FileVersion", &FileVersion},
      {"FileDescription", &FileDescription}, {"OriginalFilename", &OriginalFilename},
      {"ProductName", &ProductName},         {"ProductVersion", &ProductVersion},
      {"PrivateBuild", &PrivateBuild},       {"SpecialBuild", &SpecialBuild},
  };
  for (const Named& n : names) {
    auto v = QueryValue(block, std::string("\\StringFileInfo\\") + table + "\\" + n.name);
    // A string that is absent or not marked as text leaves its field empty, as Clear set it.
    if (v && v->text) *n.field = codepage::FromUtf8(codepage::Page::Cp1252, Utf16ToUtf8(v->bytes));
  }
  return true;
}

}  // namespace velor::version
