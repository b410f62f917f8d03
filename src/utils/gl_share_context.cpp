#include "gl_share_context.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QThread>

Q_LOGGING_CATEGORY(lcGlShare, "pelomar.gl")

// Qt's own setter of the context that QOpenGLContext::globalShareContext() answers (exported by Qt GUI,
// declared only in its private headers); Qt WebEngine sets it the same way.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace {

void deleteGlobalShareContext()
{
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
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
        auto *context = new QOpenGLContext;
        context->setFormat(QSurfaceFormat::defaultFormat());
        if (!context->create()) {
            delete context;
            return;
        }
        context->moveToThread(guiThread);
        m_made = context;
    });
}

bool GlShareContext::install()
{
    if (m_thread.joinable())
        m_thread.join();
    if (m_made && !QOpenGLContext::globalShareContext()) {
        qt_gl_set_global_share_context(m_made);
        m_made = nullptr;
        qAddPostRoutine(deleteGlobalShareContext);
    } else if (m_started && !QOpenGLContext::globalShareContext()) {
        qCWarning(lcGlShare) << "the shared OpenGL context could not be made";
    }
    return QOpenGLContext::globalShareContext() != nullptr;
}
