// The committed pictures under resources/ are exactly what tools/artwork draws: the generator's
// fresh output (written into the build tree by the test resources_generate_artwork) decodes to the
// same pixels. PNG bytes may differ with the encoder; pixels may not.
#include <gtest/gtest.h>

#include <string>

#include "tests/resources/DecodedPicture.h"

namespace {

class ArtworkMatchesGenerator : public testing::TestWithParam<const char*> {};

TEST_P(ArtworkMatchesGenerator, SamePixels) {
  const std::string name = GetParam();
  const DecodedPicture committed =
      DecodedPicture::FromFile(std::string(GRINDL_COMMITTED_ARTWORK_DIR) + "/" + name);
  const DecodedPicture generated =
      DecodedPicture::FromFile(std::string(GRINDL_GENERATED_ARTWORK_DIR) + "/" + name);
  ASSERT_TRUE(committed.ok()) << "cannot decode resources/" << name;
  ASSERT_TRUE(generated.ok()) << "cannot decode the generator's " << name;
  ASSERT_EQ(committed.width(), generated.width());
  ASSERT_EQ(committed.height(), generated.height());

  std::size_t differing = 0;
  std::size_t first = 0;
  const auto& a = committed.Words();
  const auto& b = generated.Words();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && differing++ == 0) first = i;
  }
  EXPECT_EQ(differing, 0u) << name << ": first difference at x "
                           << first % static_cast<std::size_t>(committed.width()) << ", y "
                           << first / static_cast<std::size_t>(committed.width())
                           << "; regenerate with grindl_artwork <source>/resources";
}

INSTANTIATE_TEST_SUITE_P(Pictures, ArtworkMatchesGenerator,
                         testing::Values("BG@2X.PNG", "KNOB@2X.PNG", "MODEL@2X.PNG",
                                         "BYPASS@2X.PNG", "ICON.PNG"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           std::string n = param.param;
                           return n.substr(0, n.find_first_of("@."));
                         });

}  // namespace
