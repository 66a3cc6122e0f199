// Usage errors in every subcommand: exit status 2, the reason on the first line, and nothing
// written. And the help of every subcommand in one voice.
#include <gtest/gtest.h>

#include <regex>

#include "tests/cli/ToolRunner.h"

TEST(GrindlUsage, ErrorsExitTwoInEverySubcommand) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"bogus", "unknown subcommand 'bogus'"},
      {"info extra", "extra"},
      {"render in.wav", "render needs INPUT and OUTPUT (or --out-dir DIR INPUT...)"},
      {"render --out-dir o", "--out-dir needs at least one INPUT"},
      {"render --preset nosuch in.wav out.wav",
       "--preset 'nosuch': no such preset; the presets are Clean boost (clean-boost), Crunch, "
       "Lead, Warm drive (warm-drive), Fuzz"},
      {"render --preset lead --state s.txt in.wav out.wav", "--preset and --state both set"},
      {"render --drive 11 in.wav out.wav", "--gain/--drive '11': expected a number from 0 to 10"},
      {"render --footswitch maybe in.wav out.wav", "--footswitch 'maybe': expected on or off"},
      {"render --bypass 1 --footswitch on in.wav out.wav",
       "--bypass and --footswitch set the same switch"},
      {"render --format vorbis in.wav out.opus", "'out.opus' holds Opus only"},
      {"render --block 0 in.wav out.wav", "--block 0"},
      {"live --preset nosuch", "--preset 'nosuch'"},
      {"live --output loud", "--out/--output 'loud'"},
      {"editor --preset lead --state s.txt --screenshot x.png", "--preset and --state"},
      {"editor --footswitch sideways --screenshot x.png", "--footswitch 'sideways'"},
      {"plot spectrum a.png --model FUZZ", "--model 'FUZZ': expected 0 to 4"},
      {"plot spectrum a.png --freq 5", "--freq"},
      {"plot wobble a.png", "WHAT"},
      {"demo --drive 11", "--gain"},
      {"describe a.so b.so", "b.so"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    std::ofstream(dir.Path("s.txt")) << "Grindl settings\n";
    const auto before = dir.Files();
    const ToolResult r = dir.RunHere(c.args, "DISPLAY= ");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("grindl: error: "), 0u) << r.err;
    EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(dir.Files(), before);
  }
}

// Every option's value is one upper-case placeholder, and every usage line names the command.
TEST(GrindlUsage, HelpSpeaksWithOneVoice) {
  const std::regex option(R"(^  (-\S+)( \S+)?( \S+)*(  |$))");
  const std::regex placeholder(R"( [A-Z0-9][A-Z0-9|]*)");
  Scratch dir;
  for (const char* sub : {"", "info", "render", "demo", "describe", "editor", "live", "plot"}) {
    SCOPED_TRACE(sub);
    const ToolResult r = dir.Run(std::string(sub) + " --help");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(std::string("\nUsage: grindl") + (*sub ? " " : "") + sub),
              std::string::npos)
        << r.out;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, option)) continue;
      EXPECT_TRUE(m[3].str().empty()) << line;
      if (m[2].matched) {
        EXPECT_TRUE(std::regex_match(m[2].str(), placeholder)) << line;
      }
    }
  }
  EXPECT_NE(dir.Run("render --help")
                .out.find("Usage: grindl render [OPTIONS] INPUT OUTPUT\n"
                          "       grindl render [OPTIONS] --out-dir DIR INPUT...\n"),
            std::string::npos);
}
