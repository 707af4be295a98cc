// A word index (FILE-S, FILE-SX) as the reader gathers it: one record per
// (word, chapter) whose body is the postings joined, sorted and unique.
// Postings are appended flat while the source is read and sorted once at the
// end, so the cost follows the number of postings; a tree of words holding a
// tree of chapters holding a tree of postings made every word of every line
// walk trees that grow with the source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velor::tariffsrc {

class WordIndex {
 public:
  // One posting (a REF, or chapter and heading bytes) of `word` in `chapter`.
  // All postings of one index have the same length.
  void Add(const std::string& word, int chapter, std::string_view posting);

  struct Entry {
    std::string word;
    int chapter;
    std::string postings;  // ascending, without repeats, joined
  };
  // The records in ascending order of word (bytes compared unsigned), then
  // chapter.
  std::vector<Entry> Entries() const;

 private:
  struct Posting {
    std::uint32_t word;  // index into words_
    int chapter;
    std::string bytes;
  };
  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::string> words_;  // by id, in order of first appearance
  std::vector<Posting> postings_;
};

}  // namespace velor::tariffsrc
