#include "engine_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

EngineLibrary::~EngineLibrary()
{
    // The library stays loaded until the process ends: Qt objects it registered may outlive the engine.
}

bool EngineLibrary::load(const std::string &path)
{
    m_api = nullptr;
#if defined(_WIN32)
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1)
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
    // The libraries the engine needs (Qt's) are looked for beside it first, then beside the program.
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        m_error = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    m_handle = module;
    // Through the generic function type, which converts to any other without a warning.
    auto fn = reinterpret_cast<PelomarEngineApiFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, PELOMAR_ENGINE_API_SYMBOL)));
#else
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char *why = dlerror();
        m_error = "cannot load " + path + ": " + (why ? why : "unknown error");
        return false;
    }
    auto fn = reinterpret_cast<PelomarEngineApiFunction>(dlsym(m_handle, PELOMAR_ENGINE_API_SYMBOL));
#endif
    if (!fn) {
        m_error = path + " has no engine interface";
        return false;
    }
    const PelomarEngineApi *api = fn();
    if (!api || api->version != PELOMAR_ENGINE_API_VERSION) {
        m_error = path + " has an engine interface of another version";
        return false;
    }
    m_api = api;
    return true;
}
