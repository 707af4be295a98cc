// vask32: the duty library. Parses the duty text of one tariff code into a
// measure record (ACode) and answers questions about the parsed duties.
//
// Layout of the measure record. The main program reads ACode at fixed byte
// offsets, so every record below is packed (alignment 1), little-endian, and
// each size and offset is pinned by a static_assert. Where the record holds
// a pointer, the 4-byte cell holds a 32-bit reference instead (0 for none):
//  - a duty line is referenced by its byte offset in ACode:
//    kACodeLinesOffset + kADutySize * index;
//  - a block in the pools (a sum block or a text) by
//    (pool number + 1) << 16 | offset in that pool.
// Line references are below 65536 and pool references at or above it, so a
// reference says by itself what it points at. The pools hang off a native
// frame around the record (ACodeFrame below); cell 23033 of the record holds
// a fixed non-zero tag. Readers go through the inline resolvers at the end of
// this header and never through a raw cell.
//
// All texts are single-byte code page 850 texts ending in a NUL; a field of N
// bytes holds at most N-1 characters.
//
// Records (offsets in bytes):
//  ACode (23037):  0 seven AOrigin in group order C,E,M,L,T,1,2 | 15323 100
//    ADuty | 22423 line count | 22424 code text | 22455 field 1 | 22486 field
//    2 | 22517 field 6 (supplementary unit) | 22548 field 7 (VAT, or IGIC
//    from the Canary record) | 22579 field 8 (excise) | 22610/22641/22672
//    fields 3/4/5 (trade regime of C / E,M,L / T,1,2) | 22703 62 unused |
//    22765/22796/22827 Canary fields 3/4/5 | 22858 APIC | 22889/22920/22951
//    AIEM of C / E / the rest | 22982 franchise flag 1 | 22983 flag 2 |
//    22984 export trade regime ("RCE") | 23015 18 unused | 23033 tag.
//    Every text field is 31 bytes.
//  AOrigin (2189): 0 main list 100 x line ref (slot 0 the group's main line)
//    | 400 "&" list 99 x line ref | 796 "%" list 99 x line ref | 1192 100 x
//    text ref, country texts of main-list entries (slot 0 unused) | 1592 99
//    x text ref, "%" texts | 1988 99 x 2 "&" codes (char, NUL) | 2186 main
//    count | 2187 "&" count | 2188 "%" count.
//  ADuty (71): 0 duty sum block ref | 4 first bound sum block ref | 8 second
//    bound ref | 12 first bound kind | 13 second bound kind | 14 note count
//    (signed) | 18 10 x note number (signed) | 58 order number (6 digits,
//    NUL) | 65 final-stage index (8) | 66 digit value of character 1 | 67 of
//    character 2 | 68 "Y" flag | 69 origin index | 70 unused.
//  Sum block (693): nine ASum, stages 0 (base) .. 8 (final).
//  ASum (77): 0 summand count (0..4) | 1 four ASummand.
//  ASummand (19): 0 kind (0 percentage, 1 levy code, 2 amount per unit) | 1
//    number text (11) | 12 unit or levy character | 13 qualifier (5) | 18
//    "@" flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the measure record is read at fixed little-endian offsets");

// A 4-byte little-endian cell at any alignment. Read and written through
// memcpy so that no misaligned pointer to a multi-byte value ever exists.
struct VaskCell32 {
  unsigned char bytes[4];
  std::uint32_t get() const {
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
  }
  std::int32_t get_signed() const {
    std::int32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
  }
  void set(std::uint32_t v) { std::memcpy(bytes, &v, 4); }
  void set_signed(std::int32_t v) { std::memcpy(bytes, &v, 4); }
};
static_assert(sizeof(VaskCell32) == 4 && alignof(VaskCell32) == 1);

#pragma pack(push, 1)

struct ASummand {
  unsigned char kind;     // 0 percentage, 1 levy code, 2 amount per unit
  char number[11];        // digits, optional ",digits"; empty for a levy code
  unsigned char unit;     // unit (kind 2) or levy code (kind 1); 0 for kind 0
  char qualifier[5];      // "(...)" of at most 4 characters, or empty
  unsigned char at_flag;  // 1 when marked with "@"
};

struct ASum {
  unsigned char count;  // summands used, 0..4; 0 means the sum is absent
  ASummand summand[4];
};

struct ADuty {
  VaskCell32 duty;              // sum block of the duty, never 0 once parsed
  VaskCell32 bound[2];          // sum blocks of the two bounds, or 0
  unsigned char bound_kind[2];  // 0 none, 1 "mp", 2 "MP", 3 "me", 4 "ME" (text may give others)
  VaskCell32 note_count;        // 0..10
  VaskCell32 notes[10];         // in the order written
  char order[7];                // six digits and a NUL, or empty
  unsigned char final_stage;    // always 8
  unsigned char digit1;         // the line's second character less '0'
  unsigned char digit2;         // the line's third character less '0'
  unsigned char y_flag;         // 1 when the line's fourth character is 'Y'
  unsigned char origin;         // group index of the line's letter, 0..6
  unsigned char unused;
};

struct AOrigin {
  VaskCell32 main[100];      // slot 0 the main line (may be 0), then "!" entries
  VaskCell32 amp[99];        // "&" entries
  VaskCell32 pct[99];        // "%" entries
  VaskCell32 country[100];   // country texts of main-list entries (slot 0 unused)
  VaskCell32 pct_text[99];   // texts of "%" entries
  char amp_code[99][2];      // code of each "&" entry, then a NUL
  unsigned char main_count;  // 1 once the group's section is read
  unsigned char amp_count;
  unsigned char pct_count;
};

struct ACode {
  AOrigin origin[7];  // C, E, M, L, T, 1, 2
  ADuty line[100];    // in text order
  unsigned char line_count;
  char code[31];  // first 11 characters, blanks removed, dots inserted
  char field1[31];
  char field2[31];
  char field6[31];  // supplementary unit
  char field7[31];  // VAT rate, or the Canary record's IGIC rate
  char field8[31];  // excise
  char field3[31];  // trade regime of group C
  char field4[31];  // trade regime of groups E, M, L
  char field5[31];  // trade regime of groups T, 1, 2
  char unused1[62];
  char can_field3[31];
  char can_field4[31];
  char can_field5[31];
  char apic[31];
  char aiem_c[31];
  char aiem_e[31];
  char aiem_rest[31];
  unsigned char franchise1;
  unsigned char franchise2;
  char rce[31];  // export trade regime
  char unused2[18];
  VaskCell32 tag;  // kACodeTag while the record is alive
};

#pragma pack(pop)

// Sizes and offsets fixed by the interface with the main program.
inline constexpr std::size_t kASummandSize = 19;
inline constexpr std::size_t kASumSize = 77;
inline constexpr int kStageCount = 9;
inline constexpr int kFinalStage = 8;
inline constexpr std::size_t kSumBlockSize = kASumSize * kStageCount;  // 693
inline constexpr std::size_t kADutySize = 71;
inline constexpr std::size_t kAOriginSize = 2189;
inline constexpr std::size_t kACodeSize = 23037;
inline constexpr std::size_t kACodeLinesOffset = 15323;
inline constexpr int kMaxLines = 100;
inline constexpr int kMainSlots = 100;
inline constexpr int kListSlots = 99;
inline constexpr int kMaxNotes = 10;
inline constexpr std::uint32_t kACodeTag = 0x4B534156;  // "VASK"

static_assert(sizeof(ASummand) == kASummandSize);
static_assert(offsetof(ASummand, number) == 1 && offsetof(ASummand, unit) == 12 &&
              offsetof(ASummand, qualifier) == 13 && offsetof(ASummand, at_flag) == 18);
static_assert(sizeof(ASum) == kASumSize && offsetof(ASum, summand) == 1);
static_assert(sizeof(ADuty) == kADutySize);
static_assert(offsetof(ADuty, bound) == 4 && offsetof(ADuty, bound_kind) == 12 &&
              offsetof(ADuty, note_count) == 14 && offsetof(ADuty, notes) == 18 &&
              offsetof(ADuty, order) == 58 && offsetof(ADuty, final_stage) == 65 &&
              offsetof(ADuty, digit1) == 66 && offsetof(ADuty, digit2) == 67 &&
              offsetof(ADuty, y_flag) == 68 && offsetof(ADuty, origin) == 69 &&
              offsetof(ADuty, unused) == 70);
static_assert(sizeof(AOrigin) == kAOriginSize);
static_assert(offsetof(AOrigin, amp) == 400 && offsetof(AOrigin, pct) == 796 &&
              offsetof(AOrigin, country) == 1192 && offsetof(AOrigin, pct_text) == 1592 &&
              offsetof(AOrigin, amp_code) == 1988 && offsetof(AOrigin, main_count) == 2186 &&
              offsetof(AOrigin, amp_count) == 2187 && offsetof(AOrigin, pct_count) == 2188);
static_assert(sizeof(ACode) == kACodeSize);
static_assert(offsetof(ACode, line) == kACodeLinesOffset && offsetof(ACode, line_count) == 22423 &&
              offsetof(ACode, code) == 22424 && offsetof(ACode, field1) == 22455 &&
              offsetof(ACode, field2) == 22486 && offsetof(ACode, field6) == 22517 &&
              offsetof(ACode, field7) == 22548 && offsetof(ACode, field8) == 22579 &&
              offsetof(ACode, field3) == 22610 && offsetof(ACode, field4) == 22641 &&
              offsetof(ACode, field5) == 22672 && offsetof(ACode, unused1) == 22703 &&
              offsetof(ACode, can_field3) == 22765 && offsetof(ACode, can_field4) == 22796 &&
              offsetof(ACode, can_field5) == 22827 && offsetof(ACode, apic) == 22858 &&
              offsetof(ACode, aiem_c) == 22889 && offsetof(ACode, aiem_e) == 22920 &&
              offsetof(ACode, aiem_rest) == 22951 && offsetof(ACode, franchise1) == 22982 &&
              offsetof(ACode, franchise2) == 22983 && offsetof(ACode, rce) == 22984 &&
              offsetof(ACode, unused2) == 23015 && offsetof(ACode, tag) == 23033);
static_assert(alignof(ACode) == 1 && alignof(ADuty) == 1 && alignof(ASum) == 1);

// Pool memory: the variable parts of a record (sum blocks, country texts)
// live in 65535-byte zero-filled buffers. A request of n bytes is taken from
// the first pool whose used count plus n is below its size.
inline constexpr std::size_t kAgrPoolSize = 65535;

struct AgrPool {
  unsigned char* buffer;  // kAgrPoolSize zero-filled bytes
  std::uint16_t used;     // bytes handed out since the last clear
  std::uint16_t size;     // kAgrPoolSize
};

// The most pool memory one parsed record can need: three sum blocks for each
// of 100 lines, and per group 99 country texts of "!" entries (64 letters
// become 32 codes with 31 commas and a NUL) and 99 "%" texts (a 2-character
// prefix and 31 codes with 30 commas and a NUL).
inline constexpr std::size_t kWorstPoolBytes =
    kMaxLines * 3 * kSumBlockSize + 7 * kListSlots * (96 + 95);
inline constexpr int kAgrMaxPools = 8;
// First fit wastes less than one request (a sum block is the largest) at the
// end of each pool, so kAgrMaxPools pools hold the worst record.
static_assert(kAgrMaxPools * (kAgrPoolSize - kSumBlockSize) >= kWorstPoolBytes);
static_assert(kAgrMaxPools < 255, "pool numbers must fit the reference's upper half");

// The pool table of one record, a fixed-size block of its own.
struct AgrPoolList {
  int count;  // pools in use, in creation order
  AgrPool* pool[kAgrMaxPools];
};

// What ACodeAlloc really allocates: the record the caller sees at the start,
// then the native part that only the library and the resolvers touch.
struct ACodeFrame {
  ACode record;
  AgrPoolList* pools;
  // Set when the record was written outside the parser's counted lists (a
  // line copied to any place): the next parse then clears it whole.
  bool clear_whole;
};
static_assert(offsetof(ACodeFrame, record) == 0);

// Reference resolvers: the only way through a reference cell. Each returns
// nullptr for 0 and for a reference that does not point where its kind lives.
// Pointers stay valid until the next parse into, or the free of, the record.

inline const ACodeFrame* VaskFrame(const ACode* ac) {
  return reinterpret_cast<const ACodeFrame*>(ac);
}

// The reference of line i (0..99).
inline constexpr std::uint32_t VaskLineRef(int i) {
  return static_cast<std::uint32_t>(kACodeLinesOffset + kADutySize * i);
}

// The index of the line a reference names, or -1.
inline int VaskLineIndex(std::uint32_t ref) {
  if (ref < kACodeLinesOffset || ref >= 65536) return -1;
  std::uint32_t rel = ref - kACodeLinesOffset;
  if (rel % kADutySize != 0 || rel / kADutySize >= kMaxLines) return -1;
  return static_cast<int>(rel / kADutySize);
}

inline const ADuty* VaskLine(const ACode* ac, std::uint32_t ref) {
  int i = VaskLineIndex(ref);
  return i < 0 ? nullptr : &ac->line[i];
}
inline ADuty* VaskLine(ACode* ac, std::uint32_t ref) {
  int i = VaskLineIndex(ref);
  return i < 0 ? nullptr : &ac->line[i];
}

// Start of `size` bytes of a pool that `ref` names, or nullptr.
inline unsigned char* VaskPoolBytes(const ACode* ac, std::uint32_t ref, std::size_t size) {
  std::uint32_t number = ref >> 16;
  std::uint32_t offset = ref & 0xFFFF;
  if (number == 0) return nullptr;
  const AgrPoolList* list = VaskFrame(ac)->pools;
  if (list == nullptr || static_cast<int>(number - 1) >= list->count) return nullptr;
  const AgrPool* pool = list->pool[number - 1];
  if (offset + size > pool->size) return nullptr;
  return pool->buffer + offset;
}

// The nine stages of a sum block (index with 0..8), or nullptr.
inline ASum* VaskSumBlock(const ACode* ac, std::uint32_t ref) {
  return reinterpret_cast<ASum*>(VaskPoolBytes(ac, ref, kSumBlockSize));
}

// A text in the pools, or nullptr.
inline const char* VaskText(const ACode* ac, std::uint32_t ref) {
  return reinterpret_cast<const char*>(VaskPoolBytes(ac, ref, 1));
}

// The exported interface (names undecorated). Texts are code page 850.
#define VASK32_API __attribute__((visibility("default")))
extern "C" {

// A new zero-filled record with one empty pool. The argument is not read.
VASK32_API ACode* ACodeAlloc(int unused);
// Zero-fills the record except its tag, and empties every pool; the pools
// stay allocated. requires: ac is a record from ACodeAlloc.
VASK32_API void ACodeClear(ACode* ac);
// Frees the record and its pools; NULL is ignored.
VASK32_API void ACodeFree(ACode* ac);

// Clears the record and parses a main duty record into it. `text` is the
// record (11-byte code key, 3-byte reference, duty text) followed by a NUL;
// the reference bytes may be 0. A nonzero `zero_base` applies the zero-base
// rules. The fourth argument is not read. Returns 0 or an error number; on an
// error the record keeps what was parsed so far.
VASK32_API int ReadACode(const char* text, ACode* ac, unsigned char zero_base, int unused);
// Adds a Canary record (11-byte code key and text, then a NUL) to a record
// that ReadACode has just filled. Returns 0 or an error number.
VASK32_API int ReadACodeCAN(const char* text, ACode* ac);

// 0 equal, 1 a greater, -1 a smaller, 2 not comparable.
VASK32_API int CompareASum(ASum* a, ASum* b);
// The preference-key digit "0".."4" of a line of `ac` for a country (a
// 2-letter code, empty or NULL). The third argument is not read.
VASK32_API const char* AgrGetClaveLiq(ACode* ac, ADuty* line, int origin, const char* country);
// "", "mp", "MP", "me", "ME" for bound kinds 0..4; "" above.
VASK32_API const char* AgrMinName(unsigned kind);
// Column i+1 of row 0 of a list (rows ';', columns tab) into dest; NULL when
// missing or when its length is not below capacity.
VASK32_API char* AgrGetUnit(const char* list, int i, char* dest, int capacity);
VASK32_API char* AgrGetExac(const char* list, int i, char* dest, int capacity);
// Column `column` of row `row` into dest, NULL when missing. dest must hold
// strlen(list) + 1 bytes.
VASK32_API char* AgrGetIEData(const char* list, int row, int column, char* dest);
// Number of rows of a list.
VASK32_API int AgrGetIENotaCount(const char* list);

}  // extern "C"
