/*
 * Collects word postings in a flat list and turns them into sorted, merged records on request.
 * Adding gives each distinct word a small id, and building the records ranks those ids
 * alphabetically, sorts the postings by rank, chapter and bytes, and joins neighbours that share
 * word and chapter.
 */
#include "tariffsrc/wordindex.h"

#include <algorithm>
#include <numeric>
#include <tuple>

namespace velor::tariffsrc {

void WordIndex::Add(const std::string& word, int chapter, std::string_view posting) {
  // The id offered is the next free index of words_, so the map and the vector must grow together.
  auto [it, fresh] = ids_.try_emplace(word, static_cast<std::uint32_t>(words_.size()));
  if (fresh) words_.push_back(word);
  postings_.push_back({it->second, chapter, std::string(posting)});
}

std::vector<WordIndex::Entry> WordIndex::Entries() const {
  // Rank the words once, so that the postings sort on integers first.
  std::vector<std::uint32_t> by_word(words_.size());
  std::iota(by_word.begin(), by_word.end(), 0u);
  std::sort(by_word.begin(), by_word.end(),
            [&](std::uint32_t a, std::uint32_t b) { return words_[a] < words_[b]; });
  std::vector<std::uint32_t> rank(words_.size());
  // Inverts the order: for words "SOL", "AGUA" by_word is {1, 0}, so SOL gets rank 1 and AGUA rank
  // 0.
  for (std::uint32_t r = 0; r < by_word.size(); ++r) rank[by_word[r]] = r;

  struct Key {
    std::uint32_t rank;
    int chapter;
    std::string_view bytes;  // into postings_
    std::uint32_t word;
  };
  std::vector<Key> keys;
  keys.reserve(postings_.size());
  for (const Posting& p : postings_) keys.push_back({rank[p.word], p.chapter, p.bytes, p.word});
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return std::tie(a.rank, a.chapter, a.bytes) < std::tie(b.rank, b.chapter, b.bytes);
  });

  std::vector<Entry> out;
  const Key* last = nullptr;
  for (const Key& k : keys) {
    if (last && last->rank == k.rank && last->chapter == k.chapter) {
      // Sorting has put equal postings side by side, so comparing with the previous one removes
      // repeats.
      if (last->bytes != k.bytes) out.back().postings += k.bytes;
    } else {
      out.push_back({words_[k.word], k.chapter, std::string(k.bytes)});
    }
    last = &k;
  }
  return out;
}

}  // namespace velor::tariffsrc
