// The painter's pictures and fonts on cairo: PNG through cairo's reader and writer, TrueType
// fonts through FreeType. Pictures are released when the last shared_ptr goes; FreeType's library
// object is shared and guarded, so any thread may decode.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <mutex>

#include "framework/graphics/LibraryPinning.h"
#include "framework/graphics/linux/CairoPicture.h"

namespace {

struct PngReader {
  std::span<const unsigned char> bytes;
  size_t pos = 0;
};

cairo_status_t ReadPngBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  if (reader->bytes.size() - reader->pos < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->pos, length);
  reader->pos += length;
  return CAIRO_STATUS_SUCCESS;
}

// One FreeType library for the process; it lives until exit because cairo may keep faces made
// from it in its caches after we release them.
std::mutex& FreeTypeMutex() {
  static std::mutex mutex;
  return mutex;
}

FT_Library FreeTypeLibrary() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

const cairo_user_data_key_t kFaceKey{};
const char kInThisModule = 0;

void DoneFace(void* face) {
  const std::lock_guard<std::mutex> lock(FreeTypeMutex());
  FT_Done_Face(static_cast<FT_Face>(face));
}

}  // namespace

std::shared_ptr<PaintPicture> MakePicture(int width, int height, bool opaque) {
  cairo_surface_t* surface =
      cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::make_shared<PaintPicture>(surface);
}

std::shared_ptr<PaintPicture> DecodePicture(std::span<const unsigned char> png) {
  PngReader reader{png};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return std::make_shared<PaintPicture>(surface);
}

int PictureWidth(const PaintPicture& picture) {
  return cairo_image_surface_get_width(picture.surface);
}

int PictureHeight(const PaintPicture& picture) {
  return cairo_image_surface_get_height(picture.surface);
}

bool WritePicturePng(PaintPicture& picture, const std::string& path) {
  cairo_surface_flush(picture.surface);
  return cairo_surface_write_to_png(picture.surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

std::shared_ptr<PaintFont> MakeFont(std::span<const unsigned char> bytes) {
  FT_Face face = nullptr;
  {
    const std::lock_guard<std::mutex> lock(FreeTypeMutex());
    FT_Library library = FreeTypeLibrary();
    if (!library || FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                                       &face) != 0)
      return nullptr;
  }
  // cairo may call DoneFace after an editor closed, even after a host unloaded our module.
  static const bool kModuleKept = KeepLibraryLoadedAt(&kInThisModule);
  (void)kModuleKept;
  cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
  // The FreeType face must live as long as cairo's face, which cairo may keep past our release.
  if (cairo_font_face_status(cairoFace) != CAIRO_STATUS_SUCCESS ||
      cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, DoneFace) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairoFace);
    DoneFace(face);
    return nullptr;
  }
  return std::make_shared<PaintFont>(cairoFace);
}
