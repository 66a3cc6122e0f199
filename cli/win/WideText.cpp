/*
 * Converts between UTF-16 and UTF-8 with two Windows calls each way: the first measures the
 * result, the second fills a string of that size.
 */
#include "cli/win/WideText.h"

#include <windows.h>

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return "";
  const int size = static_cast<int>(wide.size());
  // The explicit length means no terminator is counted: one unit "é" gives 2 bytes.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), bytes, nullptr, nullptr);
  return text;
}

std::wstring WideFromUtf8(const std::string& text) {
  // The API rejects a zero length, so empty text returns early.
  if (text.empty()) return L"";
  const int size = static_cast<int>(text.size());
  const int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), count);
  return wide;
}
