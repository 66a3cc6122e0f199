/*
 * Opens, closes and names sound files through libsndfile, and maps file extensions and format
 * names to libsndfile's codes. A SoundFile owns one handle: OpenRead or OpenWrite fills it, moves
 * hand it over, and Finish or Close gives it up. A file being written should end with Finish,
 * since Close drops the status that sf_close returns. The lookup functions below scan small tables
 * and throw CommandError, or return a fallback, when nothing matches.
 */
#include "cli/SoundFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cli/Commands.h"

namespace {

struct Named {
  const char* name;
  int value;
  const char* description;
};

constexpr Named kSubtypes[] = {
    {"float", SF_FORMAT_FLOAT, "32-bit float"}, {"double", SF_FORMAT_DOUBLE, "64-bit float"},
    {"pcm16", SF_FORMAT_PCM_16, "16-bit PCM"},  {"pcm24", SF_FORMAT_PCM_24, "24-bit PCM"},
    {"pcm32", SF_FORMAT_PCM_32, "32-bit PCM"},  {"pcm8", SF_FORMAT_PCM_S8, "8-bit PCM"},
    {"vorbis", SF_FORMAT_VORBIS, "Vorbis"},     {"opus", SF_FORMAT_OPUS, "Opus"},
};

constexpr Named kMajors[] = {
    {"wav", SF_FORMAT_WAV, "WAV"},   {"flac", SF_FORMAT_FLAC, "FLAC"},
    {"aif", SF_FORMAT_AIFF, "AIFF"}, {"aiff", SF_FORMAT_AIFF, "AIFF"},
    {"ogg", SF_FORMAT_OGG, "Ogg"},   {"opus", SF_FORMAT_OGG, "Ogg"},
    {"caf", SF_FORMAT_CAF, "CAF"},   {"w64", SF_FORMAT_W64, "W64"},
    {"rf64", SF_FORMAT_RF64, "RF64"}, {"au", SF_FORMAT_AU, "AU"},
};

// Extensions that name the codec as well as the container: only that sample format goes there.
constexpr Named kCodecExtensions[] = {{"opus", SF_FORMAT_OPUS, "Opus"}};

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holds for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

SoundFile SoundFile::OpenRead(const std::string& path) {
  SoundFile file;
  file.mFile = sf_open(path.c_str(), SFM_READ, &file.mInfo);
  if (!file.mFile) {
    std::error_code error;
    // With a null handle, sf_strerror gives the reason for the last failed open, so it is read
    // before anything else.
    std::string reason = sf_strerror(nullptr);
    // libsndfile's own words for a header that names no rate or channel count mean nothing to a
    // user ("Internal error : SF_INFO struct incomplete.").
    if (reason.rfind("Internal error", 0) == 0 || reason.find("SF_INFO") != std::string::npos)
      reason = "its header is damaged (no sample rate or channel count)";
    // Both checks use the error_code overloads, so they cannot throw in place of the CommandError.
    // A missing path ends up as "no such file", because the later test overwrites the reason.
    if (std::filesystem::is_directory(path, error)) reason = "it is a folder";
    if (!std::filesystem::exists(path, error)) reason = "no such file";
    throw CommandError("cannot read '" + path + "': " + reason);
  }
  return file;
}

SoundFile SoundFile::OpenWrite(const std::string& path, const SF_INFO& info,
                               const std::string& shownName) {
  SoundFile file;
  file.mInfo = info;
  file.mFile = sf_open(path.c_str(), SFM_WRITE, &file.mInfo);
  if (!file.mFile) throw CommandError("cannot write '" + shownName + "': " + sf_strerror(nullptr));
  return file;
}

int64_t SoundFile::AnnouncedFrames() const {
  if (!mFile) return 0;
  // libsndfile notes a data chunk longer than the file in its log: "data : 4000 (should be 1600)".
  char log[8192] = {};
  sf_command(mFile, SFC_GET_LOG_INFO, log, sizeof log);
  // Scales the frame count by announced over present bytes. With "data : 4000 (should be 1600)"
  // and 400 frames present, the result is 400 * 2.5 = 1000. If the log has no such line, the
  // counted frames are returned as they are.
  const char* line = std::strstr(log, "\ndata : ");
  long long announced = 0, present = 0;
  if (line && std::sscanf(line, "\ndata : %lld (should be %lld)", &announced, &present) == 2 &&
      present > 0 && announced > present && mInfo.frames > 0)
    return static_cast<int64_t>(static_cast<double>(mInfo.frames) *
                                (static_cast<double>(announced) / static_cast<double>(present)));
  return mInfo.frames;
}

SoundFile& SoundFile::operator=(SoundFile&& other) noexcept {
  if (this != &other) {
    Close();
    mFile = other.mFile;
    mInfo = other.mInfo;
    // Leaves the source without a handle, so its destructor does not close the file taken over
    // here.
    other.mFile = nullptr;
  }
  return *this;
}

void SoundFile::Finish(const std::string& shownName) {
  if (!mFile) return;
  sf_write_sync(mFile);
  const int error = sf_close(mFile);
  // Cleared before the throw, so the destructor that runs afterwards does not close the handle a
  // second time.
  mFile = nullptr;
  if (error != 0)
    throw CommandError("cannot finish '" + shownName + "': " + sf_error_number(error));
}

void SoundFile::Close() {
  if (mFile) sf_close(mFile);
  mFile = nullptr;
}

namespace {

std::string Extension(const std::string& path) {
  std::string ext = Lower(std::filesystem::path(path).extension().string());
  // Drops the leading dot: "take.WAV" gives "wav". A name such as ".wav" has no extension by
  // std::filesystem's rules and gives an empty string.
  if (!ext.empty()) ext.erase(0, 1);
  return ext;
}

}  // namespace

int MajorFormatForPath(const std::string& path) {
  const std::string ext = Extension(path);
  for (const Named& m : kMajors)
    if (ext == m.name) return m.value;
  throw CommandError("cannot tell the output format from '" + path +
                         "': use .wav, .flac, .aiff, .ogg, .opus, .caf, .w64, .rf64 or .au",
                     2);
}

std::optional<int> SubtypeForPath(const std::string& path) {
  const std::string ext = Extension(path);
  for (const Named& c : kCodecExtensions)
    if (ext == c.name) return c.value;
  return std::nullopt;
}

int SubtypeForName(const std::string& name) {
  for (const Named& s : kSubtypes)
    if (Lower(name) == s.name) return s.value;
  throw CommandError("--format '" + name + "': expected one of " + FormatNames(), 2);
}

std::string SubtypeDescription(int subtype) {
  // The mask strips the container bits, so a complete SF_INFO format works here as well as a bare
  // subtype.
  for (const Named& s : kSubtypes)
    if ((subtype & SF_FORMAT_SUBMASK) == s.value) return s.description;
  return "its own format";
}

bool IsIntegerSubtype(int subtype) {
  switch (subtype & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_FLOAT:
    case SF_FORMAT_DOUBLE:
    case SF_FORMAT_VORBIS:
    case SF_FORMAT_OPUS:
      return false;
    // Any subtype not listed above counts as integer, so a new floating-point or lossy format
    // needs its own case.
    default:
      return true;
  }
}

const char* FormatNames() {
  // Written out by hand, so a name added to kSubtypes must be added here too.
  return "float, double, pcm16, pcm24, pcm32, pcm8, vorbis, opus";
}
