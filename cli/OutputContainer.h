// Which container an output of a known size is written in. WAV, AIFF and AU keep their sizes in
// 32-bit fields, so a file of more than 4 GiB in one of them has a header that disagrees with its
// data (32-bit float stereo at 48 kHz passes 4 GiB after 3.1 hours). A WAV that would be that
// large is written as RF64, the WAV form with 64-bit sizes (EBU Tech 3306, read by libsndfile and
// most audio software); AIFF and AU have no such form and are refused before rendering. The
// other containers hold any size. Pure functions, so that a test can plan a file of any size
// without writing it.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>

// The most a container with 32-bit size fields holds, header included.
inline constexpr int64_t kMax32BitContainerBytes = 0xFFFFFFFFLL;
// Room kept for the header and the chunks libsndfile writes beside the audio (a few hundred
// bytes).
inline constexpr int64_t kContainerHeaderAllowance = 64 * 1024;

// Bytes one sample takes in `subtype`; 0 for compressed formats, whose size is not known ahead.
constexpr int64_t BytesPerSample(int subtype) {
  switch (subtype & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

struct ContainerPlan {
  int major = 0;        // the container to write: the one asked for, or RF64 for a large WAV
  std::string problem;  // why the output cannot be written at all, or ""
};

// The container for `frames` frames of `channels` channels of `subtype`, asked for as `major`.
// `frames` < 0 means the length is not known ahead (a pipe), which leaves the container as it is.
inline ContainerPlan PlanContainer(int major, int subtype, int channels, int64_t frames) {
  const int64_t sampleBytes = BytesPerSample(subtype);
  if (frames < 0 || sampleBytes == 0) return {major, ""};
  const int64_t limit = (kMax32BitContainerBytes - kContainerHeaderAllowance) / sampleBytes /
                        static_cast<int64_t>(channels);
  if (frames <= limit) return {major, ""};
  switch (major & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
      return {SF_FORMAT_RF64, ""};
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
      return {major,
              "it would be larger than 4 GiB, more than the format can hold; name a .w64, .rf64 or "
              ".caf file"};
    default:
      return {major, ""};
  }
}
