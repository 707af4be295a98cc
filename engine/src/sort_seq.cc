/*
 * Keeps an environment's named sort tables in a small fixed array and builds the built-in
 * "spanish" one. Entries are filled from the front and `sort_count` marks how many are in use, so
 * a search looks at those alone. A table gives each byte value the value that stands for it.
 */
#include "sort_seq.h"

#include <strings.h>

#include "codes.h"
#include "env.h"

namespace velor::engine {

const SortSequence* FindSortSequence(const DbEnvironment* env, const char* name) {
  for (int i = 0; i < env->sort_count && i < kMaxSortSequences; ++i)
    if (strcasecmp(env->sort_sequences[static_cast<std::size_t>(i)].name.c_str(), name) == 0)
      return &env->sort_sequences[static_cast<std::size_t>(i)];
  // A found entry is returned as a pointer into the environment, so dbRegisterSortSeq can change
  // it in place.
  return nullptr;
}

std::int32_t AddSortSequence(DbEnvironment* env, const char* name,
                             const std::array<std::uint8_t, 256>& table) {
  if (env->sort_count >= kMaxSortSequences) return kDbTooManySortSeqs;
  SortSequence& s = env->sort_sequences[static_cast<std::size_t>(env->sort_count)];
  s.name = name;
  s.table = table;
  // Counted last: if copying the name throws, the half-filled entry stays invisible to
  // FindSortSequence.
  ++env->sort_count;
  return 0;
}

std::array<std::uint8_t, 256> SpanishTable() {
  std::array<std::uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  // Lower case takes the upper-case value: 'b' (98) becomes 66.
  for (int c = 'a'; c <= 'z'; ++c)
    t[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 32);
  struct Fold {
    std::uint8_t to;
    std::initializer_list<int> from;
  };
  const Fold folds[] = {{'A', {131, 132, 133, 142, 160}}, {'E', {130, 136, 137, 138, 144}},
                        {'I', {139, 140, 141, 161}},      {'O', {147, 148, 149, 153, 162}},
                        {'U', {129, 150, 151, 154, 163}}, {'N', {164, 165}}};
  // These overwrite the identity values set above, so 160 gives 65, the same as 'A' and 'a'.
  for (const Fold& f : folds)
    for (int c : f.from) t[static_cast<std::size_t>(c)] = f.to;
  return t;
}

void EnsureSpanish(DbEnvironment* env) {
  // A table already registered under this name is kept.
  if (!FindSortSequence(env, "spanish")) AddSortSequence(env, "spanish", SpanishTable());
}

}  // namespace velor::engine
