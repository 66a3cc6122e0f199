// Usage errors in every subcommand: exit status 2, the reason on the first line, and nothing
// written. And the help of every subcommand in one voice.
#include <gtest/gtest.h>

#include <regex>

#include "tests/cli/ToolRunner.h"

// Every usage error, whether the option parser finds it or a command's own check, speaks in the
// tool's words (never the parser's "Could not convert", "not in {...}" or "is required") and is
// followed by the command's usage lines and the pointer to its help.
TEST(GrindlUsage, ErrorsExitTwoInEverySubcommand) {
  const struct {
    const char* args;
    const char* says;
  } cases[] = {
      {"bogus", "unknown subcommand 'bogus'"},
      {"", "a subcommand is missing (info, render, demo, describe, editor, live, plot)"},
      {"info extra", "unexpected argument 'extra'"},
      {"info --nope", "unknown option '--nope'"},
      {"render in.wav", "render needs INPUT and OUTPUT (or --out-dir DIR INPUT...)"},
      {"render --out-dir o", "--out-dir needs at least one INPUT"},
      {"render --preset nosuch in.wav out.wav",
       "--preset 'nosuch': no such preset; the presets are Clean boost (clean-boost), Crunch, "
       "Lead, Warm drive (warm-drive), Fuzz"},
      {"render --preset lead --state s.txt in.wav out.wav", "--preset and --state both set"},
      {"render --drive 11 in.wav out.wav", "--drive/--gain '11': expected a number from 0 to 10"},
      {"render --footswitch maybe in.wav out.wav", "--footswitch 'maybe': expected on or off"},
      {"render --bypass 1 --footswitch on in.wav out.wav",
       "--bypass and --footswitch set the same switch"},
      {"render --format vorbis in.wav out.opus", "'out.opus' holds Opus only"},
      {"render --format vorbis in.wav out.wav",
       "--format 'vorbis' cannot be stored in 'out.wav': its file type holds float, double, "
       "pcm16, pcm24, pcm32, pcm8"},
      {"render --block 0 in.wav out.wav", "--block: '0' is outside 1 to 1048576"},
      {"render --block x in.wav out.wav", "--block: 'x' is not a whole number"},
      {"render --out-dir o --jobs abc in.wav", "--jobs: 'abc' is not a whole number"},
      {"render --out-dir o in.wav --jobs", "--jobs: no value given"},
      {"live --preset nosuch", "--preset 'nosuch'"},
      {"live --output loud", "--output/--out 'loud'"},
      {"editor --preset lead --state s.txt --screenshot x.png", "--preset and --state"},
      {"editor --footswitch sideways --screenshot x.png", "--footswitch 'sideways'"},
      {"plot spectrum a.png --model FUZZ", "--model 'FUZZ': expected 0 to 4"},
      {"plot spectrum a.png --freq 5", "--freq: '5' is outside 20 to 20000"},
      {"plot spectrum a.png --freq 997.5", "--freq: '997.5' is not a whole number"},
      {"plot spectrum a.png --level nan", "--level: 'nan' is not a number"},
      {"plot spectrum a.png --drive nan", "--drive: 'nan' is not a number"},
      {"plot spectrum a.png --pre-tone NaN", "--pre-tone: 'NaN' is not a number"},
      {"plot spectrum a.png --level inf", "--level: 'inf' is not a number"},
      {"plot spectrum a.png --width 12x", "--width: '12x' is not a whole number"},
      {"plot spectrum a.png --oversample 3",
       "--oversample: '3' is not an oversampling factor (1, 2, 4, 8)"},
      {"plot blah a.png", "plot: 'blah' is not a picture kind (curves, response, spectrum)"},
      {"plot spectrum", "plot: OUTPUT is missing"},
      {"demo --drive 11", "--drive: '11' is outside 0 to 10"},
      {"describe a.so b.so", "unexpected argument 'b.so'"},
  };
  // Each case gets its own folder, so a file left behind by one command cannot hide in the next
  // one's snapshot. The folder already holds a readable in.wav (100 mono frames) and an s.txt
  // before the tool starts, so a missing input cannot be the reason for a refusal where the case
  // expects another.
  for (const auto& c : cases) {
    Scratch dir;
    WriteAudio(dir.Path("in.wav"), Tone(1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 100));
    std::ofstream(dir.Path("s.txt")) << "Grindl settings\n";
    // Refuses takes its first snapshot on entry, so both inputs have to be complete by now; the
    // temporary stream that wrote s.txt closed at the end of its own statement. "DISPLAY= " lands
    // directly before the executable in the shell line, which empties that variable for this one
    // command. The expected text joins the common "grindl: error: " to the case's own words.
    EXPECT_TRUE(
        dir.Refuses(c.args, {2, std::string("grindl: error: ") + c.says, "", true}, "DISPLAY= "));
  }
}

// Numbers are read however they are written: a whole number in exponent form is whole.
TEST(GrindlUsage, NumbersWrittenAnyWayAreTaken) {
  Scratch dir;
  // 9.97e2 is 997, a whole number inside the 20 to 20000 that --freq takes, whereas 997.5 is
  // refused in the table above. Likewise 6e2 is 600 and 400.0 is 400. The two runs share one
  // folder, so they write different pictures.
  for (const char* args : {"plot spectrum -q --freq 9.97e2 --level=-6.0 a.png",
                           "plot curves -q --width 6e2 --height 400.0 b.png"}) {
    const ToolResult r = dir.RunHere(args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    // Exit status 0 alone would let a warning through, so the error stream has to be empty as
    // well.
    EXPECT_EQ(r.err, "") << args;
  }
}

// Every option's value is one upper-case placeholder, and every usage line names the command.
TEST(GrindlUsage, HelpSpeaksWithOneVoice) {
  // Matches an option's row: two spaces, the option, an optional word, further words, then a gap
  // of two spaces or the end of the line. In "  --freq HZ  Tone" group 1 is "--freq", group 2 is "
  // HZ" and group 3 stays unmatched. Rows indented deeper do not match, because the third
  // character must be a dash.
  const std::regex option(R"(^  (-\S+)( \S+)?( \S+)*(  |$))");
  // The leading space belongs here because group 2 of the option pattern captures it. " DIR" and "
  // A|B" pass, " Dir" does not.
  const std::regex placeholder(R"( [A-Z0-9][A-Z0-9|]*)");
  Scratch dir;
  // The empty name stands for the tool's own help. It has no subcommand to print, so the checks
  // below test *sub before they add a space or look for examples.
  for (const char* sub : {"", "info", "render", "demo", "describe", "editor", "live", "plot"}) {
    SCOPED_TRACE(sub);
    const ToolResult r = dir.Run(std::string(sub) + " --help");
    ASSERT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(std::string("\nUsage: grindl") + (*sub ? " " : "") + sub),
              std::string::npos)
        << r.out;
    // Each subcommand's help ends with two or three examples of its use.
    if (*sub) {
      // Searching from the back finds the last such heading, and the count below starts there, so
      // command lines shown earlier in the help are not counted.
      const size_t examples = r.out.rfind("\nExamples:\n");
      ASSERT_NE(examples, std::string::npos) << r.out;
      // The space or newline at the end keeps a longer word that merely starts with the
      // subcommand's name from counting.
      const std::regex use("\n    grindl " + std::string(sub) + "[ \n]");
      const auto uses = std::distance(
          std::sregex_iterator(r.out.begin() + static_cast<long>(examples), r.out.end(), use),
          std::sregex_iterator());
      EXPECT_GE(uses, 2) << r.out;
      EXPECT_LE(uses, 3) << r.out;
      // Trailing newlines go first; otherwise the search for the last newline would find the end
      // of the text instead of the start of its last line.
      std::string text = r.out;
      while (!text.empty() && text.back() == '\n') text.pop_back();
      const size_t lastLine = text.rfind('\n');
      // The 12 is the length of "\n    grindl ": one newline, four spaces, six letters and a
      // space. For plot, 16 characters are compared, and 0 means the help's last line is an
      // example. The heading found above guarantees that lastLine is a real position.
      EXPECT_EQ(text.compare(lastLine, 12 + std::string(sub).size(),
                             "\n    grindl " + std::string(sub)),
                0)
          << r.out;
    }
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, option)) continue;
      // Group 3 holds text only when a second word follows the first after a single space, as in
      // "--size W H", so an empty group means one placeholder at most.
      EXPECT_TRUE(m[3].str().empty()) << line;
      // A plain flag takes no value and leaves group 2 unmatched, which is allowed.
      if (m[2].matched) {
        EXPECT_TRUE(std::regex_match(m[2].str(), placeholder)) << line;
      }
    }
  }
  // render has two forms, and the second must follow directly, indented by the seven characters of
  // "Usage: " so that the commands line up.
  EXPECT_NE(dir.Run("render --help")
                .out.find("Usage: grindl render [OPTIONS] INPUT OUTPUT\n"
                          "       grindl render [OPTIONS] --out-dir DIR INPUT...\n"),
            std::string::npos);
}
