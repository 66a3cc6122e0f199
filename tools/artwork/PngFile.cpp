// PNG writing: cairo encodes; a tEXt chunk with the comment is inserted right after IHDR.
#include "PngFile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

namespace artwork {
namespace {

std::uint32_t Crc32(const unsigned char* data, std::size_t size) {
  // The table is built once, on the first call; entry n is the CRC remainder of the single byte n,
  // so the loop below can take a whole byte per step instead of eight bits.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void AppendBigEndian32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

// The length field counts only keyword, separator and text, while the CRC also covers the four
// type letters, hence the minus 4. With keyword "Comment" and a five-letter text, body is 17 bytes
// and the length says 13.
std::string TextChunk(const std::string& keyword, const std::string& text) {
  std::string body = "tEXt" + keyword;
  body.push_back('\0');
  body += text;
  std::string chunk;
  AppendBigEndian32(chunk, static_cast<std::uint32_t>(body.size() - 4));
  chunk += body;
  AppendBigEndian32(chunk, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
  return chunk;
}

// Cairo hands over the encoded file in pieces, in order, so each one must be appended.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool WritePng(cairo_surface_t* surface, const std::string& path, const std::string& comment) {
  std::string png;
  if (cairo_surface_write_to_png_stream(surface, AppendToString, &png) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "grindl_artwork: cannot encode %s\n", path.c_str());
    return false;
  }
  // Signature (8 bytes), then IHDR: length (4), type (4), 13 data bytes, CRC (4).
  constexpr std::size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;
  // Index 25: the IHDR data starts at 16, and width, height and bit depth take nine bytes. Type 6
  // is RGB with alpha.
  constexpr std::size_t kColourTypeAt = 8 + 4 + 4 + 9;
  // The size test must come first, as it keeps the two lookups after it in range.
  if (png.size() < kIhdrEnd || png.compare(12, 4, "IHDR") != 0 || png[kColourTypeAt] != 6) {
    std::fprintf(stderr, "grindl_artwork: %s would not be stored as RGBA\n", path.c_str());
    return false;
  }
  png.insert(kIhdrEnd, TextChunk("Comment", comment));

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(png.data(), static_cast<std::streamsize>(png.size()));
  // Closing flushes the buffer, so the test below also catches a failed last write as well as a
  // failed open.
  out.close();
  if (!out) {
    std::fprintf(stderr, "grindl_artwork: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace artwork
