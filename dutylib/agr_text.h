// Small text helpers of the duty library, kept with it though no export uses
// them. Texts are NUL-terminated cp850 bytes; comparisons are byte-exact
// (no case folding). A blank is a space or a tab.
#pragma once

#include <cstddef>

namespace vask {

// The position after `prefix` when `text` starts with it (the text itself for
// an empty prefix), else nullptr. Null arguments give nullptr.
const char* AgrPrefix(const char* text, const char* prefix);
// The position of `suffix` when `text` ends with it (the end of the text for
// an empty suffix), else nullptr. Null arguments give nullptr.
const char* AgrSuffix(const char* text, const char* suffix);
// The first character of `text` that is not a blank (its end when it is all
// blanks); nullptr for nullptr.
const char* AgrSkipBlanks(const char* text);

// Hands out a text in pieces of at most `width` characters (width < 1 counts
// as 1). A call with a text starts over with it; a call with nullptr goes on
// from where the previous piece ended. A piece ends:
//   - before a line feed within the width (a CR right before it is left out
//     and the line feed skipped), so an empty line gives an empty piece;
//   - else, when the rest is longer than the width, at the last blank within
//     width + 1 characters: blanks at the end of the piece are left out and
//     the blanks after it skipped (a piece that would be blanks only is cut
//     at the width instead);
//   - else it is cut at the width.
// Returns the piece's start with its length in *length (may be null), or
// nullptr (length 0) when nothing is left. The text must stay valid while it
// is handed out. The running position is one per process: not for concurrent
// use, and a second text started in between loses the first.
const char* AgrNextPiece(const char* text, int width, int* length);

// The number of pieces AgrNextPiece hands out for `text`: all of them of at
// most `width` characters, or the first of at most `first` and the others of
// at most `further`. 0 for an empty or null text. Leaves the running position
// of AgrNextPiece alone.
int AgrPieceCount(const char* text, int width);
int AgrPieceCount(const char* text, int first, int further);

// Replaces every occurrence of `pattern` (not empty) in `text`, a buffer of
// `capacity` bytes with its NUL, by `replacement`, scanning on after each
// inserted text (which is never searched again). Returns the number of
// replacements; when the result would not fit in the buffer, returns -1 and
// leaves the text as it was. Null arguments or an empty pattern give 0.
int AgrReplaceAll(char* text, std::size_t capacity, const char* pattern, const char* replacement);

}  // namespace vask
