#pragma once

#include "../window_platform.h"

// The window platform on Qt's own windowing (X11, Wayland, offscreen).
class QtWindowPlatform : public WindowPlatform
{
public:
    double dpiAt(WindowPoint point) const override;
    std::unique_ptr<PlatformWindow> newWindow() override;
    int runLoop() override;
    void quit(int exitCode) override;
};
