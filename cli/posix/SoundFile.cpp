#include "cli/posix/SoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string_view>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "cli/Commands.h"
#include "cli/SettingsFile.h"
#include "cli/TextCase.h"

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
    // What pcm8 becomes in the file types that store 8-bit samples unsigned (WAV and its kin).
    {"pcm8", SF_FORMAT_PCM_U8, "8-bit PCM"},
};

constexpr Named kMajors[] = {
    {"wav", SF_FORMAT_WAV, "WAV"},   {"flac", SF_FORMAT_FLAC, "FLAC"},
    {"aif", SF_FORMAT_AIFF, "AIFF"}, {"aiff", SF_FORMAT_AIFF, "AIFF"},
    {"ogg", SF_FORMAT_OGG, "Ogg"},   {"opus", SF_FORMAT_OGG, "Ogg"},
    {"caf", SF_FORMAT_CAF, "CAF"},   {"w64", SF_FORMAT_W64, "W64"},
    {"rf64", SF_FORMAT_RF64, "RF64"}, {"au", SF_FORMAT_AU, "AU"},
};

// libsndfile keeps the reason an open failed in one variable for the whole process, which any
// other open on any thread clears or replaces, and a batch render opens files on several threads.
// Every open in the tool goes through here, and the reason is copied before the lock is let go.
std::mutex gOpening;

template <typename Open>
SNDFILE* OpenAlone(Open open, std::string* reason) {
  const std::lock_guard<std::mutex> lock(gOpening);
  SNDFILE* file = open();
  if (!file && reason) *reason = sf_strerror(nullptr);
  return file;
}

// Extensions that name the codec as well as the container: only that sample format goes there.
constexpr Named kCodecExtensions[] = {{"opus", SF_FORMAT_OPUS, "Opus"}};

// Where the audio of a RIFF WAVE file starts, when its data chunk's size field is 0 or
// 0xFFFFFFFF and bytes follow the chunk's header: the byte offset, else 0. Only regular files are
// looked into (reading a pipe would take the audio away).
int64_t UnknownLengthDataOffset(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return 0;
  std::ifstream in(path, std::ios::binary);
  const auto u32 = [](const char* b) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[3])) << 24;
  };
  char head[12];
  if (!in.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return 0;
  int64_t offset = 12;
  char chunk[8];
  while (offset + 8 <= s.st_size && in.seekg(offset) && in.read(chunk, sizeof chunk)) {
    const uint32_t size = u32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0)
      return (size == 0 || size == 0xFFFFFFFFu) && offset + 8 < s.st_size ? offset + 8 : 0;
    offset += 8 + static_cast<int64_t>(size) + (size & 1);
  }
  return 0;
}

}  // namespace

// The bytes of a file from an offset to its end, as libsndfile's virtual I/O sees a whole file.
struct OffsetSource {
  int fd = -1;
  sf_count_t offset = 0;
  sf_count_t length = 0;
  sf_count_t position = 0;
  ~OffsetSource() {
    if (fd >= 0) close(fd);
  }
};

namespace {

OffsetSource& Source(void* data) {
  return *static_cast<OffsetSource*>(data);
}

SF_VIRTUAL_IO OffsetSourceIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* data) { return Source(data).length; };
  io.seek = [](sf_count_t offset, int whence, void* data) {
    OffsetSource& s = Source(data);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.position : s.length;
    s.position = std::clamp<sf_count_t>(base + offset, 0, s.length);
    return s.position;
  };
  io.read = [](void* ptr, sf_count_t count, void* data) -> sf_count_t {
    OffsetSource& s = Source(data);
    const ssize_t got =
        pread(s.fd, ptr, static_cast<size_t>(std::min(count, s.length - s.position)),
              static_cast<off_t>(s.offset + s.position));
    if (got <= 0) return 0;
    s.position += got;
    return got;
  };
  io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
  io.tell = [](void* data) { return Source(data).position; };
  return io;
}

// Opens a WAV file's audio from `offset` to the end of the file as raw samples of the format
// libsndfile found in its header. nullptr when that fails.
SNDFILE* OpenToTheEnd(const std::string& path, int64_t offset, SF_INFO* info,
                      std::unique_ptr<OffsetSource>* source) {
  auto opened = std::make_unique<OffsetSource>();
  opened->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat s {};
  if (opened->fd < 0 || fstat(opened->fd, &s) != 0 || s.st_size <= offset) return nullptr;
  opened->offset = offset;
  opened->length = s.st_size - offset;
  SF_INFO raw{};
  raw.format = SF_FORMAT_RAW | (info->format & SF_FORMAT_SUBMASK) | SF_ENDIAN_LITTLE;
  raw.channels = info->channels;
  raw.samplerate = info->samplerate;
  static SF_VIRTUAL_IO io = OffsetSourceIo();
  SNDFILE* file =
      OpenAlone([&] { return sf_open_virtual(&io, SFM_READ, &raw, opened.get()); }, nullptr);
  if (!file) return nullptr;
  raw.format = info->format;
  *info = raw;
  *source = std::move(opened);
  return file;
}

// True when the file at `path` is one of our settings files (people do give one as INPUT).
bool IsSettingsFile(const std::string& path) {
  struct stat s {};
  if (stat(path.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string content(kMaxSettingsFileBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(in.gcount()));
  return IsSettingsContent(content);
}

}  // namespace

SoundFile SoundFile::OpenRead(const std::string& path) {
  SoundFile file;
  std::string reason;
  file.mFile = OpenAlone([&] { return sf_open(path.c_str(), SFM_READ, &file.mInfo); }, &reason);
  if (file.mFile) {
    if (const int64_t offset = UnknownLengthDataOffset(path); offset > 0) {
      SF_INFO info = file.mInfo;
      if (SNDFILE* whole = OpenToTheEnd(path, offset, &info, &file.mSource)) {
        sf_close(file.mFile);
        file.mFile = whole;
        file.mInfo = info;
        file.mLengthUnknown = true;
      }
    }
  }
  if (!file.mFile) {
    if (IsSettingsFile(path))
      throw CommandError("cannot read '" + path +
                         "': it is a Grindl settings file, not audio; to render with it: grindl "
                         "render --state '" +
                         path + "' INPUT OUTPUT");
    std::error_code error;
    // libsndfile's own words for a header that names no rate or channel count mean nothing to a
    // user ("Internal error : SF_INFO struct incomplete.").
    if (reason.rfind("Internal error", 0) == 0 || reason.find("SF_INFO") != std::string::npos)
      reason = "its header is damaged (no sample rate or channel count)";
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
  std::string reason;
  // The temporary exists already and is opened without being created: one that an interrupt
  // has just removed must stay removed, not come back empty while the process ends.
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw CommandError("cannot write '" + shownName + "': " + std::strerror(errno));
  // libsndfile closes the descriptor with the file, and also when the open fails.
  file.mFile = OpenAlone([&] { return sf_open_fd(fd, SFM_WRITE, &file.mInfo, SF_TRUE); }, &reason);
  if (!file.mFile) throw CommandError("cannot write '" + shownName + "': " + reason);
  return file;
}

int64_t SoundFile::AnnouncedFrames() const {
  if (!mFile) return 0;
  if (mLengthUnknown) return mInfo.frames;
  // libsndfile notes a data chunk longer than the file in its log: "data : 4000 (should be 1600)".
  char log[8192] = {};
  sf_command(mFile, SFC_GET_LOG_INFO, log, sizeof log);
  const char* line = std::strstr(log, "\ndata : ");
  long long announced = 0, present = 0;
  if (line && std::sscanf(line, "\ndata : %lld (should be %lld)", &announced, &present) == 2 &&
      present > 0 && announced > present && mInfo.frames > 0)
    return static_cast<int64_t>(static_cast<double>(mInfo.frames) *
                                (static_cast<double>(announced) / static_cast<double>(present)));
  return mInfo.frames;
}

SoundFile::SoundFile(SoundFile&& other) noexcept
    : mFile(other.mFile),
      mInfo(other.mInfo),
      mLengthUnknown(other.mLengthUnknown),
      mSource(std::move(other.mSource)) {
  other.mFile = nullptr;
}

SoundFile::~SoundFile() {
  Close();
}

SoundFile& SoundFile::operator=(SoundFile&& other) noexcept {
  if (this != &other) {
    Close();
    mFile = other.mFile;
    mInfo = other.mInfo;
    mLengthUnknown = other.mLengthUnknown;
    mSource = std::move(other.mSource);
    other.mFile = nullptr;
  }
  return *this;
}

void SoundFile::Finish(const std::string& shownName) {
  if (!mFile) return;
  errno = 0;
  sf_write_sync(mFile);
  const int error = sf_close(mFile);
  mFile = nullptr;
  if (error != 0)
    throw CommandError("cannot finish '" + shownName +
                       "': " + (errno != 0 ? std::strerror(errno) : sf_error_number(error)));
}

std::string WriteFailure(SNDFILE* file, const std::string& path) {
  if (errno != 0) return std::strerror(errno);
  std::string text = sf_strerror(file);
  constexpr std::string_view kSystem = "System error : ";
  if (text.rfind(kSystem, 0) == 0) {
    text.erase(0, kSystem.size());
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  struct statvfs space {};
  if (statvfs(folder.empty() ? "." : folder.c_str(), &space) == 0 && space.f_bavail == 0)
    return std::strerror(ENOSPC);
  return text;
}

void SoundFile::Close() {
  if (mFile) sf_close(mFile);
  mFile = nullptr;
  mSource.reset();
}

namespace {

std::string Extension(const std::string& path) {
  std::string ext = LowerCase(std::filesystem::path(path).extension().string());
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
    if (LowerCase(name) == s.name) return s.value;
  throw CommandError("--format '" + name + "': expected one of " + FormatNames(), 2);
}

std::string SubtypeDescription(int subtype) {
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
    default:
      return true;
  }
}

const char* FormatNames() {
  return "float, double, pcm16, pcm24, pcm32, pcm8, vorbis, opus";
}
