// The engine's next-frame callback of the real data/app.so: for a shown view it runs on the first frame
// actually swapped, not before; for a hidden one, which draws nothing, once its scene is loaded. Built apart from the other tests: the library
// holds the whole app, which must not be linked in a second time.
#include "engine_library.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdio>

namespace {

struct CallbackLog
{
    int calls = 0;
    int framesAtCall = -1;
    std::atomic<int> frames = 0;
};

void record(void *user)
{
    auto *log = static_cast<CallbackLog *>(user);
    ++log->calls;
    log->framesAtCall = log->frames;
}

const PelomarEngineApi *g_api = nullptr;

} // namespace

class TestEngineFirstFrame : public QObject
{
    Q_OBJECT
private:
    PelomarEngine *m_engine = nullptr;
    PelomarView *m_view = nullptr;

    QQuickWindow *window() const
    {
        return qobject_cast<QQuickWindow *>(static_cast<QWindow *>(g_api->view_native_window(m_view)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const PelomarEngineSettings settings{nullptr, nullptr, nullptr, 0, nullptr};
        m_engine = g_api->engine_create(&settings);
        QVERIFY(m_engine);
        m_view = g_api->view_create(m_engine, nullptr, 640, 480);
        QVERIFY(m_view);
        QVERIFY(window());
        QVERIFY(!window()->isVisible());
    }

    void cleanupTestCase()
    {
        g_api->view_destroy(m_view);
        g_api->engine_destroy(m_engine);
        m_view = nullptr;
        m_engine = nullptr;
    }

    void hiddenViewRunsOnceItsSceneIsLoaded()
    {
        CallbackLog log;
        g_api->view_on_next_frame(m_view, &record, &log);
        QCOMPARE(log.calls, 0);
        QTRY_COMPARE_WITH_TIMEOUT(log.calls, 1, 1000);
        QTest::qWait(100);
        QCOMPARE(log.calls, 1);
    }

    void shownViewRunsOnTheFirstSwappedFrame()
    {
        CallbackLog log;
        const auto counting = connect(window(), &QQuickWindow::frameSwapped, this, [&log] { ++log.frames; },
                                      Qt::DirectConnection);
        window()->show(); // asked to show, not drawn yet
        g_api->view_on_next_frame(m_view, &record, &log);
        QTRY_COMPARE_WITH_TIMEOUT(log.calls, 1, 4000);
        QVERIFY2(log.framesAtCall >= 1, "the callback ran before a frame was swapped");
        window()->update();
        QTest::qWait(200);
        QCOMPARE(log.calls, 1);
        disconnect(counting);
        window()->hide();
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    EngineLibrary library;
    if (!library.load(PELOMAR_APP_LIBRARY)) {
        std::fprintf(stderr, "%s\n", library.error().c_str());
        return 1;
    }
    g_api = library.api();
    g_api->process_init();
    QGuiApplication app(argc, argv);
    TestEngineFirstFrame test;
    return QTest::qExec(&test, argc, argv);
}

#include "engine_first_frame.moc"
