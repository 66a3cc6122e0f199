/*
 * Decodes a PNG through cairo and keeps its pixels as tightly packed, premultiplied 32-bit words.
 * A file is first read whole into memory and then takes the same path as a byte span. When
 * decoding fails the picture keeps its defaults and holds no words, so check ok() before At(),
 * which indexes without a range check.
 */
#include "tests/resources/DecodedPicture.h"

#include <cairo.h>

#include <cstring>
#include <fstream>

namespace {

struct ReadCursor {
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
};

cairo_status_t ReadFromSpan(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // Comparing with what is left, not with a sum, cannot wrap, since the position never passes the
  // end. A short read is an error because cairo expects exactly the requested length.
  if (cursor->bytes.size() - cursor->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, cursor->bytes.data() + cursor->at, length);
  cursor->at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

DecodedPicture DecodedPicture::FromBytes(std::span<const unsigned char> png) {
  DecodedPicture picture;
  ReadCursor cursor{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadFromSpan, &cursor);
  // A PNG without alpha is decoded by cairo as RGB24, so it too leaves ok() false.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
      cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32) {
    cairo_surface_flush(surface);
    picture.ok_ = true;
    picture.width_ = cairo_image_surface_get_width(surface);
    picture.height_ = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    picture.words_.resize(static_cast<std::size_t>(picture.width_) *
                          static_cast<std::size_t>(picture.height_));
    // Copied row by row because cairo's stride may be larger than four bytes per pixel, while the
    // words have no padding.
    for (int y = 0; y < picture.height_; ++y) {
      std::memcpy(picture.words_.data() +
                      static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width_),
                  data + static_cast<std::ptrdiff_t>(y) * stride,
                  static_cast<std::size_t>(picture.width_) * sizeof(std::uint32_t));
    }
  }
  cairo_surface_destroy(surface);
  return picture;
}

DecodedPicture DecodedPicture::FromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes;
  char c = 0;
  while (in.get(c)) bytes.push_back(static_cast<unsigned char>(c));
  return FromBytes(bytes);
}

Rgba DecodedPicture::At(int x, int y) const {
  const std::uint32_t w = words_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                 static_cast<std::size_t>(x)];
  const double a = static_cast<double>(w >> 24) / 255.0;
  if (a == 0.0) return {0.0, 0.0, 0.0, 0.0};
  // Dividing by alpha undoes the premultiplication: for the word 0x80400000, red is 64/255 divided
  // by 128/255, which gives 0.5.
  auto channel = [&](int shift) { return static_cast<double>((w >> shift) & 0xFFu) / 255.0 / a; };
  return {channel(16), channel(8), channel(0), a};
}
