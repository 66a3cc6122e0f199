/*
 * Paints the editor through cairo into an image in memory, sized in device pixels and with no
 * window involved, and saves such an image as a PNG.
 */
#include "framework/graphics/OffscreenPlatform.h"

#include <cairo.h>

#include "framework/graphics/IGraphics.h"

std::shared_ptr<cairo_surface_t> RenderEditorImage(IGraphics& graphics) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, graphics.DeviceWidth(),
                                                      graphics.DeviceHeight());
  cairo_t* cr = cairo_create(image);
  graphics.Draw(cr);
  cairo_destroy(cr);
  cairo_surface_flush(image);
  // The last holder of the pointer frees the image.
  return std::shared_ptr<cairo_surface_t>(image, cairo_surface_destroy);
}

bool WriteImagePng(cairo_surface_t* image, const std::string& path) {
  return cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
}
