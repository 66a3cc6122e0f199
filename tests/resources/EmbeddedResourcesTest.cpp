// The embedded resources: names, types, lookup, and that every picture and the font decode.
#include "resources/EmbeddedResources.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/resources/DecodedPicture.h"

namespace {

struct ExpectedPicture {
  // Includes the quote characters, which are part of the name the lookup compares.
  const char* storedName;
  int width;
  int height;
};

// Stored names, pixel sizes: every panel picture is at twice the editor's resolution; the
// windows' icon is 128 pixels square.
const ExpectedPicture kPictures[] = {
    {"\"BG@2X.PNG\"", 818, 863},
    {"\"KNOB@2X.PNG\"", 158, 9638},
    {"\"MODEL@2X.PNG\"", 158, 790},
    {"\"BYPASS@2X.PNG\"", 220, 308},
    {"\"ICON.PNG\"", 128, 128},
};

class EmbeddedPicture : public testing::TestWithParam<ExpectedPicture> {};

// Runs once per table row. The header bytes are checked directly as well as decoded, because a
// decoder may convert other bit depths and colour types, and its result would then not show how
// the file was stored.
TEST_P(EmbeddedPicture, IsAnRgbaPngOfTheExactSize) {
  const ExpectedPicture& expected = GetParam();
  const EmbeddedResource* resource = FindEmbeddedResource(expected.storedName, "PNG");
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->storedName, expected.storedName);
  EXPECT_EQ(resource->type, "PNG");

  // PNG signature, then IHDR: width, height, bit depth 8, colour type 6 (RGBA).
  const auto bytes = resource->bytes;
  // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4), so
  // more than 33 means that something follows the header. Stopping here also keeps the fixed
  // offsets below within the data.
  ASSERT_GT(bytes.size(), 33u);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, bytes.begin()));
  // The chunk type sits after the 8-byte signature and the 4-byte chunk length. Width and height
  // fill bytes 16 to 23, which puts the bit depth at 24 and the colour type at 25.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 12, 4), "IHDR");
  EXPECT_EQ(bytes[24], 8) << "bit depth";
  EXPECT_EQ(bytes[25], 6) << "colour type RGBA";

  const DecodedPicture picture = DecodedPicture::FromBytes(bytes);
  ASSERT_TRUE(picture.ok());
  EXPECT_EQ(picture.width(), expected.width);
  EXPECT_EQ(picture.height(), expected.height);
}

INSTANTIATE_TEST_SUITE_P(Pictures, EmbeddedPicture, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<ExpectedPicture>& param) {
                           const std::string name = param.param.storedName;
                           return name.substr(1, name.find_first_of("@.") - 1);
                         });

TEST(EmbeddedResources, HoldsExactlyThePicturesTheIconAndTheFont) {
  std::set<std::string> seen;
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    seen.insert(std::string(resource.storedName) + " " + std::string(resource.type));
    EXPECT_FALSE(resource.bytes.empty()) << resource.storedName;
  }
  const std::set<std::string> expected = {"\"BG@2X.PNG\" PNG", "\"KNOB@2X.PNG\" PNG",
                                          "\"MODEL@2X.PNG\" PNG", "\"BYPASS@2X.PNG\" PNG",
                                          "\"ICON.PNG\" PNG",     "\"ROBOTO-REGULAR.TTF\" TTF"};
  EXPECT_EQ(seen, expected);
  // The set merges duplicates, so only this count would reveal a resource that is stored twice.
  EXPECT_EQ(EmbeddedResources().size(), 6u);
}

TEST(EmbeddedResources, FontIsRobotoRegular) {
  const EmbeddedResource* font = FindEmbeddedResource("\"ROBOTO-REGULAR.TTF\"", "TTF");
  ASSERT_NE(font, nullptr);
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  // FreeType reads from this memory without copying it, so the bytes must stay valid until the
  // face is released.
  ASSERT_EQ(FT_New_Memory_Face(library, font->bytes.data(),
                               static_cast<FT_Long>(font->bytes.size()), 0, &face),
            0);
  EXPECT_STREQ(face->family_name, "Roboto");
  EXPECT_STREQ(face->style_name, "Regular");
  EXPECT_TRUE(FT_IS_SCALABLE(face));
  // The face goes first, because closing the library also destroys the faces it still owns.
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}

TEST(FindEmbeddedResource, IgnoresCaseOfNameAndType) {
  const EmbeddedResource* exact = FindEmbeddedResource("\"BG@2X.PNG\"", "PNG");
  ASSERT_NE(exact, nullptr);
  // Comparing pointers shows that the other spelling finds the very same entry, not merely one
  // with equal content.
  EXPECT_EQ(FindEmbeddedResource("\"bg@2x.png\"", "png"), exact);
  EXPECT_EQ(FindEmbeddedResource("\"Bg@2x.Png\"", "Png"), exact);
  const EmbeddedResource* font = FindEmbeddedResource("\"roboto-regular.ttf\"", "ttf");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->storedName, "\"ROBOTO-REGULAR.TTF\"");
}

TEST(FindEmbeddedResource, MissesGiveNull) {
  const char* const names[][2] = {
      {"BG@2X.PNG", "PNG"},      // without the quotes
      {"\"BG@2X.PNG\"", "TTF"},  // right name, wrong type
      {"\"BG.PNG\"", "PNG"},     // no plain-resolution pictures
      {"\"BG@1X.PNG\"", "PNG"},
      {"\"BG@3X.PNG\"", "PNG"},
      {"\"BG@2X.PN", "PNG"},      // prefix of a stored name
      {"\"BG@2X.PNG\"x", "PNG"},  // stored name plus more
      {"", ""},
  };
  // Each pair must miss, which rules out matching by prefix, by name alone or with the quotes
  // stripped.
  for (const auto& [name, type] : names)
    EXPECT_EQ(FindEmbeddedResource(name, type), nullptr) << name << " " << type;
}

}  // namespace
