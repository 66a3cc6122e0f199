/*
 * Runs the command-line tool from a Scratch object per test and checks exit status and printed
 * text for help, wrong usage, the parameter listing and the demo. Text is matched by fragments, so
 * the wording around them may change. The demo's files are also read back and measured.
 */
#include <gtest/gtest.h>

#include "tests/cli/ToolRunner.h"

TEST(GrindlCommandLine, HelpAndUsageErrors) {
  Scratch dir;
  const ToolResult help = dir.Run("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* sub : {"info", "render", "demo"})
    EXPECT_NE(help.out.find(sub), std::string::npos) << sub;
  EXPECT_EQ(dir.Run("render --help").status, 0);

  const std::pair<const char*, const char*> bad[] = {{"bogus", "unknown subcommand 'bogus'"},
                                                     {"info --nope", "--nope"},
                                                     {"", "subcommand"},
                                                     {"render onlyone.wav", "OUTPUT"}};
  for (const auto& [args, says] : bad) EXPECT_TRUE(dir.Refuses(args, {2, says, "", true}));
}

TEST(GrindlCommandLine, InfoListsTheParameters) {
  Scratch dir;
  const ToolResult r = dir.Run("info");
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Grindl v2.2.0 by Quarnel"), std::string::npos);
  for (const char* name :
       {"Drive", "Model", "Pre-tone", "Bass", "Treble", "Output", "Footswitch", "TAVIK", "KREVO",
        "0 .. 10"})
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
}

TEST(GrindlCommandLine, DemoWritesTheRiffAndFiveModels) {
  Scratch dir;
  const ToolResult r = dir.Run("demo " + dir.Path("demo"));
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* name : {"input.wav", "0-tavik.wav", "1-borgul.wav", "2-halverdun.wav",
                           "3-mossel.wav", "4-krevo.wav"}) {
    const Audio a = ReadAudio(dir.Path(std::string("demo/") + name));
    EXPECT_EQ(a.rate, 48000) << name;
    float peak = 0;
    // The largest absolute sample; the 0.01 floor is -40 dB of full scale, so a silent file fails.
    for (float s : a.samples) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.01f) << name;
  }
  EXPECT_NE(r.out.find("HALVERDUN"), std::string::npos);
  // The table (header and five rows) stays in its columns however long the folder's name is.
  std::istringstream table(r.out.substr(r.out.find("\nmodel") + 1));
  std::vector<size_t> widths;
  // A final newline yields no extra line, so the count of six holds only while the table is the
  // last thing printed.
  for (std::string line; std::getline(table, line);) widths.push_back(line.size());
  // Fatal, because the loop below reads widths[0]. Without a line starting with "model", npos + 1
  // wraps to 0 and the whole output is measured.
  ASSERT_EQ(widths.size(), 6u) << r.out;
  for (const size_t width : widths) EXPECT_EQ(width, widths[0]) << r.out;
}
