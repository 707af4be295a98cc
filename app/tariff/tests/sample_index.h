// A brute-force word search over the sample's displayed texts, tokenised by
// the builder's own IndexWords: what the word indexes should answer. Built
// from the source, decoded through TCustomDesc (requires: the sample open,
// for its OBS list).
#pragma once

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "foundation/routines.h"
#include "tariff/database.h"
#include "tariff/desc.h"
#include "tariffsrc/model.h"
#include "tariffsrc/text.h"

namespace velor::tariff {

struct SampleIndex {
  struct Line {
    std::string ref;  // 3 bytes
    int chapter;
    std::vector<std::string> words;  // folded cp850
  };
  std::vector<Line> lines;
  std::set<std::string> stop;        // folded cp850
  std::set<std::string> vocabulary;  // every indexed word

  static const SampleIndex& Get() {
    static const SampleIndex index = Build();
    return index;
  }

  static SampleIndex Build() {
    // Without the OBS list symbol names would read as words.
    if (!GetSymbolList(SymbolList::kOBS)) throw std::logic_error("SampleIndex: sample not open");
    SampleIndex x;
    tariffsrc::TariffModel m = tariffsrc::LoadSourceFile(VELOR_SAMPLE_SOURCE);
    for (const tariffsrc::Record& r : m[tariffsrc::Table::kFileV]) {
      if (r.head.rfind("---", 0) == 0) continue;
      std::string w = r.head.substr(0, r.head.find('\0'));
      w.erase(w.find_last_not_of(' ') + 1);
      x.stop.insert(w);
    }
    for (const tariffsrc::Record& r : m[tariffsrc::Table::kFileI]) {
      TCustomDesc d;
      const std::string bytes = r.Plain();
      d.DecodeBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()));
      Line line{r.head.substr(11, 3), static_cast<unsigned char>(r.head[11]) >> 1,
                tariffsrc::IndexWords(codepage::AnsiToOem(d.DisplayText()), x.stop)};
      x.vocabulary.insert(line.words.begin(), line.words.end());
      x.lines.push_back(std::move(line));
    }
    return x;
  }

  // The query words as the search takes them: folded, cp850, one-letter and
  // stop words dropped.
  std::vector<std::string> Words(const std::string& ansi) const {
    std::string q = ansi;
    foundation::StrUpperFold(q.data());
    q = codepage::AnsiToOem(q);
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < q.size()) {
      std::size_t end = std::min(q.find(' ', pos), q.size());
      std::string w = q.substr(pos, end - pos);
      if (w.size() > 1 && !stop.count(w)) out.push_back(w);
      pos = end + 1;
    }
    return out;
  }

  // The REFs of lines with an indexed word the typed word finds.
  std::set<std::string> WordRefs(const std::string& word, bool folding, int chapter) const {
    std::vector<std::string> keys;
    const std::string typed = tariffsrc::SpanishSortKey(word.substr(0, 12));
    keys.push_back(typed);
    std::string singular;
    bool prefix = true;
    if (folding && foundation::SpanishSingular(word.c_str(), singular, prefix) && !prefix)
      keys.push_back(tariffsrc::SpanishSortKey(singular));
    std::set<std::string> refs;
    for (const Line& l : lines) {
      if (chapter != 0 && l.chapter != chapter) continue;
      for (const std::string& w : l.words) {
        const std::string k = tariffsrc::SpanishSortKey(w);
        bool hit = false;
        for (const std::string& t : keys) hit = hit || (folding ? k.rfind(t, 0) == 0 : k == t);
        if (hit) refs.insert(l.ref);
      }
    }
    return refs;
  }

  // The REFs a query finds (empty also when the query fails).
  std::set<std::string> Query(const std::string& ansi, bool folding, int chapter) const {
    std::vector<std::string> words = Words(ansi);
    if (words.empty()) return {};
    std::set<std::string> refs = WordRefs(words[0], folding, chapter);
    for (std::size_t i = 1; i < words.size(); ++i) {
      std::set<std::string> more = WordRefs(words[i], folding, chapter), both;
      std::set_intersection(refs.begin(), refs.end(), more.begin(), more.end(),
                            std::inserter(both, both.end()));
      refs.swap(both);
    }
    return refs;
  }
};

}  // namespace velor::tariff
