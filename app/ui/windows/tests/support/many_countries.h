// A sample variant whose country table holds more countries than a source
// can name: the source format's two-letter codes are two capital letters,
// so a source stops at 676 countries. The sample is loaded and generated
// FILE-P records are added to its model directly, each a copy of one of
// the sample's records (its origins kept) with a code, two-letter code and
// name of its own ("Pais generado 0001", ...). The generated codes are a
// letter and two digits and the two-letter codes hold a digit or a small
// letter, so no generated code is one the sample or a digits-only filter
// could take for its own.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

#include "tariff/countryrecord.h"
#include "tariffbuild/tariffbuild.h"
#include "tariffsrc/model.h"

namespace velor::navi::test {

// Builds the sample (`sample_source`, its JSON file) with `total`
// countries into the directory `out`. requires: the sample's countries
// <= total <= theirs + 2,000.
inline void BuildManyCountries(const std::string& sample_source, int total,
                               const std::string& out) {
  using tariff::kCountryCode;
  using tariff::kCountryName;
  using tariff::kCountrySigla;
  tariffsrc::TariffModel model = tariffsrc::LoadSourceFile(sample_source);
  std::vector<tariffsrc::Record>& table = model[tariffsrc::Table::kFileP];
  const std::size_t own = table.size();
  static const char kFirst[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  static const char kSecond[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  for (int i = 0; static_cast<int>(table.size()) < total; ++i) {
    tariffsrc::Record record = table[static_cast<std::size_t>(i) % own];
    std::string& bytes = record.head;
    auto put = [&bytes](tariff::CountryField field, const std::string& text) {
      bytes.replace(field.offset, field.length, field.length, '\0');
      bytes.replace(field.offset, text.size(), text);
    };
    const char sigla[] = {kFirst[i / 62 % 36], kSecond[i % 62], '\0'};
    char code[4];
    std::snprintf(code, sizeof code, "%c%02d", "QRSTUVWXYZ"[i / 100 % 10] + (i >= 1000 ? 32 : 0),
                  i % 100);
    char name[32];
    std::snprintf(name, sizeof name, "Pais generado %04d", i + 1);
    put(kCountrySigla, sigla);
    put(kCountryCode, code);
    put(kCountryName, name);
    record.place = "generated country " + std::to_string(i + 1);
    table.push_back(std::move(record));
  }
  tariffbuild::BuildDirectory(model, out);
}

}  // namespace velor::navi::test
