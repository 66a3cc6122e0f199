// Font loading through FreeType; the Roboto folder comes from the build (GRINDL_ROBOTO_DIR).
#include "FontFaces.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <string>

namespace artwork {
namespace {

// Path below the Roboto folder, with a leading slash because LoadFace appends it directly.
const char* FontPath(Face f) {
  switch (f) {
    case Face::Bold:
      return "/RobotoTTF/Roboto-Bold.ttf";
    case Face::Black:
      return "/RobotoTTF/Roboto-Black.ttf";
    case Face::CondensedBold:
      return "/RobotoCondensed-Bold.ttf";
    case Face::CondensedRegular:
      return "/RobotoCondensed-Regular.ttf";
  }
  return "";
}

// FreeType starts on the first call and is never shut down, because the loaded faces depend on it.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      std::fprintf(stderr, "grindl_artwork: cannot start FreeType\n");
      std::exit(1);
    }
    return lib;
  }();
  return library;
}

cairo_font_face_t* LoadFace(Face f) {
  const std::string path = std::string(GRINDL_ROBOTO_DIR) + FontPath(f);
  FT_Face face = nullptr;
  if (FT_New_Face(Library(), path.c_str(), 0, &face) != 0) {
    std::fprintf(stderr, "grindl_artwork: cannot load %s (Debian package fonts-roboto-unhinted)\n",
                 path.c_str());
    std::exit(1);
  }
  // cairo does not take ownership of the FreeType face, which must outlive the cairo one; it is
  // therefore never released.
  return cairo_ft_font_face_create_for_ft_face(face, FT_LOAD_NO_HINTING);
}

}  // namespace

cairo_font_face_t* FontFace(Face f) {
  // Indexed by the enum's value, so the order must match Face: Bold, CondensedBold,
  // CondensedRegular, Black. All four load on the first call, so one missing file ends the program
  // whichever face was asked for.
  static cairo_font_face_t* const faces[] = {LoadFace(Face::Bold), LoadFace(Face::CondensedBold),
                                             LoadFace(Face::CondensedRegular),
                                             LoadFace(Face::Black)};
  return faces[static_cast<int>(f)];
}

void SelectFont(cairo_t* cr, Face f, double size) {
  cairo_set_font_face(cr, FontFace(f));
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  // With metrics hinting off, advances are not rounded to whole pixels, so spacing scales evenly
  // with size.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  // The context has taken its own copy of the options.
  cairo_font_options_destroy(options);
}

}  // namespace artwork
