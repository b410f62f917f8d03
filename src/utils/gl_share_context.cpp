#include "gl_share_context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QThread>

#include <utility>

#if QT_CONFIG(opengl)
#include <QOpenGLContext>
#include <QSurfaceFormat>

QT_BEGIN_NAMESPACE
// Qt's own setter of the context that QOpenGLContext::globalShareContext() answers (exported by Qt GUI,
// declared only in its private headers); Qt WebEngine sets it the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
QT_END_NAMESPACE
#endif

Q_LOGGING_CATEGORY(lcGlShare, "pelomar.gl")

#if QT_CONFIG(opengl)

namespace {

QOpenGLContext *newShareContext()
{
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (context->create())
        return context;
    delete context;
    return nullptr;
}

} // namespace

GlShareContext::~GlShareContext()
{
    if (m_thread.joinable())
        m_thread.join();
    // Made but never installed.
    delete m_made;
}

void GlShareContext::start()
{
    if (m_started || !qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        || QOpenGLContext::globalShareContext())
        return;
    m_started = true;
    QThread *guiThread = QCoreApplication::instance()->thread();
    m_thread = std::thread([this, guiThread] {
        QOpenGLContext *context = newShareContext();
        if (!context)
            return;
        // The group goes with the context: every context that shares with it joins the group.
        context->shareGroup()->moveToThread(guiThread);
        context->moveToThread(guiThread);
        m_made = context;
    });
}

bool GlShareContext::install()
{
    if (m_thread.joinable())
        m_thread.join();
    if (!m_started || QOpenGLContext::globalShareContext())
        return QOpenGLContext::globalShareContext() != nullptr;
    QOpenGLContext *context = std::exchange(m_made, nullptr);
    // Asking whether contexts may live on other threads probes the driver, which the first window has done
    // by now; where they may not (or the thread could not make one), it is made here, on the GUI thread.
    if (!context || !QOpenGLContext::supportsThreadedOpenGL()) {
        delete context;
        context = newShareContext();
    }
    if (!context) {
        // As on a platform without OpenGL; the web engine says so itself when a page opens.
        qCDebug(lcGlShare) << "the shared OpenGL context could not be made";
        return false;
    }
    qt_gl_set_global_share_context(context);
    // Deleted with the application object, after the web engine's own clean-up has run.
    context->setParent(QCoreApplication::instance());
    QObject::connect(context, &QObject::destroyed, [context] {
        if (QOpenGLContext::globalShareContext() == context)
            qt_gl_set_global_share_context(nullptr);
    });
    return true;
}

#else

GlShareContext::~GlShareContext() = default;

void GlShareContext::start() {}

bool GlShareContext::install()
{
    return false;
}

#endif
