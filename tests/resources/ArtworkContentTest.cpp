// What the pictures show where it matters to the editor: pointer directions per frame, the lamp's
// two states, and the background's print around (never inside) the controls' rectangles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "resources/EmbeddedResources.h"
#include "tests/resources/DecodedPicture.h"

namespace {

constexpr int kKnobSide = 158;  // pixels per knob frame side (79 logical pixels at scale 2)

DecodedPicture Decode(const char* storedName) {
  const EmbeddedResource* resource = FindEmbeddedResource(storedName, "PNG");
  if (resource == nullptr) return {};
  return DecodedPicture::FromBytes(resource->bytes);
}

// Direction (degrees clockwise from straight up) of the dark pointer on a knob frame: the centroid
// of the near-black opaque pixels on the knob's top, seen from the knob's centre.
double PointerAngle(const DecodedPicture& strip, int frame) {
  const double cx = kKnobSide / 2.0;
  const double cy = kKnobSide / 2.0;
  double sx = 0.0;
  double sy = 0.0;
  int count = 0;
  for (int y = 0; y < kKnobSide; ++y) {
    for (int x = 0; x < kKnobSide; ++x) {
      const double dx = x + 0.5 - cx;
      const double dy = y + 0.5 - cy;
      const double r = std::hypot(dx, dy);
      if (r < 6.0 || r > 46.0) continue;
      const Rgba p = strip.At(x, frame * kKnobSide + y);
      if (p.a > 0.99 && std::max({p.r, p.g, p.b}) < 0.25) {
        sx += dx;
        sy += dy;
        ++count;
      }
    }
  }
  if (count < 40) return std::nan("");
  return std::atan2(sx, -sy) * 180.0 / std::numbers::pi;
}

TEST(KnobStrip, PointerGoesClockwiseFromSevenThroughTwelveToFiveOClock) {
  const DecodedPicture strip = Decode("\"KNOB@2X.PNG\"");
  ASSERT_TRUE(strip.ok());
  ASSERT_EQ(strip.height(), 61 * kKnobSide);

  EXPECT_NEAR(PointerAngle(strip, 0), -150.0, 10.0);  // about seven o'clock
  EXPECT_NEAR(PointerAngle(strip, 30), 0.0, 1.0);     // straight up
  EXPECT_NEAR(PointerAngle(strip, 60), 150.0, 10.0);  // about five o'clock

  // Equal clockwise steps of about 5.2 degrees, 310 degrees in all.
  double previous = PointerAngle(strip, 0);
  for (int frame = 1; frame < 61; ++frame) {
    const double angle = PointerAngle(strip, frame);
    EXPECT_NEAR(angle - previous, 310.0 / 60.0, 0.6) << "frame " << frame;
    previous = angle;
  }
  EXPECT_NEAR(PointerAngle(strip, 60) - PointerAngle(strip, 0), 310.0, 2.0);
}

TEST(ModelStrip, FivePositionsThirtyDegreesApartFromSevenToElevenOClock) {
  const DecodedPicture strip = Decode("\"MODEL@2X.PNG\"");
  ASSERT_TRUE(strip.ok());
  ASSERT_EQ(strip.height(), 5 * kKnobSide);
  const double expected[5] = {-150.0, -120.0, -90.0, -60.0, -30.0};  // 7, 8, 9, 10, 11 o'clock
  for (int frame = 0; frame < 5; ++frame)
    EXPECT_NEAR(PointerAngle(strip, frame), expected[frame], 3.0) << frame;
}

TEST(KnobStrips, EveryFrameIsTransparentOutsideTheKnobAndOpaqueAtItsCentre) {
  for (const char* name : {"\"KNOB@2X.PNG\"", "\"MODEL@2X.PNG\""}) {
    const DecodedPicture strip = Decode(name);
    ASSERT_TRUE(strip.ok()) << name;
    for (int frame = 0; frame < strip.height() / kKnobSide; ++frame) {
      const int top = frame * kKnobSide;
      const int last = kKnobSide - 1;
      EXPECT_EQ(strip.At(0, top).a, 0.0) << name << " frame " << frame;
      EXPECT_EQ(strip.At(last, top).a, 0.0) << name << " frame " << frame;
      EXPECT_EQ(strip.At(0, top + last).a, 0.0) << name << " frame " << frame;
      EXPECT_EQ(strip.At(last, top + last).a, 0.0) << name << " frame " << frame;
      EXPECT_EQ(strip.At(kKnobSide / 2, top + kKnobSide / 2).a, 1.0) << name << " frame " << frame;
    }
  }
}

// Mean colour of the opaque pixels within radius r of (x, y).
Rgba MeanColour(const DecodedPicture& picture, double x, double y, double r) {
  Rgba sum{0.0, 0.0, 0.0, 0.0};
  int count = 0;
  for (int j = static_cast<int>(y - r); j <= static_cast<int>(y + r); ++j) {
    for (int i = static_cast<int>(x - r); i <= static_cast<int>(x + r); ++i) {
      if (std::hypot(i + 0.5 - x, j + 0.5 - y) > r) continue;
      const Rgba p = picture.At(i, j);
      sum.r += p.r;
      sum.g += p.g;
      sum.b += p.b;
      sum.a += p.a;
      ++count;
    }
  }
  return {sum.r / count, sum.g / count, sum.b / count, sum.a / count};
}

// Where the lamp is: the centre of the clearly red pixels in the left third of the lit frame.
TEST(FootswitchStrip, LampIsDarkRedInFrameZeroAndBrightRedInFrameOne) {
  const DecodedPicture strip = Decode("\"BYPASS@2X.PNG\"");
  ASSERT_TRUE(strip.ok());
  const int frameHeight = 154;
  double sx = 0.0;
  double sy = 0.0;
  int count = 0;
  for (int y = 0; y < frameHeight; ++y) {
    for (int x = 0; x < 220 / 3; ++x) {
      const Rgba p = strip.At(x, frameHeight + y);
      if (p.a > 0.99 && p.r - std::max(p.g, p.b) > 0.5) {
        sx += x + 0.5;
        sy += y + 0.5;
        ++count;
      }
    }
  }
  ASSERT_GT(count, 100) << "no lit lamp in frame 1";
  const double bestX = sx / count;
  const double bestY = sy / count;

  const Rgba unlit = MeanColour(strip, bestX, bestY, 10.0);
  const Rgba lit = MeanColour(strip, bestX, bestY + frameHeight, 10.0);
  EXPECT_EQ(unlit.a, 1.0);
  EXPECT_EQ(lit.a, 1.0);
  // Unlit: a dim red.
  EXPECT_LT(unlit.r, 0.45);
  EXPECT_GT(unlit.r, 2.0 * std::max(unlit.g, unlit.b));
  // Lit: a bright, saturated red.
  EXPECT_GT(lit.r, 0.85);
  EXPECT_GT(lit.r, 2.0 * std::max(lit.g, lit.b));
  EXPECT_GT(lit.r, 2.0 * unlit.r);
}

// Control rectangles on the panel, logical pixels: left, top, right, bottom.
struct Control {
  const char* label;
  double left, top, right, bottom;
};
const Control kControls[] = {
    {"DRIVE", 110, 150, 189, 229}, {"PRE-TONE", 21, 29, 100, 108}, {"BASS", 109, 29, 188, 108},
    {"TREBLE", 200, 29, 279, 108}, {"OUTPUT", 200, 150, 279, 229}, {"MODEL", 23, 150, 102, 229},
    {nullptr, 132, 307, 242, 384},  // footswitch
};

bool IsInk(const Rgba& p)  // the orange-red print
{
  return p.a > 0.9 && p.r > 0.6 && p.r - p.g > 0.3 && p.r - p.b > 0.4;
}

TEST(Background, NothingIsPrintedInsideAControlsRectangle) {
  const DecodedPicture bg = Decode("\"BG@2X.PNG\"");
  ASSERT_TRUE(bg.ok());
  for (const Control& c : kControls) {
    int ink = 0;
    for (int y = static_cast<int>(c.top * 2); y < static_cast<int>(c.bottom * 2); ++y)
      for (int x = static_cast<int>(c.left * 2); x < static_cast<int>(c.right * 2); ++x)
        ink += IsInk(bg.At(x, y));
    EXPECT_EQ(ink, 0) << (c.label ? c.label : "footswitch");
  }
}

TEST(Background, EachKnobsLabelIsCentredJustBelowIt) {
  const DecodedPicture bg = Decode("\"BG@2X.PNG\"");
  ASSERT_TRUE(bg.ok());
  for (const Control& c : kControls) {
    if (c.label == nullptr) continue;
    const double centre = (c.left + c.right) / 2.0;
    int minX = 1 << 20;
    int maxX = -1;
    for (int y = static_cast<int>((c.bottom + 10.0) * 2);
         y < static_cast<int>((c.bottom + 16.0) * 2); ++y) {
      for (int x = static_cast<int>((c.left - 5.0) * 2); x < static_cast<int>((c.right + 5.0) * 2);
           ++x) {
        if (!IsInk(bg.At(x, y))) continue;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
    ASSERT_GE(maxX, 0) << c.label << ": no print below the control";
    EXPECT_NEAR((minX + maxX + 1) / 4.0, centre, 1.5) << c.label;
    EXPECT_GT((maxX - minX) / 2.0, 12.0) << c.label;  // a word, not a stray mark
  }
}

TEST(Background, SelectorNumbersStandWhereItsPointerPoints) {
  const DecodedPicture bg = Decode("\"BG@2X.PNG\"");
  ASSERT_TRUE(bg.ok());
  const double cx = (23.0 + 102.0) / 2.0;
  const double cy = (150.0 + 229.0) / 2.0;
  // Print within 5 degrees of each selector direction, outside the selector's rectangle.
  auto inkAround = [&](double degrees) {
    int ink = 0;
    for (double r = 40.0; r < 70.0; r += 0.5) {
      for (double d = -5.0; d <= 5.0; d += 1.0) {
        const double a = (degrees + d) * std::numbers::pi / 180.0;
        const int x = static_cast<int>((cx + r * std::sin(a)) * 2.0);
        const int y = static_cast<int>((cy - r * std::cos(a)) * 2.0);
        if (x >= 0 && y >= 0 && x < bg.width() && y < bg.height()) ink += IsInk(bg.At(x, y));
      }
    }
    return ink;
  };
  for (int model = 0; model < 5; ++model)
    EXPECT_GT(inkAround(-150.0 + 30.0 * model), 3) << "number " << model + 1;
  // Nothing between the numbers' directions: each number stands on its own ray.
  for (int gap = 0; gap < 4; ++gap)
    EXPECT_EQ(inkAround(-135.0 + 30.0 * gap), 0) << "between " << gap + 1;
}

TEST(Background, FootswitchStandsOnALighterLowerPart) {
  const DecodedPicture bg = Decode("\"BG@2X.PNG\"");
  ASSERT_TRUE(bg.ok());
  auto meanLuminance = [&](int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Rgba p = bg.At(x, y);
        sum += p.a * (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b);
      }
    return sum / ((x1 - x0) * (y1 - y0));
  };
  const double upper =
      meanLuminance(2 * 110, 2 * 240, 2 * 280, 2 * 275);  // panel between the rows and the plate
  const double aroundSwitch = meanLuminance(2 * 60, 2 * 310, 2 * 125, 2 * 380);
  EXPECT_GT(aroundSwitch, upper + 0.25);
  EXPECT_EQ(bg.At(818 / 2, 863 / 2).a, 1.0);  // the panel itself is opaque
}

}  // namespace
