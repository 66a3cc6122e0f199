// A libsndfile handle that closes itself, and the output formats the tool offers.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct OffsetSource;

class SoundFile {
 public:
  SoundFile() = default;
  // Opens for reading; throws CommandError naming the file and libsndfile's reason.
  static SoundFile OpenRead(const std::string& path);
  // Writes into `path`, a file made for it (the temporary beside the destination), with the
  // given format; throws CommandError when it has gone or libsndfile refuses.
  static SoundFile OpenWrite(const std::string& path, const SF_INFO& info,
                             const std::string& shownName);
  SoundFile(SoundFile&& other) noexcept;
  SoundFile& operator=(SoundFile&& other) noexcept;
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  ~SoundFile();

  SNDFILE* Get() const { return mFile; }
  const SF_INFO& Info() const { return mInfo; }
  // The frames the file's header announces. libsndfile counts only the frames present
  // (Info().frames), so a file cut off mid-data announces more.
  int64_t AnnouncedFrames() const;
  // True for a WAV file whose header gives its audio's length as 0 or as the "unknown" marker
  // 0xFFFFFFFF (what a recording that was never finished leaves) while audio follows it: such a
  // file is read to its end, and Info().frames is what is there.
  bool LengthUnknown() const { return mLengthUnknown; }
  // Closes and reports a failure to finish the file (for writes); throws CommandError.
  void Finish(const std::string& shownName);
  void Close();

 private:
  SNDFILE* mFile = nullptr;
  SF_INFO mInfo{};
  bool mLengthUnknown = false;
  std::unique_ptr<OffsetSource> mSource;  // what mFile reads through, for such a WAV
};

// Why writing to `file` (at `path`) failed, right after a call that failed: the system's reason
// ("No space left on device", "File too large") from errno, which the caller cleared before the
// call, or from libsndfile's own report of it, or from the file system when libsndfile lost it
// (its text then speaks of a bug in itself); else libsndfile's reason.
std::string WriteFailure(SNDFILE* file, const std::string& path);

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
