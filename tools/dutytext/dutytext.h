// Duty-text builder: a small model of a main duty record (FILE-D) and of a
// Canary duty record (CFILE-D), serialised to the stored duty syntax that
// the duty library parses, and a seeded generator of valid models.
//
// The serialiser handles the syntax's traps in one place: the blank between
// a base and its final sum, nothing between a note list's ")" and the duty,
// summands only in the order the parser's state machine reads back
// (percentages, then levy codes, then amounts), field texts that the parser
// would take for an "r", "@" or "RCE" field, and line characters. It refuses
// a model the syntax cannot carry, saying why.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace dutytext {

struct Summand {
  enum Kind : unsigned char { kPercent = 0, kLevy = 1, kAmount = 2 };
  Kind kind = kPercent;
  std::string number;     // digits, optional ",digits"; empty for a levy code
  char unit = 0;          // unit of an amount, code of a levy
  std::string qualifier;  // "(...)" of at most 4 characters, or empty
  bool at = false;        // marked with "@"
};

// An empty sum stands for the single percentage "0" where a sum is required.
struct Sum {
  std::vector<Summand> summands;
};

struct Bound {
  int kind = 1;  // 1..9 ("0" cannot be written)
  Sum base, final;
};

struct Line {
  char origin = 'C';  // one of "CEMLT12"
  int digit1 = 0, digit2 = 0;
  bool y = false;
  std::string order;       // six digits or empty
  std::vector<int> notes;  // at most 10, each 0..999999999
  Sum base, final;
  std::vector<Bound> bounds;  // at most 2
};

struct Item {
  char kind = '!';   // '!' countries, '%' prefix and countries, '&' code
  std::string text;  // country codes without commas; for '&' 0 or 1 character
  int line = 0;      // index of the line the item names (main record only)
};

struct Section {
  int main_line = -1;  // -1: no main line
  std::vector<Item> items;
};

struct MainRecord {
  std::string key = "0101100000 ";             // 11 bytes
  std::string ref = std::string("\0\0\1", 3);  // 3 bytes, may hold NULs
  std::optional<std::string> r;
  std::array<std::string, 8> field;  // fields 1..8 at index 0..7
  std::optional<std::pair<char, char>> franchise;
  std::optional<std::string> rce;
  std::vector<Line> lines;
  std::array<Section, 7> sections;  // groups C, E, M, L, T, 1, 2
};

struct CanaryLine {
  Line line;
  std::vector<Item> items;  // '&' or '%', of the line's own group
};

struct CanaryRecord {
  std::string key = "0101100000 ";
  std::optional<std::string> r;
  // Excise, Canary fields 3, 4, 5, APIC, IGIC, AIEM of C, of E, of the rest.
  std::array<std::string, 9> field;
  std::vector<CanaryLine> lines;
};

// The record's bytes (without a final NUL), or nullopt with the reason.
std::optional<std::string> BuildMain(const MainRecord& m, std::string* why = nullptr);
// `main_lines` is the line count of the main record the Canary record goes
// with: both share the record's 100 lines.
std::optional<std::string> BuildCanary(const CanaryRecord& c, int main_lines = 0,
                                       std::string* why = nullptr);

// Group index of an origin letter, or -1.
int OriginIndex(char letter);

// Seeded generator of valid models with a realistic profile (mostly one to a
// dozen lines of percentages, some amounts per unit, occasional levies,
// bounds, notes, order numbers and items). `lines` > 0 fixes the line count.
struct Generator {
  explicit Generator(std::uint32_t seed) : rng(seed) {}
  MainRecord Main(int lines = 0);
  CanaryRecord Canary(const MainRecord& m, int max_lines = 3);
  std::mt19937 rng;

 private:
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool Chance(int percent) { return Uniform(1, 100) <= percent; }
  std::string Number(bool percent);
  Sum RandomSum(bool allow_levy);
  Line RandomLine(char origin);
  std::string Countries(int min_codes, int max_codes);
};

}  // namespace dutytext
