// The VST3 interfaces as C structs (Debian's dpf-source "travesty" headers), and the few helpers
// every part of the wrapper needs to talk through them.
//
// Layout: an interface pointer is a pointer to an object whose first member points at a table of
// functions, the three of FUnknown first. The headers' C++ structs leave FUnknown's three out of
// the derived tables, so a host object is always called through v3_cpp_obj (which skips them)
// and our own tables are the *_cpp structs (which put them back in front).
#pragma once

#include <travesty/audio_processor.h>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/events.h>
#include <travesty/factory.h>
#include <travesty/host.h>
#include <travesty/view.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace vst3 {

// Copies ASCII/UTF-8 text into a fixed UTF-16 field, cut to fit and always terminated (bytes
// above 127 become '?': every text of ours is ASCII).
template <size_t N>
void CopyUtf16(int16_t (&out)[N], const std::string& text) {
  size_t i = 0;
  for (; i + 1 < N && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    out[i] = static_cast<int16_t>(c < 128 ? c : '?');
  }
  out[i] = 0;
}

// The same into a fixed char field.
template <size_t N>
void CopyText(char (&out)[N], const std::string& text) {
  size_t i = 0;
  for (; i + 1 < N && i < text.size(); ++i) out[i] = text[i];
  out[i] = 0;
}

// A host's UTF-16 text (terminated, at most `limit` units) as ASCII; other units become '?'.
std::string FromUtf16(const int16_t* text, size_t limit = 128);

inline bool SameId(const v3_tuid a, const v3_tuid b) {
  return v3_tuid_match(a, b);
}

}  // namespace vst3
