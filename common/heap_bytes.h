// Byte buffers from malloc, which says null where new would throw, and lets a
// buffer grow with realloc.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

struct FreeBytes {
  void operator()(char* p) const { std::free(p); }
};

using HeapBytes = std::unique_ptr<char, FreeBytes>;

// Null when the memory cannot be had. Not set to zeros: bytes are written
// before they are read, so untouched pages cost nothing.
inline HeapBytes allocate_bytes(std::size_t size) {
  return HeapBytes(static_cast<char*>(std::malloc(size)));
}
