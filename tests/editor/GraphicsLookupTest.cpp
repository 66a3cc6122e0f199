// The graphics layer's look-ups: embedded resource names and scales, and the screen scale from an
// X server's resources.
#include <gtest/gtest.h>

#include <vector>

#include "framework/graphics/ResourceLookup.h"
#include "framework/graphics/XftDpi.h"

TEST(ResourceLookup, FormsScaledNamesAndTypes) {
  EXPECT_EQ(ScaledResourceName("BG.png", 2), "BG@2x.png");
  EXPECT_EQ(ScaledResourceName("Roboto-Regular.ttf", 3), "Roboto-Regular@3x.ttf");
  EXPECT_EQ(ScaledResourceName("KNOB.png", 1), "KNOB.png");
  EXPECT_EQ(ResourceType("BYPASS.png"), "PNG");
  EXPECT_EQ(ResourceType("Roboto-Regular.ttf"), "TTF");
  EXPECT_EQ(ResourceType("noextension"), "");
}

TEST(ResourceLookup, SearchesFromTheScreenScaleThenThreeAndDown) {
  EXPECT_EQ(ResourceScaleSearchOrder(1), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(ResourceScaleSearchOrder(2), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(ResourceScaleSearchOrder(3), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(ResourceScaleSearchOrder(4), (std::vector<int>{4, 3, 2, 1}));
}

TEST(ResourceLookup, FindsTheDoubleResolutionPicturesAtAnyScreenScale) {
  for (const char* name : {"BG.png", "KNOB.png", "MODEL.png", "BYPASS.png", "knob.PNG"})
    for (int screen : {1, 2, 3, 4}) {
      const auto found = LocateScaledResource(name, screen);
      ASSERT_TRUE(found) << name << " at " << screen;
      EXPECT_EQ(found->scale, 2);
      EXPECT_EQ(found->resource->type, "PNG");
    }
  EXPECT_FALSE(LocateScaledResource("MISSING.png", 2));
  const EmbeddedResource* font = LocateResource("Roboto-Regular.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->type, "TTF");
  EXPECT_FALSE(font->bytes.empty());
}

TEST(XftDpi, ScreenScaleIsTheDpiOver96) {
  const struct {
    const char* resources;
    float scale;
  } cases[] = {
      {"", 1.0f},
      {"Xft.dpi:\t96\n", 1.0f},
      {"Xft.dpi:\t144\n", 1.5f},
      {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2.0f},
      {"Xft.dpi: 120", 1.25f},
      {"Xft.dpi:\tlarge\n", 1.0f},
      {"Xft.dpi:\t-96\n", 1.0f},
      {"Xcursor.size:\t144\n", 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScreenScaleFromResources(c.resources), c.scale) << c.resources;
}

// GDK_SCALE as GTK 3 reads it: a whole number of at least 1; anything else counts as unset.
TEST(GdkScale, IsAWholeNumberOfAtLeastOne) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 1}, {"", 1}, {"2", 2}, {" 3 ", 3}, {"1.5", 1}, {"0", 1}, {"-2", 1}, {"two", 1},
  };
  for (const auto& [text, scale] : cases)
    EXPECT_EQ(GdkScaleFromText(text), scale) << (text ? text : "unset");
}
