// Seeded generator of a full-size synthetic tariff source, in the format of
// data/sample/README.md: chapters 01-97, real-shaped depth (subheadings,
// eight- and ten-digit codes, text lines), words drawn from a Zipf-like
// vocabulary in which a few words ("demás", "partes"...) stand in a large
// share of the lines, and the sample's mix of duties, notes and measures.
// The same seed and size give the same text on every run.
#pragma once

#include <cstdint>
#include <string>

namespace velor::tariffgen {

struct Options {
  std::uint64_t seed = 1;
  int lines = 20000;  // description lines to aim at (chapters and headings included)
  // Plants four words of their own in the texts of the lines under the
  // headings, for the word search's scaling benchmark: "kwaxa" and "kwexe"
  // each in about half of them, "kwixi" and "kwoxo" each in about one in
  // twenty. Drawn from a generator of their own (seeded from `seed`), so the
  // rest of the source is the same as without them.
  bool plantScaleWords = false;
};

// The planted words, frequent ones first.
inline constexpr const char* kPlantedWords[] = {"kwaxa", "kwexe", "kwixi", "kwoxo"};

// The source as JSON text (UTF-8).
std::string GenerateSource(const Options& options);

}  // namespace velor::tariffgen
