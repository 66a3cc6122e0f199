// UTF-8 (how the tool holds text) to and from UTF-16 (how Windows takes names).
#pragma once

#include <string>

std::string Utf8FromWide(const std::wstring& wide);
std::wstring WideFromUtf8(const std::string& text);
