/*
 * Converts the news text in memory as a whole and overwrites the target in binary mode, so line
 * ends pass through the streams untouched.
 */
#include "tariffbuild/news.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "codepage/codepage.h"
#include "tariffbuild/tariffbuild.h"

namespace velor::tariffbuild {

void WriteNews(const std::string& source_dir, const std::string& out) {
  const auto from = std::filesystem::path(source_dir) / kNewsFileName;
  if (!std::filesystem::exists(from)) return;
  std::ifstream in(from, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string oem = codepage::FromUtf8(codepage::Page::Cp850, text);
  std::ofstream file(std::filesystem::path(out) / kNewsFileName, std::ios::binary | std::ios::trunc);
  file.write(oem.data(), static_cast<std::streamsize>(oem.size()));
  file.close();
  // Checked after the close, so a failed final flush counts too; a source that would not open
  // shows in the input stream's state.
  if (!in || !file) throw BuildError(from.string(), "no se pudo copiar el fichero de noticias");
}

}  // namespace velor::tariffbuild
