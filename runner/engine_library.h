#pragma once

#include "pelomar/engine.h"

#include <string>

// The application library, loaded at run time; its engine interface.
class EngineLibrary
{
public:
    EngineLibrary() = default;
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary &) = delete;
    EngineLibrary &operator=(const EngineLibrary &) = delete;

    // False with error() set when the file cannot be loaded or is not an engine of this version.
    bool load(const std::string &path);
    const PelomarEngineApi *api() const { return m_api; }
    const std::string &error() const { return m_error; }

private:
    void *m_handle = nullptr;
    const PelomarEngineApi *m_api = nullptr;
    std::string m_error;
};
