// One archive entry's data as it is stored (read raw from the reader):
// decrypted when the entry is encrypted (traditional zip encryption),
// inflated or copied, and checked against the entry's CRC and sizes. What
// comes out goes to a sink; nothing is trusted until Finish says 0.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>

#include "zipcrypt.h"

namespace velor::updater {

inline constexpr int kZipOk = 0;
inline constexpr int kZipEndOfList = -100;
inline constexpr int kZipFileError = -1;
inline constexpr int kZipBadParameter = -102;
inline constexpr int kZipBadArchive = -103;
inline constexpr int kZipInternal = -104;
inline constexpr int kZipCrcError = -105;

// What the decoder needs to know of the entry.
struct EntryFacts {
  int method = 0;                  // 0 stored, 8 deflated
  bool encrypted = false;          // flag bit 0
  bool descriptor = false;         // flag bit 3: the check byte is the time's high byte
  std::uint32_t crc = 0;
  std::uint32_t dosTime = 0;       // the entry's DOS date << 16 | time
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;          // uncompressed
};

class EntryDecoder {
 public:
  // Returns 0 or the sink's failure, which stops the decoding.
  using Sink = std::function<int(const unsigned char* data, std::size_t count)>;

  // `password` is used for encrypted entries only.
  EntryDecoder(const EntryFacts& facts, const char* password, Sink sink);
  ~EntryDecoder();
  EntryDecoder(const EntryDecoder&) = delete;
  EntryDecoder& operator=(const EntryDecoder&) = delete;

  // Stored bytes in order. 0; -105 for a wrong password, bad compressed
  // data or more output than the entry declares; -103 for a method other
  // than stored or deflated; or the sink's failure. After a failure every
  // call returns it again.
  int Feed(const unsigned char* data, std::size_t count);
  // The end of the stored bytes: 0 when the output has exactly the declared
  // size and CRC (and the deflate stream ended), else -105.
  int Finish();

 private:
  int Emit(const unsigned char* data, std::size_t count);
  int Fail(int code) { return failure_ = code; }

  EntryFacts facts_;
  Sink sink_;
  VelorZipKeys keys_{};
  unsigned char header_[12]{};
  std::size_t headerHave_ = 0;
  z_stream z_{};
  bool zReady_ = false;
  bool zEnded_ = false;
  std::uint32_t crc_ = 0;
  std::uint64_t out_ = 0;
  int failure_ = 0;
  std::string scratch_;
};

}  // namespace velor::updater
