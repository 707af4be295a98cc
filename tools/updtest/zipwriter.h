// Zip archives made in memory for the updater's tests and benchmark: stored
// or deflated entries, traditional encryption with or without a data
// descriptor, any name bytes, any Unix mode; the bytes can be patched
// afterwards to make broken archives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velor::updtest {

struct ZipEntry {
  std::string name;
  std::string data;
  bool deflate = true;
  bool encrypt = false;
  bool descriptor = false;  // sizes and CRC after the data (flag bit 3)
  std::uint32_t mode = 0100644;  // Unix mode in the high half of the attributes
  std::uint16_t dosTime = 0x6000, dosDate = 0x5A21;
  int level = 6;
};

// Where each entry's pieces lie in the archive, for patching.
struct ZipLayout {
  std::vector<std::size_t> localHeader, data, central;
  std::size_t endRecord = 0;
};

std::string MakeZip(const std::vector<ZipEntry>& entries, const std::string& password = "quopa",
                    const std::string& comment = "", ZipLayout* layout = nullptr);

}  // namespace velor::updtest
