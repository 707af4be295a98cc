// Sort sequences of an environment: named 256-byte collation tables (at most
// two per environment), and the built-in "spanish" one.
#pragma once

#include <array>
#include <cstdint>

namespace velor::engine {

struct DbEnvironment;
struct SortSequence;

inline constexpr int kMaxSortSequences = 2;
inline constexpr std::size_t kMaxSortNameLength = 16;

// The sequence registered under `name`, compared ignoring ASCII case; nullptr
// when there is none.
const SortSequence* FindSortSequence(const DbEnvironment* env, const char* name);
// Registers a copy of `name` and `table`: 0, or 17807 when both places are
// taken. requires: no sequence of that name is registered.
std::int32_t AddSortSequence(DbEnvironment* env, const char* name,
                             const std::array<std::uint8_t, 256>& table);

// The "spanish" table: identity, a..z to A..Z, and the accented cp850 letters
// folded to their plain capitals.
std::array<std::uint8_t, 256> SpanishTable();
// Registers "spanish" in `env` unless it has it already (a full table of
// sequences is left as it is).
void EnsureSpanish(DbEnvironment* env);

}  // namespace velor::engine
