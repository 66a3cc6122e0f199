// The settings-file form: what it writes, what it reads back, and what it refuses.
#include "cli/SettingsFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A chunk as the plug-in writes it, from the documented layout.
std::vector<uint8_t> MakeChunk(int32_t width, int32_t height, float scale,
                               const std::vector<double>& values) {
  // 68 bytes are three 4-byte editor fields and seven 8-byte values. The vector starts zeroed, so
  // values left out read as 0; an eighth value would be written past the end.
  std::vector<uint8_t> bytes(68);
  std::memcpy(bytes.data(), &width, 4);
  std::memcpy(bytes.data() + 4, &height, 4);
  std::memcpy(bytes.data() + 8, &scale, 4);
  // Value i sits at 12 + 8 * i, so the last of seven, Bypass, takes bytes 60 to 67. The offsets
  // are not multiples of 8, which is why the bytes are copied and not stored through a double
  // pointer.
  for (size_t i = 0; i < values.size(); ++i) std::memcpy(bytes.data() + 12 + 8 * i, &values[i], 8);
  return bytes;
}

// A copy in a vector lets the checks compare two chunks byte by byte with ==.
std::vector<uint8_t> Bytes(const IByteChunk& chunk) {
  return std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size());
}

// The view borrows the vector's memory, so the vector must outlive it. The size is passed along
// because chunks are full of zero bytes, at which a C string would end.
std::string_view View(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// In chunk order: Gain, Model, Tone, Bass, Treble, Out, Bypass. The tests below expect the parser
// to fill in just these values for settings a file leaves out.
const std::vector<double> kDefaults = {1.0, 0.0, 7.0, 5.0, 7.0, 5.0, 1.0};

}  // namespace

TEST(SettingsFile, WritesOneLinePerSettingInItsOwnUnits) {
  const std::vector<uint8_t> chunk =
      MakeChunk(409, 431, 1.1f, {3.0, 4.0, 7.25, 5.0, 2.5, 10.0, 0.0});
  // Numbers appear in their short form: 10 without decimals, and the float scale as 1.1 rather
  // than the longer digits it has once widened to double.
  EXPECT_EQ(FormatSettings(IByteChunk(chunk.data(), 68)),
            "Grindl settings\nDrive = 3\nModel = KREVO\nPre-tone = 7.25\nBass = 5\nTreble = 2.5\n"
            "Output = 10\nFootswitch = off\nOversample = 1\nWidth = 409\nHeight = 431\n"
            "Scale = 1.1\n");
  // The factor comes in as an argument since the chunk cannot hold it. The line breaks around the
  // text pin the whole line, so a factor of 80 would not match.
  EXPECT_NE(FormatSettings(IByteChunk(chunk.data(), 68), 8).find("\nOversample = 8\n"),
            std::string::npos);
}

// Without editor state (a render's settings) the size lines are left out, and Model, written by
// name, still reads as a number too.
TEST(SettingsFile, WritesModelByNameAndNoEmptyEditorState) {
  const std::vector<uint8_t> chunk = MakeChunk(0, 0, 0.0f, {6.0, 3.0, 7.0, 5.0, 7.0, 5.0, 1.0});
  EXPECT_EQ(FormatSettings(IByteChunk(chunk.data(), 68)),
            "Grindl settings\nDrive = 6\nModel = MOSSEL\nPre-tone = 7\nBass = 5\nTreble = 7\n"
            "Output = 5\nFootswitch = on\nOversample = 1\n");
  for (const char* model : {"MOSSEL", "mossel", "3"}) {
    const SettingsParseResult r =
        ParseSettings(std::string("Grindl settings\nGain = 6\nModel = ") + model + "\n");
    ASSERT_TRUE(r.ok) << model << ": " << r.error;
    // The two lines given must rebuild the full chunk: five values come from the defaults, and the
    // editor block stays zero.
    EXPECT_EQ(Bytes(r.chunk), chunk) << model;
  }
}

// Files written before the parameters took the panel's words (Gain, Tone, Out, Bypass = 1|0)
// read as the same settings as the new names; the footswitch reads in words or as 1|0.
TEST(SettingsFile, ReadsTheNamesFilesWereWrittenWithBefore) {
  // The second case also mixes upper and lower case on both sides, so names must be matched
  // without regard to case.
  const struct {
    const char* before;
    const char* now;
  } cases[] = {
      {"Gain = 3\nTone = 7.25\nOut = 10\nBypass = 0\n",
       "Drive = 3\nPre-tone = 7.25\nOutput = 10\nFootswitch = off\n"},
      {"GAIN = 0\ntone = 0\nBypass = 1\n", "drive = 0\nPRE-TONE = 0\nFootswitch = On\n"},
      {"Bypass = 0\n", "Footswitch = 0\n"},
      {"Bypass = 1\n", "footswitch = 1\n"},
  };
  for (const auto& c : cases) {
    const SettingsParseResult before = ParseSettings(std::string("Grindl settings\n") + c.before);
    const SettingsParseResult now = ParseSettings(std::string("Grindl settings\n") + c.now);
    // Both parses must succeed before their chunks are compared, since two failures with equal
    // bytes would prove nothing.
    ASSERT_TRUE(before.ok) << c.before << before.error;
    ASSERT_TRUE(now.ok) << c.now << now.error;
    EXPECT_EQ(Bytes(before.chunk), Bytes(now.chunk)) << c.now;
  }
}

TEST(SettingsFile, OversampleFactorReadsBackAndDefaultsToOne) {
  const std::vector<uint8_t> chunk = MakeChunk(0, 0, 0.0f, kDefaults);
  // The factor travels in the result beside the chunk, not in it, so the 68 bytes must come back
  // the same for each factor.
  for (const int factor : {1, 2, 4, 8}) {
    const SettingsParseResult r =
        ParseSettings(FormatSettings(IByteChunk(chunk.data(), 68), factor));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.oversample, factor);
    EXPECT_EQ(Bytes(r.chunk), chunk);
  }
  // Files from before the line existed, hand-written ones, and a host's raw chunk: factor 1.
  for (const std::string& content :
       {std::string("Grindl settings\nGain = 1\n"), std::string(View(chunk))}) {
    const SettingsParseResult r = ParseSettings(content);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.oversample, 1);
  }
  const SettingsParseResult lower = ParseSettings("Grindl settings\noversample = 2\n");
  ASSERT_TRUE(lower.ok) << lower.error;
  EXPECT_EQ(lower.oversample, 2);
  // Oversample alone is a complete file: the seven values are all defaults.
  EXPECT_EQ(Bytes(lower.chunk), chunk);
}

TEST(SettingsFile, TextAndRawChunksReadBackByteForByte) {
  // The last chunk holds values that few digits cannot carry: 0.1 + 0.2 is 0.30000000000000004,
  // and written as 0.3 it would read back as a different double and fail the byte comparison.
  const std::vector<std::vector<uint8_t>> chunks = {
      MakeChunk(0, 0, 0.0f, kDefaults),
      MakeChunk(409, 431, 1.1f, {3.0, 4.0, 7.25, 5.0, 2.5, 10.0, 0.0}),
      MakeChunk(818, 862, 2.2f, {0.1 + 0.2, 2.0, 1.0 / 3.0, 0.0, 10.0, 9.999999999, 1.0}),
  };
  for (const auto& chunk : chunks) {
    const std::string text = FormatSettings(IByteChunk(chunk.data(), 68));
    SCOPED_TRACE(text);
    const SettingsParseResult fromText = ParseSettings(text);
    ASSERT_TRUE(fromText.ok) << fromText.error;
    EXPECT_EQ(Bytes(fromText.chunk), chunk);
    // The same function takes both forms and tells them apart by content; the caller never says
    // which it passes.
    const SettingsParseResult fromRaw = ParseSettings(View(chunk));
    ASSERT_TRUE(fromRaw.ok) << fromRaw.error;
    EXPECT_EQ(Bytes(fromRaw.chunk), chunk);
    EXPECT_TRUE(IsSettingsContent(text));
    EXPECT_TRUE(IsSettingsContent(View(chunk)));
  }
}

TEST(SettingsFile, HandWrittenFilesNeedOnlyWhatTheyChange) {
  // One text covers what people type: Windows line ends, a comment, an empty line, spaces around
  // name and value or none at all, and names in either case.
  const SettingsParseResult r = ParseSettings(
      "Grindl settings\r\n# a crunchy rhythm sound\r\n\r\n  model =  mossel \r\nGAIN=6.5\r\n");
  ASSERT_TRUE(r.ok) << r.error;
  // Only Gain and Model are replaced, 3 being the number behind mossel; the other five must be the
  // defaults.
  std::vector<double> values = kDefaults;
  values[0] = 6.5;
  values[1] = 3.0;
  EXPECT_EQ(Bytes(r.chunk), MakeChunk(0, 0, 0.0f, values));
}

TEST(SettingsFile, RefusesAnythingElseAndSaysWhy) {
  const std::vector<uint8_t> wavHeader = {'R', 'I', 'F', 'F', 0x24, 0, 0, 0, 'W', 'A', 'V', 'E',
                                          'f', 'm', 't', ' ', 16,   0, 0, 0, 1,   0,   2,   0};
  std::vector<uint8_t> wav68 = wavHeader;
  // Padded to 68 bytes, the header has the length of a raw chunk and must be refused for its
  // values. The unpadded 24 bytes are read as text instead and fail on the missing first line,
  // hence the two different messages in the table.
  wav68.resize(68, 0x11);
  std::vector<uint8_t> gainTooHigh = MakeChunk(0, 0, 0.0f, kDefaults);
  const double twelve = 12.0;
  // Offset 12 is the first value, Gain, and 12 lies above its limit of 10.
  std::memcpy(gainTooHigh.data() + 12, &twelve, 8);
  std::vector<uint8_t> negativeWidth = MakeChunk(-1, 431, 1.1f, kDefaults);
  // One byte short of a chunk. It must be treated as text and fail on the header, although the
  // Gain inside is out of range too.
  const std::vector<uint8_t> short67(gainTooHigh.begin(), gainTooHigh.begin() + 67);

  struct Case {
    std::string content;
    const char* says;
  } cases[] = {
      {"", "empty"},
      {std::string(View(wavHeader)), "Grindl settings"},
      {std::string(View(wav68)), "out of range"},
      {std::string(View(gainTooHigh)), "out of range"},
      {std::string(View(negativeWidth)), "out of range"},
      {std::string(View(short67)), "Grindl settings"},
      {"grindl settings\nGain = 1\n", "first line"},
      {"Grindl settings\nGain 1\n", "line 2: expected 'name = value'"},
      {"Grindl settings\nVolume = 1\n", "line 2: unknown setting 'Volume'"},
      {"Grindl settings\nGain = 1\n\ngain = 2\n", "line 4: Drive is given twice"},
      {"Grindl settings\nDrive = 1\nGain = 2\n", "line 3: Drive is given twice"},
      {"Grindl settings\nBypass = 1\nFootswitch = on\n", "line 3: Footswitch is given twice"},
      {"Grindl settings\nGain = 12\n", "line 2: Gain '12': outside 0 to 10"},
      {"Grindl settings\nDRIVE = 12\n", "line 2: DRIVE '12': outside 0 to 10"},
      {"Grindl settings\nModel = 2.5\n", "Model '2.5': not a whole number"},
      {"Grindl settings\nModel = FUZZ\n", "Model 'FUZZ': expected a number"},
      {"Grindl settings\nTone = nan\n", "expected a number"},
      {"Grindl settings\nOut = 1e999\n", "expected a number"},
      {"Grindl settings\nBypass = 0x1\n", "Bypass '0x1': expected on or off"},
      {"Grindl settings\nFootswitch = lit\n", "Footswitch 'lit': expected on or off"},
      {"Grindl settings\nFootswitch = 0.5\n", "Footswitch '0.5': not a whole number"},
      {"Grindl settings\nWidth = 409.5\n", "Width '409.5': expected a whole number"},
      {"Grindl settings\nScale = -1\n", "Scale '-1': outside 0 to 16"},
      {"Grindl settings\nOversample = 3\n", "line 2: Oversample '3': expected 1, 2, 4 or 8"},
      {"Grindl settings\nOversample = 16\n", "Oversample '16': expected 1, 2, 4 or 8"},
      {"Grindl settings\nOversample = 0\n", "Oversample '0': expected 1, 2, 4 or 8"},
      {"Grindl settings\nOversample = 4.0\n", "Oversample '4.0': expected 1, 2, 4 or 8"},
      {"Grindl settings\nOversample = 2\noversample = 2\n", "Oversample is given twice"},
      {"Grindl settings\n" + std::string(70000, '#'), "too large"},
  };
  for (const Case& c : cases) {
    // The trace shows only the first 40 characters, as the last case is some 70000 long.
    SCOPED_TRACE(c.content.substr(0, 40));
    const SettingsParseResult r = ParseSettings(c.content);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
  // A settings file with a mistake in it may still be replaced; audio may not.
  EXPECT_TRUE(IsSettingsContent("Grindl settings\nGain = 12\n"));
  // The right length is not enough here either: the values are checked before 68 bytes pass as a
  // chunk.
  EXPECT_FALSE(IsSettingsContent(View(wav68)));
  EXPECT_FALSE(IsSettingsContent(""));
}

// What editors and wiped files leave: a byte-order mark before the header is read past, a NUL
// inside a line is shown (not the end of the message), a negative zero is written as 0, and 68
// zero bytes are no state chunk.
TEST(SettingsFile, ByteOrderMarksNulBytesNegativeZerosAndZeroChunks) {
  // The escape \xBF ends before the G because G is no hex digit; a header starting with a letter
  // from A to F would be swallowed into it.
  const SettingsParseResult bom = ParseSettings("\xEF\xBB\xBFGrindl settings\nGain = 2\n");
  ASSERT_TRUE(bom.ok) << bom.error;
  EXPECT_NE(FormatSettings(bom.chunk).find("\nDrive = 2\n"), std::string::npos);
  EXPECT_TRUE(IsSettingsContent("\xEF\xBB\xBFGrindl settings\n"));

  // The length is given because a view made from the bare literal would stop at the NUL and leave
  // a valid Tone = 1. The count is 16 for the header line, 8 for the setting and 3 for the NUL,
  // 0x7f and line break.
  const SettingsParseResult nul =
      ParseSettings(std::string_view("Grindl settings\nTone = 1\0\x7f\n", 27));
  EXPECT_FALSE(nul.ok);
  EXPECT_EQ(nul.error, "line 2: Tone '1\\x00\\x7f': expected a number");

  // A negative zero equals 0, so it passes the range check and selects model 0, TAVIK; only its
  // sign could still show in the text.
  const SettingsParseResult zero = ParseSettings("Grindl settings\nGain = -0\nModel = -0\n");
  ASSERT_TRUE(zero.ok) << zero.error;
  const std::string text = FormatSettings(zero.chunk);
  EXPECT_NE(text.find("\nDrive = 0\nModel = TAVIK\n"), std::string::npos) << text;
  // Here the sign bits are put straight into the chunk, in the scale as well, so the formatter has
  // to drop them without help from the parser.
  const std::vector<uint8_t> negative = MakeChunk(0, 0, -0.0f, {-0.0, -0.0, 7, 5, 7, 5, 1});
  EXPECT_EQ(FormatSettings(IByteChunk(negative.data(), 68)).find("-0"), std::string::npos);

  // Each value here is within its own range, so the refusal needs a rule of its own for a chunk
  // that is zero throughout.
  const std::string zeros(68, '\0');
  EXPECT_FALSE(ParseSettings(zeros).ok);
  EXPECT_FALSE(IsSettingsContent(zeros));
  std::vector<uint8_t> almost(68, 0);
  almost[12 + 6 * 8 + 7] = 0x3f;  // 1.0 as a little-endian double: 00 .. 00 f0 3f
  almost[12 + 6 * 8 + 6] = 0xf0;  // so every value is 0 but Bypass, which is 1
  // One value other than zero is enough to make it a chunk, even with Gain, Out and the rest at 0.
  EXPECT_TRUE(ParseSettings(View(almost)).ok);
}
