// DecodedPicture: a PNG decoded by cairo into 8-bit RGBA with straight (not premultiplied) alpha,
// for tests that look at pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct Rgba {
  double r, g, b, a;  // 0..1
};

class DecodedPicture {
 public:
  // Decodes PNG bytes; ok() is false when cairo cannot decode them.
  static DecodedPicture FromBytes(std::span<const unsigned char> png);
  static DecodedPicture FromFile(const std::string& path);

  bool ok() const { return ok_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Rgba At(int x, int y) const;
  // Raw premultiplied ARGB words, row by row, as cairo decoded them.
  const std::vector<std::uint32_t>& Words() const { return words_; }

 private:
  bool ok_ = false;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> words_;
};
