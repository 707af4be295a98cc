#include "windows/about_info.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "codepage/codepage.h"
#include "tariff/htmltext.h"
#include "version/verinfo.h"

namespace velor::navi {

void AddAboutRow(std::string& page, std::string_view name, std::string_view value) {
  page += "<tr><td align=Right valign=top><b>" + tariff::HtmlEscape(name) + ":</b></td><td>" +
          tariff::HtmlEscape(value) + "</td>";
}

std::string AboutPage(const AboutFacts& f) {
  std::string page = codepage::Ansi("<Center>Envío número <b>").c_str() +
                     tariff::HtmlEscape(f.shipment) + "</b>,<br>actualizado hasta el <b>" +
                     tariff::HtmlEscape(f.updated) + "</b></Center><hr><Table>";
  AddAboutRow(page, "Tipo", std::to_string(sizeof(void*) * 8) + " bits");
  AddAboutRow(page, "User", f.user);
  AddAboutRow(page, "INI", f.ini);
  AddAboutRow(page, "Path", f.data_path);
  AddAboutRow(page, "EXE", f.exe);
  return page + "</Table>";
}

namespace {

// The full file name of the module the process has loaded as `library` (its
// file name, or the soname a bare name matches), or "" when none is loaded.
// Nothing is loaded here: a copy the loader would find on its search path is
// not the library the program runs on.
std::string LoadedModulePath(const std::string& library) {
  void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!handle) return "";
  std::string path;
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(map->l_name, ec);
    path = ec ? std::string(map->l_name) : full.lexically_normal().string();
  }
  dlclose(handle);
  return path;
}

}  // namespace

void DescribeLibrary(std::string& text, const std::string& library) {
  const std::string path = LoadedModulePath(library);
  std::string date;
  version::TVersionInfo info;
  struct stat st;
  if (!path.empty() && stat(path.c_str(), &st) == 0) {
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    date = buf;
    try {
      info.Load(path);
    } catch (const version::VersionInfoError&) {
      info.Clear();  // described as having no version
    }
  }
  char numbers[48];
  std::snprintf(numbers, sizeof numbers, "%u.%u.%u", unsigned{info.major}, unsigned{info.minor},
                static_cast<unsigned>(info.release));
  text += library + ":\r     Fecha: " + date + codepage::Ansi("\r     Versión: ").c_str() + numbers +
          "\r     Path: " + path + "\r";
}

std::string UsedLibrariesText() {
  std::string text;
  DescribeLibrary(text, "libvask32.so");
  text += "\r";
  DescribeLibrary(text, "libbrix32.so");
  return text;
}

}  // namespace velor::navi
