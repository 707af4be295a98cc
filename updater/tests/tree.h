// Folder snapshots for the installation tests: every file's bytes and mode
// and every folder, by relative path, so that "as before byte for byte" is
// one comparison.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace velor::updater::testing {

struct Node {
  std::string bytes;  // files only
  unsigned mode = 0;  // type and permission bits
  bool operator==(const Node&) const = default;
};
using Tree = std::map<std::string, Node>;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes, unsigned mode = 0644) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
}

inline Tree Snapshot(const std::string& root) {
  Tree tree;
  for (auto it = std::filesystem::recursive_directory_iterator(root);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    std::string path = it->path().string();
    struct stat st {};
    ::lstat(path.c_str(), &st);
    Node n;
    n.mode = st.st_mode;
    if (S_ISREG(st.st_mode)) n.bytes = ReadFile(path);
    tree[path.substr(root.size())] = n;
  }
  return tree;
}

}  // namespace velor::updater::testing
