// A libsndfile handle that closes itself, and the output formats the tool offers.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <optional>
#include <string>

class SoundFile {
 public:
  SoundFile() = default;
  // Opens for reading; throws CommandError naming the file and libsndfile's reason.
  static SoundFile OpenRead(const std::string& path);
  // Creates `path` with the given format; throws CommandError when libsndfile refuses.
  static SoundFile OpenWrite(const std::string& path, const SF_INFO& info,
                             const std::string& shownName);
  SoundFile(SoundFile&& other) noexcept : mFile(other.mFile), mInfo(other.mInfo) {
    other.mFile = nullptr;
  }
  SoundFile& operator=(SoundFile&& other) noexcept;
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  ~SoundFile() { Close(); }

  SNDFILE* Get() const { return mFile; }
  const SF_INFO& Info() const { return mInfo; }
  // The frames the file's header announces. libsndfile counts only the frames present
  // (Info().frames), so a file cut off mid-data announces more.
  int64_t AnnouncedFrames() const;
  // Closes and reports a failure to finish the file (for writes); throws CommandError.
  void Finish(const std::string& shownName);
  void Close();

 private:
  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
};

// The major format for an output path's extension (.wav, .flac, ...); throws CommandError.
int MajorFormatForPath(const std::string& path);
// The one sample format an extension that names a codec allows (.opus: Opus), else nullopt.
std::optional<int> SubtypeForPath(const std::string& path);
// The subtype for a --format name ("float", "pcm16", ...); throws CommandError listing the names.
int SubtypeForName(const std::string& name);
// "32-bit float", "16-bit PCM", ...
std::string SubtypeDescription(int subtype);
// True for formats that store whole numbers, where values beyond full scale must be clipped.
bool IsIntegerSubtype(int subtype);
// The names --format accepts, for help texts.
const char* FormatNames();
