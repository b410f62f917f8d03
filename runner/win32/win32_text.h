#pragma once

#include <string>
#include <vector>

// UTF-16 to UTF-8; a text that cannot be converted (an unpaired surrogate) is the empty text.
std::string WideToUtf8(const wchar_t *text);
// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::wstring Utf8ToWide(const std::string &text);

// The arguments of a command line after the program path, in UTF-8.
std::vector<std::string> ArgumentsFromCommandLine(const wchar_t *commandLine);
// The process's own arguments after the program path, in UTF-8.
std::vector<std::string> CollectArguments();
