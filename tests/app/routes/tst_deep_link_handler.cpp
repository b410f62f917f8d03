// Carrying out links: waiting for the navigator, the pages each link opens, the toasts, the one-second
// page after a fresh tab shell, and the leave check before all pages are closed.
#include "app/routes/app_navigator.h"
#include "app/routes/app_pages.h"
#include "app/routes/deep_link_handler.h"
#include "app/routes/route_hooks.h"
#include "app/routes/route_scope.h"
#include "common/langs/langs.h"
#include "utils/registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// An editor page whose text may be unsaved.
class Editor : public QObject, public LeaveCheck
{
public:
    bool hasUnsavedChanges() const override { return dirty; }
    void askBeforeLeaving() override { ++asked; }
    bool dirty = false;
    int asked = 0;
};

QObject *bindEditor(RouteScope &scope)
{
    scope.lazyPut<Editor>([] { return new Editor; });
    return scope.find<Editor>();
}

const QList<AppRoute> &testRoutes()
{
    static const QList<AppRoute> routes = [] {
        QList<AppRoute> r;
        for (const char *name : {"/tabs", "/setting", "/use", "/splash", "/stockedit", "/datesource"})
            r.append({QString::fromLatin1(name), QUrl(QStringLiteral("qrc:/page.qml")), RouteTransition::RightToLeft,
                      nullptr});
        r.append({QStringLiteral("/noteedit"), QUrl(QStringLiteral("qrc:/page.qml")), RouteTransition::Zoom,
                  &bindEditor});
        return r;
    }();
    return routes;
}

struct Toast
{
    QString text;
    int seconds;
};

} // namespace

class TestDeepLinkHandler : public QObject
{
    Q_OBJECT
private:
    Registry m_registry;
    std::unique_ptr<AppNavigator> m_nav;
    std::unique_ptr<DeepLinkHandler> m_handler;
    QList<Toast> m_toasts;
    QString m_selected;
    QTemporaryDir m_dir;

    static constexpr int kPageDelay = 30;

    void makeHandler()
    {
        DeepLinkHandler::Services s;
        s.toast = [this](const QString &text, int seconds) { m_toasts.append({text, seconds}); };
        s.selectedDataSource = [this] { return m_selected; };
        s.detectStockCode = [](const QString &text) {
            return text.contains(QStringLiteral("600519")) ? QStringLiteral("sh600519") : QString();
        };
        m_handler = std::make_unique<DeepLinkHandler>(m_nav.get(), s);
        m_handler->setTiming({5, 20, kPageDelay});
    }

    // Handles a link on a started navigator and lets its steps run.
    void handle(const QString &link, int waitMs = 0)
    {
        m_handler->handle(link);
        QTest::qWait(waitMs);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_toasts.clear();
        m_selected.clear();
        m_nav = std::make_unique<AppNavigator>(m_registry, &testRoutes());
        makeHandler();
    }
    void cleanup()
    {
        m_handler.reset();
        m_nav.reset();
    }

    void waitsForTheNavigator()
    {
        m_handler->handle(QStringLiteral("pelomar://x#/setting"));
        QTest::qWait(20);
        QCOMPARE(m_nav->depth(), 0);
        m_nav->attachView();
        m_nav->offAllNamed(QStringLiteral("/tabs"));
        QTRY_COMPARE(m_nav->routeNames(), QStringList({"/tabs", "/setting"}));
    }

    void dropsTheLinkWhenTheNavigatorNeverComes()
    {
        m_handler->setTiming({5, 3, kPageDelay});
        m_handler->handle(QStringLiteral("pelomar://x#/setting"));
        QTest::qWait(200);
        m_nav->attachView();
        m_nav->offAllNamed(QStringLiteral("/tabs"));
        QTest::qWait(30);
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs"}));
    }

    void opensPages()
    {
        m_nav->attachView();
        m_nav->offAllNamed(QStringLiteral("/tabs"));
        handle(QStringLiteral("pelomar://x#/setting"));
        handle(QStringLiteral("pelomar://x#/setting")); // already the current page: nothing
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs", "/setting"}));
        handle(QStringLiteral("pelomar://x#/about"));
        handle(QStringLiteral("pelomar://x#/nosuchpage"));
        handle(QStringLiteral("pelomar://x#/stockedit"));
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs", "/setting", "/stockedit"}));
        QCOMPARE(m_nav->currentArgument(), QVariant());
        QVERIFY(m_toasts.isEmpty());

        handle(QStringLiteral("pelomar://x#/tabs?op=nearbs"));
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs"}));
        QCOMPARE(m_nav->currentArgument().toMap(), QVariantMap({{QStringLiteral("op"), QStringLiteral("nearbs")}}));
    }

    void sharedText()
    {
        m_nav->attachView();
        m_nav->offAllNamed(QStringLiteral("/tabs"));
        m_nav->toNamed(QStringLiteral("/setting"));
        handle(QStringLiteral("pelomar://x#/sharetext?text=hello"));
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs", "/setting"}));
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts[0].text, Langs::text(u"weishibiedaogupiao"));
        QCOMPARE(m_toasts[0].seconds, 2);

        handle(QStringLiteral("pelomar://x#/sharetext?text=buy+600519+now"));
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs"}));
        QCOMPARE(m_nav->currentArgument(), QVariant()); // the fresh tab shell has no argument
        QTRY_COMPARE(m_nav->routeNames(), QStringList({"/tabs", "/stockedit"}));
        QCOMPARE(m_nav->currentArgument(), QVariant(QStringLiteral("sh600519")));
    }

    void handedOverFile()
    {
        QVERIFY(m_dir.isValid());
        const QString path = QDir(m_dir.path()).filePath(QStringLiteral("pelomar_q.db"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString link = QUrl::fromLocalFile(path).toString();
        m_nav->attachView();
        m_nav->offAllNamed(QStringLiteral("/tabs"));

        handle(link); // no data source selected
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts[0].text, Langs::text(u"errortishixianchushihuasjy"));
        QCOMPARE(m_toasts[0].seconds, 4);
        QCOMPARE(m_nav->depth(), 1);

        handle(QUrl::fromLocalFile(QDir(m_dir.path()).filePath(QStringLiteral("q.db"))).toString());
        QCOMPARE(m_toasts.size(), 2);
        QCOMPARE(m_toasts[1].text, Langs::text(u"errorwjmbhsn"));

        m_selected = QStringLiteral("main");
        m_nav->toNamed(QStringLiteral("/setting"));
        handle(link);
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs"}));
        QTRY_COMPARE(m_nav->routeNames(), QStringList({"/tabs", "/datesource"}));
        QCOMPARE(QUrl(m_nav->currentArgument().toString()).toLocalFile(), path);
        QCOMPARE(m_toasts.size(), 2);
    }

    void unsavedEditorKeepsThePages()
    {
        m_nav->attachView();
        m_nav->offAllNamed(QStringLiteral("/tabs"));
        m_nav->toNamed(QStringLiteral("/noteedit"));
        m_nav->toNamed(QStringLiteral("/setting"));
        auto *editor = m_registry.find<Editor>();
        QVERIFY(editor);
        editor->dirty = true;

        handle(QStringLiteral("pelomar://x#/tabs?op=search"));
        handle(QStringLiteral("pelomar://x#/sharetext?text=600519"), kPageDelay * 3);
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs", "/noteedit", "/setting"}));
        QCOMPARE(editor->asked, 2);

        editor->dirty = false;
        handle(QStringLiteral("pelomar://x#/tabs?op=search"));
        QCOMPARE(m_nav->routeNames(), QStringList({"/tabs"}));
        QVERIFY(!m_registry.isRegistered<Editor>());
    }
};

QTEST_GUILESS_MAIN(TestDeepLinkHandler)
#include "tst_deep_link_handler.moc"
