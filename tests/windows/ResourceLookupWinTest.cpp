// The pictures and the font found among the program's own Windows resources through the
// system's resource lookup, by the names the layout asks for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/graphics/ResourceLookup.h"
#include "resources/EmbeddedResources.h"

namespace {

std::vector<unsigned char> FileBytes(const std::string& name) {
  std::ifstream in(std::string(GRINDL_RESOURCES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct PictureCase {
  const char* askedFor;
  int targetScale;
  const char* storedName;
  const char* file;
};

// Only double-resolution pictures exist: whatever the screen's scale, the search ends at 2.
const PictureCase kPictures[] = {
    {"BG.png", 1, "\"BG@2X.PNG\"", "BG@2X.PNG"},
    {"KNOB.png", 2, "\"KNOB@2X.PNG\"", "KNOB@2X.PNG"},
    {"MODEL.png", 3, "\"MODEL@2X.PNG\"", "MODEL@2X.PNG"},
    {"bypass.PNG", 4, "\"BYPASS@2X.PNG\"", "BYPASS@2X.PNG"},
};

TEST(WindowsResources, PicturesFoundAtScaleTwoFromAnyScreenScale) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(std::string(c.askedFor) + " at " + std::to_string(c.targetScale));
    const auto located = LocateScaledResource(EmbeddedResourceSource(), c.askedFor, c.targetScale);
    ASSERT_TRUE(located.has_value());
    EXPECT_EQ(located->scale, 2);
    EXPECT_EQ(located->resource->storedName, c.storedName);
    EXPECT_EQ(located->resource->type, "PNG");
    const std::vector<unsigned char> file = FileBytes(c.file);
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), located->resource->bytes.begin(),
                           located->resource->bytes.end()));
  }
}

TEST(WindowsResources, FontByItsPlainNameAnyCase) {
  for (const char* name : {"Roboto-Regular.ttf", "ROBOTO-REGULAR.TTF", "roboto-regular.ttf"}) {
    SCOPED_TRACE(name);
    const EmbeddedResource* font = LocateResource(EmbeddedResourceSource(), name);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->type, "TTF");
    EXPECT_EQ(font->bytes.size(), FileBytes("ROBOTO-REGULAR.TTF").size());
  }
}

TEST(WindowsResources, MissesAreMisses) {
  // The type comes from the extension.
  EXPECT_EQ(LocateResource(EmbeddedResourceSource(), "Roboto-Regular.otf"), nullptr);
  EXPECT_EQ(FindEmbeddedResource("BG@2X.PNG", "PNG"), nullptr);  // stored names carry quotes
  EXPECT_EQ(FindEmbeddedResource("\"BG@2X.PNG\"", "TTF"), nullptr);
  EXPECT_FALSE(LocateScaledResource(EmbeddedResourceSource(), "LOGO.png", 1).has_value());
}

TEST(WindowsResources, TableListsTheSixOnce) {
  EXPECT_EQ(EmbeddedResources().size(), 6u);  // four pictures, the windows' icon, the font
}

}  // namespace
