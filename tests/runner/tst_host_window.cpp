#include "host_window.h"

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
PelomarView *fakeViewCreate(PelomarEngine *, int w, int h)
{
    if (g.failView)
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
PelomarPluginRegistrar *fakeRegistrar(PelomarEngine *, const char *name)
{
    g.registrars.emplace_back(name);
    return nullptr;
}
void fakeSetHandler(PelomarPluginRegistrar *, const char *(*)(void *, const char *), void *) {}
void fakeViewDestroy(PelomarView *) { --g.views; }
void fakeEngineDestroy(PelomarEngine *) { --g.engines; }
void fakeInit() {}
int fakeTakeLinks(int, const char *const *) { return 0; }

const PelomarEngineApi kFakeApi = {PELOMAR_ENGINE_API_VERSION, fakeInit, fakeEngineCreate, fakeViewCreate,
                                   fakeNative, fakeNextFrame, fakeRedraw, fakeRegistrar, fakeSetHandler,
                                   fakeViewDestroy, fakeEngineDestroy, fakeTakeLinks};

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
        QCOMPARE(s.arguments.size(), size_t(2));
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
            QCOMPARE(g.registrars, (std::vector<std::string>{"deep_links", "connectivity", "file_selector",
                                                             "gallery_saver", "permissions", "share",
                                                             "url_launcher", "webview"}));
            QVERIFY(platform.last->content);
            QVERIFY(!platform.last->revealed);
            QVERIFY(g.frame);
            g.frame(g.frameUser);
            QVERIFY(platform.last->revealed);

            host.setQuitWhenClosed(true);
            platform.last->close();
            QCOMPARE(platform.quitCode, 0);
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
};

QTEST_GUILESS_MAIN(TestHostWindow)
#include "tst_host_window.moc"
