/*
 * Decodes one zip entry piece by piece: Feed decrypts and inflates or copies the bytes, Emit
 * counts them, adds them to the CRC and hands them to the sink, and Finish compares the totals.
 * The first failure stays in failure_ and answers all later calls, including one from the
 * constructor.
 */
#include "zip_entry.h"

#include <cstring>

namespace velor::updater {

EntryDecoder::EntryDecoder(const EntryFacts& facts, const char* password, Sink sink)
    : facts_(facts), sink_(std::move(sink)) {
  crc_ = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  if (facts_.method != 0 && facts_.method != Z_DEFLATED) {
    failure_ = kZipBadArchive;
    return;
  }
  if (facts_.encrypted) velor_zip_init_keys(&keys_, password ? password : "");
  if (facts_.method == Z_DEFLATED) {
    // Negative window bits select raw deflate, as zip entries carry no zlib header.
    if (inflateInit2(&z_, -MAX_WBITS) != Z_OK) {
      failure_ = kZipInternal;
      return;
    }
    zReady_ = true;
  }
}

EntryDecoder::~EntryDecoder() {
  if (zReady_) inflateEnd(&z_);
}

int EntryDecoder::Emit(const unsigned char* data, std::size_t count) {
  if (count == 0) return 0;
  // Written as a subtraction so that no sum can overflow; out_ never passes size. With size 10 and
  // 8 bytes out, a count of 3 exceeds the 2 left and fails.
  if (count > facts_.size - out_) return Fail(kZipCrcError);  // past the declared size
  out_ += count;
  crc_ = static_cast<std::uint32_t>(crc32(crc_, data, static_cast<uInt>(count)));
  int code = sink_(data, count);
  return code != 0 ? Fail(code) : 0;
}

int EntryDecoder::Feed(const unsigned char* data, std::size_t count) {
  if (failure_ != 0) return failure_;
  if (facts_.encrypted) {
    // The 12-byte header first: its last byte checks the password.
    while (headerHave_ < sizeof header_ && count > 0) {
      header_[headerHave_++] = *data++;
      --count;
      if (headerHave_ == sizeof header_) {
        velor_zip_decrypt(&keys_, header_, sizeof header_);
        // One byte is compared: a dosTime of 0x5A216B40 gives 0x6B, a crc of 0x12345678 gives
        // 0x12.
        unsigned check = facts_.descriptor ? (facts_.dosTime >> 8) & 0xFF : facts_.crc >> 24;
        if (header_[11] != check) return Fail(kZipCrcError);
      }
    }
    if (count == 0) return 0;
    scratch_.assign(reinterpret_cast<const char*>(data), count);
    velor_zip_decrypt(&keys_, reinterpret_cast<unsigned char*>(scratch_.data()), count);
    data = reinterpret_cast<const unsigned char*>(scratch_.data());
  }
  if (count == 0) return 0;
  if (facts_.method == 0) return Emit(data, count);
  if (zEnded_) return Fail(kZipCrcError);  // bytes behind the end of the stream
  unsigned char out[32768];
  z_.next_in = const_cast<unsigned char*>(data);
  z_.avail_in = static_cast<uInt>(count);
  for (;;) {
    z_.next_out = out;
    z_.avail_out = sizeof out;
    int rc = inflate(&z_, Z_NO_FLUSH);
    if (rc == Z_STREAM_END)
      zEnded_ = true;
    else if (rc != Z_OK && rc != Z_BUF_ERROR)
      return Fail(kZipCrcError);
    std::size_t produced = sizeof out - z_.avail_out;
    if (int code = Emit(out, produced); code != 0) return code;
    if (zEnded_) {
      if (z_.avail_in > 0) return Fail(kZipCrcError);  // bytes behind the stream's end
      break;
    }
    // A full output buffer may mean that inflate holds more, so the loop goes round again even
    // with no input left. If nothing was pending, that turn produces 0 bytes and stops here.
    if (z_.avail_in == 0 && z_.avail_out != 0) break;  // wants more input
    if (rc == Z_BUF_ERROR && produced == 0) return Fail(kZipCrcError);  // no progress
  }
  return 0;
}

int EntryDecoder::Finish() {
  if (failure_ != 0) return failure_;
  if (facts_.encrypted && headerHave_ < sizeof header_) return Fail(kZipCrcError);
  if (facts_.method == Z_DEFLATED && !zEnded_) return Fail(kZipCrcError);
  if (out_ != facts_.size || crc_ != facts_.crc) return Fail(kZipCrcError);
  return 0;
}

}  // namespace velor::updater
