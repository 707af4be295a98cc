// Internals of the duty library shared by its own sources and its tests:
// the fatal reporter, the pool allocator and its test seams, and the sum
// helpers that the parser and the comparison both use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vask32.h"

namespace vask {

// Writes `message` to the standard error stream and ends the process with
// exit status 2. For internal failures only, never for data.
[[noreturn]] void Fatal(const char* message);

// Test seams. The allocator replaces calloc for every allocation the library
// makes (a null function restores calloc); the pool limit lowers the number
// of pools one record may have (0 restores kAgrMaxPools).
using AllocFn = void* (*)(std::size_t count, std::size_t size);
void SetAllocatorForTesting(AllocFn fn);
void SetPoolLimitForTesting(int limit);

// What ReadACode starts from: the record as ACodeClear leaves it. Only what
// a parse writes is cleared: the lines below the line count, the list slots
// below each group's counts, the fixed fields and the used pool bytes (the
// whole record after a write outside those, see ACodeFrame::clear_whole).
// requires: ac is a record from ACodeAlloc.
void ClearForParse(ACode* ac);

// A new pool: zero-filled buffer, used 0, size kAgrPoolSize. Fatal without memory.
AgrPool* AllocAgrPool();
// n bytes from the pools of `ac` as a reference (0 when no pool can hold them:
// n >= kAgrPoolSize, or the pool limit is reached). The bytes are zero.
std::uint32_t AgrAlloc(std::size_t n, ACode* ac);
// A sum block from the pools, or 0.
std::uint32_t AgrAllocSumBlock(ACode* ac);
// A pool copy of text[0..length) with its NUL, or 0.
std::uint32_t AgrStrDup(const char* text, std::size_t length, ACode* ac);

// A summand's number text read as a decimal; the first ',' or '.' is the
// decimal point; reading stops at the first other non-digit.
double SummandValue(const ASummand& s);
// 0 when |x - y| < 2^-52, else 1 or -1 by the sign of x - y.
int CompareValues(double x, double y);
// True for a sum of one percentage whose number text is "0".
bool SumIsZero(const ASum& s);
// Sets a sum to the single percentage "0".
void SetSumZero(ASum& s);

// Column `column` of row `row` of a list (rows ';', columns tab) copied into
// dest when it exists and its length is below `capacity`; else nullptr.
char* GetListPart(const char* list, int row, int column, char* dest, std::size_t capacity);

// CompareASum's first two steps only (percentages and amounts per unit).
int CompareASumNoLevy(const ASum* a, const ASum* b);

}  // namespace vask
