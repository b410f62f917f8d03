#pragma once

#include <QtGlobal>

#include <thread>

QT_FORWARD_DECLARE_CLASS(QOpenGLContext)

// The process's shared OpenGL context, through which the web view's pages reach the views' scene. The
// first context of a process loads the OpenGL driver (about 100 ms with a software renderer), so it is
// made on a thread of its own while the root view is being built, instead of by the application object
// on the GUI thread (Qt::AA_ShareOpenGLContexts, which is therefore not set).
class GlShareContext
{
public:
    GlShareContext() = default;
    ~GlShareContext();
    GlShareContext(const GlShareContext &) = delete;
    GlShareContext &operator=(const GlShareContext &) = delete;

    // On the GUI thread, once the application object exists; nothing when a global share context is
    // already set.
    void start();

    // Waits for the context and makes it the global share context (made again on the GUI thread where
    // the platform keeps contexts to it); before the first window is shown, as the scene's context
    // shares with the global one only when that exists as the scene starts. Answers whether a global
    // share context is set. The context is a child of the application object.
    bool install();

private:
    std::thread m_thread;
    // Unused in a build of Qt without OpenGL.
    [[maybe_unused]] QOpenGLContext *m_made = nullptr;
    [[maybe_unused]] bool m_started = false;
};
