// TBuffer: the byte-array twin of TString. A copy-on-write array of
// arbitrary bytes (zero bytes included) without terminator and without
// change events, that receives variable-length records of the database
// engine and expands their LZW-compressed contents in place (TLzw).
//
// Positions are 0-based; a position that is not below the length raises
// ETBufferError 5024 (compared without sign). Every changing operation tests
// the growth first (the length must stay below 2147483631, else 5026), then
// makes the storage private (copy on write), reserves, and changes.
//
// Main thread only; a storage is not shared between threads.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/exceptions.h"
#include "foundation/object.h"
#include "foundation/shared_block.h"
#include "foundation/tstring.h"

struct DbHandle;  // an open file of the database engine (brix32.h)

namespace velor::foundation {

// Raised by TBuffer: 5024 "TBuffer: Nulo o fuera de rango", 5026
// "TBuffer: Tamaño mayor del permitido por el sistema".
class ETBufferError : public ENumberedError {
 public:
  VELOR_EXCEPTION(ETBufferError)
  using ENumberedError::ENumberedError;
};

// The storage rules of TBuffer: no terminator; an enlarged block grows by at
// least a quarter, and only a new block is zero-filled (the bytes an
// enlargement adds are left untouched, so that the pages beyond what the
// buffer fills are never made resident); 5026 for a size at the limit, 5028
// when a storage dies shared.
struct TBufferBlockRules {
  static constexpr std::size_t kTerminator = 0;
  static constexpr std::size_t kGrowthDivisor = 4;
  static constexpr bool kZeroEnlargement = false;
  static constexpr int kKeptMessage = 5028;
  [[noreturn]] static void TooLarge() { throw ETBufferError(5026); }
};

// The shared storage of one or more TBuffer objects (see shared_block.h).
class TBaseBuffer : public SharedBlock<std::uint8_t, TBufferBlockRules> {};

class TBuffer : public TPersistent {
 public:
  VELOR_CLASS(TBuffer)

  TBuffer();
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;
  ~TBuffer() override;

  // A new buffer with its own copy of the bytes.
  std::unique_ptr<TBuffer> Clone() const;
  // A new buffer on the same storage (reference count + 1); the first change
  // of either one gives it its own copy.
  std::unique_ptr<TBuffer> Share();
  // A TBuffer source: SetBuffer; other classes: TPersistent's behaviour.
  void Assign(const TPersistent& source) override;

  std::uint32_t Length() const { return storage_->length; }
  // The bytes (nil before the first reservation); valid until the buffer
  // next changes.
  const std::uint8_t* Data() const { return storage_->data; }
  std::uint32_t Capacity() const { return storage_->capacity; }
  std::int32_t RefCount() const { return storage_->refCount; }
  // requires: pos below the length (5024).
  std::uint8_t GetByte(std::int32_t pos) const;

  // Reserves n bytes.
  void SetCapacity(std::uint32_t n);
  // When the storage is shared, moves this buffer onto a private copy.
  void MakeUnique();
  // Length 0 (the capacity stays).
  TBuffer& Clear();
  // The private bytes with room for at least n, for a caller that fills
  // them in place and then sets the length (the content stays as it was).
  std::uint8_t* WritableData(std::uint32_t n) {
    // Inline: a record read asks for its buffer on every read.
    if (storage_->refCount < 2 && storage_->data && storage_->capacity >= n) return storage_->data;
    return MakeWritable(n);
  }
  // The length after such a fill. requires: n <= Capacity() (5024).
  void SetLength(std::uint32_t n);
  // Content = n bytes from p (nil or 0: empty).
  void SetData(const void* p, std::uint32_t n);
  // Content = other's bytes; nothing when other is this buffer.
  TBuffer& SetBuffer(const TBuffer& other);
  // Appends n bytes (nil or 0: nothing).
  TBuffer& Append(const void* p, std::uint32_t n);
  // Appends n copies of the byte (0 allowed); n = 0: nothing.
  void AppendFill(std::uint8_t byte, std::uint32_t n);

  // requires (all three): start below the length (5024).
  // The first `byte` at or after start.
  bool FindByte(std::int32_t start, std::uint8_t byte, std::int32_t& pos) const;
  // The first occurrence of text (case-sensitive) at or after start; nil or
  // empty text: pos = start and true.
  bool FindFrom(std::int32_t start, const char* text, std::int32_t& pos) const;
  bool Find(const char* text, std::int32_t& pos) const { return FindFrom(0, text, pos); }
  // The first position at or after start without a blank (0x20), or the
  // length.
  void SkipSpaces(std::int32_t start, std::int32_t& pos) const;

  // Replaces every occurrence of find by repl, resuming after each inserted
  // replacement; nil or empty find gives 0, nil repl counts as empty.
  // Returns the count.
  int ReplaceAll(const char* find, const char* repl);
  // Drops trailing CR and LF bytes.
  void TrimLineEnds();
  // Removes min(n, length - pos) bytes; n = 0: nothing; else pos below the
  // length (5024).
  void Delete(std::int32_t pos, std::uint32_t n);
  // Converts the bytes in place from the OEM (850) to the ANSI (1252) page.
  void OemToAnsi();
  // pos equal to the length clears str; else pos below the length (5024).
  // n = 0 means to the end, else min(n, length - pos) bytes; the copy also
  // stops at a zero byte.
  void CopyText(TString& str, std::int32_t pos, std::uint32_t n) const;

  // Replaces the bytes by their LZW-decoded form; returns the decoder's
  // result. Shows the busy cursor meanwhile (restored on every path). An
  // ELzwError passes on; the buffer then holds the bytes decoded and flushed
  // before it.
  bool Expand();

  // Reads the current record of an open engine file from byte `offset` to
  // its end (`record_length` as the engine reported it): the buffer then
  // holds those bytes, with room for one more. The engine's code is
  // returned unchanged; the length changes only when it is 0. An offset at
  // or past the record length empties the buffer and returns 0. Defined
  // apart (buffer_record.cc): only programs that link the engine use it.
  std::int32_t ReadRecord(DbHandle* handle, std::uint16_t record_length, std::uint16_t offset);

 private:
  void CheckPos(std::int32_t pos) const;
  // WritableData's reservation.
  std::uint8_t* MakeWritable(std::uint32_t n);
  // Tests that the length can grow by n (5026), makes the storage private
  // and reserves room for the new length.
  TBaseBuffer& BeginChange(std::uint64_t grow);

  TBaseBuffer* storage_;
};

}  // namespace velor::foundation
