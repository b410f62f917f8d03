#pragma once

#include <QUrl>

class Registry;

// Opens web addresses in the desktop's default browser. A launcher put into the registry (tests) takes the
// place of the desktop's.
class UrlLauncher
{
public:
    virtual ~UrlLauncher() = default;
    virtual bool launch(const QUrl &url);

    // Only http and https addresses with a host are handed to the browser; false for anything else and
    // when the desktop refuses.
    static bool isWebAddress(const QUrl &url);
    static bool open(const QUrl &url);
    static bool open(Registry &registry, const QUrl &url);
};
