// A growable byte buffer for saved state. Put appends a value's bytes in the machine's own
// representation (little-endian on every machine we build for); Get reads a value at a byte
// position and yields the position after it, or -1 with the value zeroed when the position is
// negative or too few bytes remain. Not thread-safe: one chunk belongs to one call.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "saved-state chunks are little-endian; this machine is not");

class IByteChunk {
 public:
  IByteChunk() = default;
  IByteChunk(const void* data, int size) { PutBytes(data, size); }

  template <class T>
  int Put(const T* value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(value, static_cast<int>(sizeof(T)));
  }

  template <class T>
  int Get(T* value, int startPos) const {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(value, static_cast<int>(sizeof(T)), startPos);
  }

  // Appends `size` bytes; returns the new size.
  int PutBytes(const void* data, int size) {
    if (size > 0) {
      // Grown, then copied into: GCC 12 mistakes an inlined insert at the end of a vector that
      // may be empty for a write past its end (-Wstringop-overflow) in optimised builds.
      const size_t end = mBytes.size();
      mBytes.resize(end + static_cast<size_t>(size));
      std::memcpy(mBytes.data() + end, data, static_cast<size_t>(size));
    }
    return Size();
  }

  // Copies `size` bytes from `startPos`; returns the position after them, or -1 (and zeroes the
  // destination) when they are not all there.
  int GetBytes(void* data, int size, int startPos) const {
    if (startPos < 0 || size < 0 ||
        static_cast<int64_t>(startPos) + size > static_cast<int64_t>(mBytes.size())) {
      if (size > 0) std::memset(data, 0, static_cast<size_t>(size));
      return -1;
    }
    if (size > 0) std::memcpy(data, mBytes.data() + startPos, static_cast<size_t>(size));
    return startPos + size;
  }

  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetData() const { return mBytes.data(); }
  uint8_t* GetData() { return mBytes.data(); }
  void Clear() { mBytes.clear(); }
  void Resize(int size) { mBytes.resize(size > 0 ? static_cast<size_t>(size) : 0); }
  bool IsEqual(const IByteChunk& other) const { return mBytes == other.mBytes; }

 private:
  std::vector<uint8_t> mBytes;
};
