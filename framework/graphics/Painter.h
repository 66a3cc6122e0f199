// The painter: the one drawing interface of the graphics layer. IGraphics, its controls and the
// tool's plots draw through it; cairo/ implements it with cairo and FreeType (Linux), win/ with
// GDI+ and WIC (Windows). Coordinates are user units, device pixels through the painter's
// transform (the identity when it starts); angles are radians, growing clockwise on the screen
// (y points down). A painter belongs to one thread; pictures and fonts may be shared by the
// painters of that thread.
#pragma once

#include <memory>
#include <span>
#include <string>

// What a picture (pixels, premultiplied alpha) and a font are belongs to the implementation;
// portable code holds them only through these names.
struct PaintPicture;
struct PaintFont;

// Components 0 to 1.
struct PaintColor {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 1.0;
};

// A new picture of width x height pixels, transparent; an opaque one has no alpha channel (and
// is written without one). nullptr when it cannot be made.
std::shared_ptr<PaintPicture> MakePicture(int width, int height, bool opaque = false);
// nullptr when the bytes are not a PNG picture the implementation reads.
std::shared_ptr<PaintPicture> DecodePicture(std::span<const unsigned char> png);
int PictureWidth(const PaintPicture& picture);
int PictureHeight(const PaintPicture& picture);
// Writes the picture to `path` as an 8-bit PNG (RGB when opaque, else RGBA); false when that
// fails.
bool WritePicturePng(PaintPicture& picture, const std::string& path);
// nullptr when the bytes are not a font the implementation reads. `bytes` must outlive the font
// (ours are constant data in the binary).
std::shared_ptr<PaintFont> MakeFont(std::span<const unsigned char> bytes);

// Measures of a text in the font and size set, in user units.
struct TextExtents {
  double advance = 0.0;   // how far the pen moves
  double bearing = 0.0;   // from the pen's start to the ink's left edge
  double inkWidth = 0.0;  // the ink's width
  double ascent = 0.0;    // the font's, above the baseline
  double descent = 0.0;   // the font's, below the baseline (positive)
};

class Painter {
 public:
  // Draws onto `target`, which must outlive the painter.
  explicit Painter(PaintPicture& target);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // The transform, the clip and the font, kept and given back in nested pairs.
  void Save();
  void Restore();
  void Translate(double x, double y);
  void Scale(double factor);
  void Rotate(double radians);

  // Every pixel of the target to `color`, whatever the transform and the clip.
  void Clear(const PaintColor& color);

  // The path, built by these and used up by Fill (unless kept), Stroke and Clip.
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  // An arc around (cx, cy) from angle `from` to `to`, joined by a line to the path's end.
  void Arc(double cx, double cy, double radius, double from, double to);
  void AddRectangle(double x, double y, double width, double height);
  void ClosePath();
  void Fill(const PaintColor& color, bool keepPath = false);
  void Stroke(const PaintColor& color, double lineWidth, bool roundJoins = false);
  // Limits drawing to the inside of the path (and of the clip before).
  void Clip();

  // nullptr: the system's sans-serif face. Size in user units.
  void SetFont(const PaintFont* font, double size);
  TextExtents MeasureText(const std::string& utf8);
  // The text with its baseline starting at (x, y).
  void ShowText(const std::string& utf8, double x, double y, const PaintColor& color);

  // The rectangle (sx, sy, sw, sh) of `source`'s pixels scaled by `scale` onto (x, y), with a
  // smoothing filter into which no pixel outside the rectangle bleeds.
  void DrawPicture(const PaintPicture& source, int sx, int sy, int sw, int sh, double x, double y,
                   double scale);
  // The picture pixel for pixel with its top-left corner on the target's pixel (x, y), whatever
  // the transform.
  void BlitPicture(const PaintPicture& picture, int x, int y);

  // What the implementation draws with.
  struct State;

 private:
  std::unique_ptr<State> mState;
};
