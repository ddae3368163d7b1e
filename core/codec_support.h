#pragma once

#include <cstdint>
#include <span>

#include "core/text_codec.h"

// Pieces the game text and braille codecs share.
namespace korvex::codec_support {

// The value of a hexadecimal digit (either case), or -1.
inline int HexDigitValue(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  return -1;
}

// Where counting and encoding put their bytes: counting only counts; encoding
// writes into the buffer and refuses to run past its end.
class ByteSink {
 public:
  ByteSink(std::span<std::uint8_t> buffer, bool encoding) : buffer_(buffer), encoding_(encoding) {}

  void Put(std::uint8_t byte) {
    if (encoding_) {
      if (result_.written >= buffer_.size()) {
        result_.ok = false;
        result_.buffer_full = true;
        return;
      }
      buffer_[result_.written] = byte;
    }
    ++result_.written;
  }
  // The end marker: written by encoding, not counted by counting.
  void PutEnd() {
    if (encoding_) Put(0xFF);
  }
  // A character the codec cannot hold: encoding fails, counting takes one byte.
  void PutUnencodable(std::size_t position, char32_t character) {
    if (!encoding_) {
      Put(0x00);
      return;
    }
    result_.ok = false;
    result_.bad_position = position;
    result_.bad_character = character;
  }

  bool Ok() const { return result_.ok; }
  const EncodeResult& Result() const { return result_; }

 private:
  std::span<std::uint8_t> buffer_;
  bool encoding_;
  EncodeResult result_;
};

}  // namespace korvex::codec_support
