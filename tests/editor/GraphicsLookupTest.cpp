// The graphics layer's look-ups: resource names and scales in the source a graphics context is
// handed, and the screen scale from an X server's resources.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/graphics/ResourceLookup.h"
#include "framework/graphics/XftDpi.h"
#include "plugin/Grindl.h"
#include "resources/EmbeddedResources.h"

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
      const auto found = LocateScaledResource(EmbeddedResourceSource(), name, screen);
      ASSERT_TRUE(found) << name << " at " << screen;
      EXPECT_EQ(found->scale, 2);
      EXPECT_EQ(found->resource->type, "PNG");
    }
  EXPECT_FALSE(LocateScaledResource(EmbeddedResourceSource(), "MISSING.png", 2));
  const EmbeddedResource* font = LocateResource(EmbeddedResourceSource(), "Roboto-Regular.ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->type, "TTF");
  EXPECT_FALSE(font->bytes.empty());
}

// The embedded pictures and font less the knob strip: a binary that handed in this source.
class WithoutKnob final : public IResourceSource {
 public:
  const EmbeddedResource* Find(std::string_view storedName, std::string_view type) const override {
    const EmbeddedResource* found = EmbeddedResourceSource().Find(storedName, type);
    return found && found->storedName == "\"KNOB@2X.PNG\"" ? nullptr : found;
  }
};

// A graphics context finds the pictures and the font in the source its binary handed in, and
// nothing before it is handed one.
TEST(ResourceSource, AGraphicsContextLoadsFromTheSourceItIsHanded) {
  const WithoutKnob withoutKnob;
  const struct {
    const char* what;
    const IResourceSource* source;  // nullptr: none handed in
    bool background, knob, font;
  } cases[] = {
      {"none handed in", nullptr, false, false, false},
      {"the embedded resources", &EmbeddedResourceSource(), true, true, true},
      {"the embedded resources without the knob", &withoutKnob, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Grindl plug{InstanceInfo{}};
    IGraphics graphics(plug, 449, 474, 60, 1.0f);
    if (c.source) graphics.SetResources(*c.source);
    EXPECT_EQ(graphics.LoadBitmap("BG.png").IsValid(), c.background);
    EXPECT_EQ(graphics.LoadBitmap("KNOB.png", 128).IsValid(), c.knob);
    EXPECT_EQ(graphics.LoadFont("Roboto-Regular", "Roboto-Regular.ttf"), c.font);
  }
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
