// One check for every command line the grindl tool refuses: it ends with the expected status,
// says why in one line that starts "grindl: error: " (and names the file, where a file is
// involved), and leaves every file as it was. A usage error (an option or argument the parser
// cannot take) adds only the usage lines and a pointer to the help after that line.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "tests/support/FolderSnapshot.h"

struct Refusal {
  Refusal(int status_, std::string says_, std::string file_ = "", bool usage_ = false)
      : status(status_), says(std::move(says_)), file(std::move(file_)), usage(usage_) {}
  int status;        // 2 for a command line the tool cannot take, else the failure's own
  std::string says;  // part of the error line
  std::string file;  // the file the line names, in quotes; empty when no file is involved
  bool usage;        // a parser's usage error: the usage lines and "Run ... --help" follow
};

// "Usage: grindl ..." with any further usage forms indented below it, then "Run 'grindl ...
// --help' for more." as the last line, and nothing else.
inline bool IsUsageAndPointer(const std::string& text) {
  if (text.rfind("Usage: grindl ", 0) != 0 || text.empty() || text.back() != '\n') return false;
  size_t start = text.find('\n') + 1;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (end + 1 == text.size()) return line.rfind("Run 'grindl ", 0) == 0;
    if (line.find_first_not_of(' ') != 7 || line.compare(7, 7, "grindl ") != 0) return false;
    start = end + 1;
  }
  return false;
}

// `before` and `after` are snapshots of the folder the command worked in.
inline ::testing::AssertionResult IsRefusal(int status, const std::string& err,
                                            const Refusal& expected, const FolderSnapshot& before,
                                            const FolderSnapshot& after) {
  const auto fail = [&]() {
    return ::testing::AssertionFailure() << "status " << status << ", standard error:\n" << err;
  };
  if (status != expected.status) return fail() << "(expected status " << expected.status << ")";
  const std::string prefix = "grindl: error: ";
  if (err.rfind(prefix, 0) != 0) return fail() << "(the error line must come first)";
  const size_t lineEnd = err.find('\n');
  if (lineEnd == std::string::npos) return fail() << "(the error line is not ended)";
  const std::string line = err.substr(0, lineEnd + 1);
  const std::string rest = err.substr(lineEnd + 1);
  if (expected.usage) {
    if (!IsUsageAndPointer(rest))
      return fail() << "(expected the usage lines and the pointer to --help after the error line)";
  } else if (!rest.empty()) {
    return fail() << "(expected exactly one line)";
  }
  if (line.find(expected.says) == std::string::npos)
    return fail() << "(the line does not say \"" << expected.says << "\")";
  if (!expected.file.empty()) {
    // Named as given or with its folder in front, in quotes.
    const size_t at = line.find(expected.file + "'");
    if (at == std::string::npos || at == 0 || (line[at - 1] != '\'' && line[at - 1] != '/'))
      return fail() << "(the line does not name '" << expected.file << "')";
  }
  if (after != before) {
    auto message = fail() << "(files changed:";
    for (const auto& [name, what] : after)
      if (!before.count(name) || before.at(name) != what) message << " " << name;
    for (const auto& [name, what] : before)
      if (!after.count(name)) message << " -" << name;
    return message << ")";
  }
  return ::testing::AssertionSuccess();
}
