// Text helpers of the source reader: strict UTF-8 to code page 850, the
// byte escapes of raw records, the word-search folding and the "spanish"
// sort sequence, so that the words and keys written match what the program
// looks for.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velor::tariffsrc {

// UTF-8 to code page 850. False when a character has no cp850 byte or the
// UTF-8 is invalid; `bad` then names the character ("U+20AC").
bool Utf8ToOem(std::string_view utf8, std::string& out, std::string& bad);

// Like Utf8ToOem, but a backslash, "x" and two hex digits stand for that byte
// as it is; any other backslash is itself.
bool EscapedUtf8ToOem(std::string_view utf8, std::string& out, std::string& bad);

// cp850 bytes to UTF-8 (for messages and the generator's round trips).
std::string OemToUtf8(std::string_view oem);

// The word-search fold of one Windows-1252 byte: a..z to A..Z, the accented
// vowels to plain capitals, n-tilde to N-tilde; everything else unchanged.
unsigned char FoldAnsiByte(unsigned char c);

// The "spanish" sort sequence of one cp850 byte (what a key with that flag
// compares): a..z to A..Z, the accented vowels and n-tilde to plain capitals.
unsigned char SpanishSortByte(unsigned char c);
std::string SpanishSortKey(std::string_view oem);

// The folded form the word search looks for: the text (cp850) through the
// program's ANSI fold and back to cp850.
std::string FoldWord(std::string_view oem);

// The indexed words of a displayed text (cp850): split at non-letters, folded,
// cut to 12 characters, without one-letter words and without the stop words
// (given folded). In order of appearance, repeats kept.
std::vector<std::string> IndexWords(std::string_view oem, const std::set<std::string>& stop_words);

// `text` with every <...> tag replaced by a blank, for indexing HTML notes.
std::string StripTags(std::string_view text);

}  // namespace velor::tariffsrc
