#include "host_window.h"

#include <QProcess>
#include <QTest>

namespace {

struct FakeWindow : PlatformWindow
{
    bool failCreate = false;
    WindowRect rect;
    void *content = nullptr;
    bool revealed = false;
    bool create(const std::string &, const WindowRect &r) override
    {
        rect = r;
        return !failCreate;
    }
    WindowSize clientSize() const override { return {rect.width, rect.height}; }
    void attachContent(void *child) override { content = child; }
    void reveal() override { revealed = true; }
    void close() override
    {
        if (onDestroyed)
            onDestroyed();
    }
    std::string describe() const override { return {}; }
};

struct FakePlatform : WindowPlatform
{
    double dpi = 96;
    bool failCreate = false;
    FakeWindow *last = nullptr;
    int quitCode = -1;
    double dpiAt(WindowPoint) const override { return dpi; }
    std::unique_ptr<PlatformWindow> newWindow() override
    {
        auto w = std::make_unique<FakeWindow>();
        w->failCreate = failCreate;
        last = w.get();
        return w;
    }
    int runLoop() override { return 0; }
    void quit(int code) override { quitCode = code; }
};

// A fake engine: records the calls of the host window.
struct FakeEngineState
{
    bool failEngine = false;
    bool failView = false;
    int viewWidth = 0;
    int viewHeight = 0;
    std::vector<std::string> registrars;
    std::string nullRegistrar;           // the plugin whose registrar does not come
    std::vector<std::string> handlers;   // registrars that were handed a handler
    std::vector<std::string> calls;      // engine calls in order
    unsigned consumedMessage = 0;        // the message the engine takes, with result 42
    int fontReloads = 0;
    PelomarCallback frame = nullptr;
    void *frameUser = nullptr;
    int engines = 0;
    int views = 0;
    std::vector<std::string> args;
};
FakeEngineState g;
int g_token;

PelomarEngine *fakeEngineCreate(const PelomarEngineSettings *s)
{
    if (g.failEngine)
        return nullptr;
    g.args.clear();
    for (int i = 0; i < s->argc; ++i)
        g.args.emplace_back(s->argv[i]);
    ++g.engines;
    return reinterpret_cast<PelomarEngine *>(&g_token);
}
PelomarView *fakeViewCreate(PelomarEngine *, void *parent, int w, int h)
{
    // The fake window hands no parent: its view is a top-level window, as in a Qt program.
    if (g.failView || parent)
        return nullptr;
    g.viewWidth = w;
    g.viewHeight = h;
    ++g.views;
    return reinterpret_cast<PelomarView *>(&g_token);
}
void *fakeNative(PelomarView *) { return &g_token; }
void fakeNextFrame(PelomarView *, PelomarCallback cb, void *u)
{
    g.frame = cb;
    g.frameUser = u;
}
void fakeRedraw(PelomarView *) {}
// Registrars are the plugin names themselves, so the handler calls tell which plugin they were for.
PelomarPluginRegistrar *fakeRegistrar(PelomarEngine *, const char *name)
{
    g.registrars.emplace_back(name);
    if (g.nullRegistrar == name)
        return nullptr;
    for (const char *known : kNativePlugins)
        if (std::string(known) == name)
            return reinterpret_cast<PelomarPluginRegistrar *>(const_cast<char *>(known));
    return nullptr;
}
void fakeSetHandler(PelomarPluginRegistrar *r, const char *(*handler)(void *, const char *), void *)
{
    QVERIFY(r);
    QVERIFY(handler);
    g.handlers.emplace_back(reinterpret_cast<const char *>(r));
}
void fakeViewDestroy(PelomarView *)
{
    --g.views;
    g.calls.emplace_back("view_destroy");
}
void fakeEngineDestroy(PelomarEngine *)
{
    --g.engines;
    g.calls.emplace_back("engine_destroy");
}
void fakeInit() {}
int fakeTakeLinks(int, const char *const *) { return 0; }
int fakeOffer(PelomarView *, void *, unsigned message, uintptr_t, intptr_t, intptr_t *result)
{
    g.calls.emplace_back("offer " + std::to_string(message));
    if (message != g.consumedMessage)
        return 0;
    *result = 42;
    return 1;
}
void fakeReloadFonts(PelomarEngine *) { ++g.fontReloads; }
unsigned fakeMonitorDpi(void *) { return 0; }
void fakeResync() {}
void fakeSetCloseRequest(PelomarView *, PelomarCallback, void *) { g.calls.emplace_back("view_set_close_request"); }

const PelomarEngineApi kFakeApi = {PELOMAR_ENGINE_API_VERSION, fakeInit, fakeEngineCreate, fakeViewCreate,
                                   fakeNative, fakeNextFrame, fakeRedraw, fakeRegistrar, fakeSetHandler,
                                   fakeViewDestroy, fakeEngineDestroy, fakeTakeLinks, fakeOffer,
                                   fakeReloadFonts, fakeMonitorDpi, fakeResync, fakeSetCloseRequest};

const std::vector<std::string> kPluginOrder{"deep_links", "connectivity", "file_selector", "gallery_saver",
                                            "permissions", "share", "url_launcher", "webview"};

} // namespace

class TestHostWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { g = FakeEngineState(); }

    void scaledRect_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("96") << 96.0 << 10 << 1280 << 720;
        QTest::newRow("120") << 120.0 << 12 << 1600 << 900;
        QTest::newRow("144") << 144.0 << 15 << 1920 << 1080;
        QTest::newRow("168 truncates") << 168.0 << 17 << 2240 << 1260;
        QTest::newRow("0 is unknown, counts as 96") << 0.0 << 10 << 1280 << 720;
    }
    void scaledRect()
    {
        QFETCH(double, dpi);
        QFETCH(int, x);
        QFETCH(int, width);
        QFETCH(int, height);
        const WindowRect r = scaledWindowRect({10, 10}, {1280, 720}, dpi);
        QCOMPARE(r.x, x);
        QCOMPARE(r.y, x);
        QCOMPARE(r.width, width);
        QCOMPARE(r.height, height);
    }

    void settingsResolveAgainstProgramFolder()
    {
        const EngineSettings s = engineSettingsFor("/opt/pelomar", {"a", "b"});
        QCOMPARE(QString::fromStdString(s.appLibraryPath), QStringLiteral("/opt/pelomar/data/app.so"));
        QCOMPARE(QString::fromStdString(s.icuDataPath), QStringLiteral("/opt/pelomar/data/icudtl.dat"));
        QCOMPARE(QString::fromStdString(s.assetsPath), QStringLiteral("/opt/pelomar/data/assets"));
        QCOMPARE(s.arguments, (std::vector<std::string>{"a", "b"}));
        const EngineSettings w = engineSettingsFor("C:\\Program Files\\pelomar", {}, '\\');
        QCOMPARE(QString::fromStdString(w.appLibraryPath), QStringLiteral("C:\\Program Files\\pelomar\\data\\app.so"));
        QCOMPARE(QString::fromStdString(w.icuDataPath),
                 QStringLiteral("C:\\Program Files\\pelomar\\data\\icudtl.dat"));
        QVERIFY(w.arguments.empty());
    }

    void openStartsEngineAndRevealsOnFirstFrame()
    {
        FakePlatform platform;
        platform.dpi = 120;
        {
            HostWindow host(platform, kFakeApi, engineSettingsFor("/p", {"a", "b"}));
            QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
            QCOMPARE(g.viewWidth, 1600);
            QCOMPARE(g.viewHeight, 900);
            QCOMPARE(g.args, (std::vector<std::string>{"a", "b"}));
            QCOMPARE(g.registrars, kPluginOrder);
            QCOMPARE(g.handlers, kPluginOrder);
            QVERIFY(platform.last->content);
            QVERIFY(!platform.last->revealed);
            QVERIFY(g.frame);
            g.frame(g.frameUser);
            QVERIFY(platform.last->revealed);

            host.setQuitWhenClosed(true);
            g.calls.clear();
            platform.last->close();
            QCOMPARE(g.calls, (std::vector<std::string>{"view_destroy", "engine_destroy"}));
            QCOMPARE(platform.quitCode, 0); // after the engine went: FakePlatform records, the loop would end
            QCOMPARE(g.engines, 0); // closing drops the engine
            QCOMPARE(g.views, 0);
        }
        QCOMPARE(g.engines, 0);
    }

    void openFails_data()
    {
        QTest::addColumn<bool>("failWindow");
        QTest::addColumn<bool>("failEngine");
        QTest::addColumn<bool>("failView");
        QTest::newRow("window") << true << false << false;
        QTest::newRow("engine") << false << true << false;
        QTest::newRow("view") << false << false << true;
    }
    void openFails()
    {
        QFETCH(bool, failWindow);
        QFETCH(bool, failEngine);
        QFETCH(bool, failView);
        FakePlatform platform;
        platform.failCreate = failWindow;
        g.failEngine = failEngine;
        g.failView = failView;
        QCOMPARE(runHost(platform, kFakeApi, engineSettingsFor("/p", {})), 1);
        QCOMPARE(g.engines, 0);
        QCOMPARE(g.views, 0);
    }

    // A registrar that does not come is not handed to its plugin; the others still register, in order.
    void nullRegistrarSkipsOnlyThatPlugin()
    {
        FakePlatform platform;
        g.nullRegistrar = "share";
        HostWindow host(platform, kFakeApi, engineSettingsFor("/p", {}));
        QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
        QCOMPARE(g.registrars, kPluginOrder);
        std::vector<std::string> expected = kPluginOrder;
        std::erase(expected, "share");
        QCOMPARE(g.handlers, expected);
    }

    // The window's messages reach the engine first; what it takes ends there. Without a view nothing is offered.
    void messagesOfferedToEngineFirst()
    {
        FakePlatform platform;
        g.consumedMessage = 0x0005;
        HostWindow host(platform, kFakeApi, engineSettingsFor("/p", {}));
        QVERIFY(host.open("pelomar", {10, 10}, {1280, 720}));
        PlatformWindow *w = platform.last;
        QVERIFY(w->onNativeMessage);
        const auto taken = w->onNativeMessage({nullptr, 0x0005, 1, 2});
        QVERIFY(taken.has_value());
        QCOMPARE(*taken, intptr_t(42));
        QVERIFY(!w->onNativeMessage({nullptr, 0x0006, 0, 0}).has_value());
        QCOMPARE(g.calls, (std::vector<std::string>{"offer 5", "offer 6"}));

        w->onFontsChanged();
        QCOMPARE(g.fontReloads, 1);

        w->close();
        g.calls.clear();
        QVERIFY(!w->onNativeMessage({nullptr, 0x0005, 0, 0}).has_value());
        w->onFontsChanged();
        QVERIFY(g.calls.empty());
        QCOMPARE(g.fontReloads, 1);
    }

    // The application library's own line for a registrar asked of an engine that is not running.
    void registrarErrorLineOfTheLibrary()
    {
        QProcess probe;
        probe.start(QStringLiteral(PELOMAR_REGISTRAR_PROBE), {QStringLiteral(PELOMAR_APP_LIBRARY)});
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitCode(), 0); // no registrar
        QCOMPARE(probe.readAllStandardError(),
                 QByteArray("Cannot get plugin registrar on an engine that isn't running; call Run first.\n"));
    }
};

QTEST_GUILESS_MAIN(TestHostWindow)
#include "tst_host_window.moc"
