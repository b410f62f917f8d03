#include "win32_text.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    // The needed size including the terminator; 0 when the text cannot be converted.
    const int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return {};
    std::string out(static_cast<size_t>(n - 1), '\0');
    const int length = static_cast<int>(std::wcslen(text));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), n - 1, nullptr, nullptr) == 0)
        return {};
    return out;
}

std::wstring Utf8ToWide(const std::string &text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    if (n <= 0)
        return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), n);
    return out;
}

std::vector<std::string> ArgumentsFromCommandLine(const wchar_t *commandLine)
{
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> CollectArguments()
{
    return ArgumentsFromCommandLine(GetCommandLineW());
}
