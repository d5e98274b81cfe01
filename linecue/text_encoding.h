// The encodings in which Notepad saves a text file: UTF-8 with or without a
// byte-order mark, and UTF-16, little- or big-endian, with one.
#pragma once

#include <string>
#include <string_view>

enum class TextEncoding { kUtf8, kUtf16Le, kUtf16Be };

// The encoding that the mark at the start of a file's first bytes names, UTF-8
// when there is none; the mark is taken off the bytes.
TextEncoding take_byte_order_mark(std::string_view& first_bytes);

// UTF-16 to UTF-8, the bytes given in pieces cut anywhere: a unit or a
// surrogate pair cut between two pieces is decoded whole with the later one.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool big_endian) : big_endian_(big_endian) {}

  // Appends what the bytes complete to out; a surrogate without its other half
  // becomes U+FFFD, but one waiting at the end of the text is lost with it.
  void decode(std::string_view bytes, std::string& out);

 private:
  void put(unsigned unit, std::string& out);

  bool big_endian_;
  int held_byte_ = -1;           // the first byte of a unit cut between pieces
  unsigned high_surrogate_ = 0;  // waiting for its low half
};
