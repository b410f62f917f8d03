// How a handed-over link is read: app links by their fragment, handed-over files by a strict name and file
// check. Every row is one link and what it asks for.
#include "app/routes/deep_link.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

Q_DECLARE_METATYPE(DeepLinkAction::Kind)

namespace {
using Kind = DeepLinkAction::Kind;

QVariantMap params(std::initializer_list<std::pair<QString, QString>> pairs)
{
    QVariantMap m;
    for (const auto &p : pairs)
        m.insert(p.first, p.second);
    return m;
}
} // namespace

class TestDeepLink : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_base; // file:// link of the fixture folder, ending with "/"

    QString fileLink(const QString &relative) const { return m_base + relative; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QDir d(m_dir.path());
        for (const char *name : {"pelomar_a.db", "abc.db", "pelomar_a.txt", "pelomar_\xe4\xb8\xad.db"}) {
            QFile f(d.filePath(QString::fromUtf8(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("SQLite format 3");
        }
        QVERIFY(d.mkpath(QStringLiteral("sub")));
        QVERIFY(d.mkpath(QStringLiteral("pelomar_dir.db")));
        QVERIFY(QFile::link(d.filePath(QStringLiteral("pelomar_a.db")), d.filePath(QStringLiteral("pelomar_link.db"))));
        m_base = QUrl::fromLocalFile(m_dir.path()).toString(QUrl::FullyEncoded) + QLatin1Char('/');
    }

    void appLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QString>("text");

        const QVariantMap none;
        QTest::newRow("new stock") << "pelomar://open#/stockedit" << Kind::Open << "/stockedit" << none << "";
        QTest::newRow("new note") << "pelomar://open#/noteedit" << Kind::Open << "/noteedit" << none << "";
        QTest::newRow("scheme and host not looked at") << "https://example.org/x#/noteedit" << Kind::Open
                                                        << "/noteedit" << none << "";
        QTest::newRow("stockedit with a query matches no rule")
            << "pelomar://open#/stockedit?code=1" << Kind::Ignore << "" << none << "";
        QTest::newRow("tabs") << "pelomar://open#/tabs" << Kind::OpenTabs << "" << none << "";
        QTest::newRow("tabs op") << "pelomar://open#/tabs?op=nearbs" << Kind::OpenTabs << ""
                                 << params({{"op", "nearbs"}}) << "";
        QTest::newRow("tabs: first of repeated keys")
            << "pelomar://open#/tabs?op=search&op=meetbs&x" << Kind::OpenTabs << ""
            << params({{"op", "search"}, {"x", ""}}) << "";
        QTest::newRow("plus is a blank") << "pelomar://open#/tabs?op=a+b" << Kind::OpenTabs << ""
                                         << params({{"op", "a b"}}) << "";
        QTest::newRow("percent-encoded UTF-8") << "pelomar://open#/tabs?op=%E4%B8%AD%2B" << Kind::OpenTabs << ""
                                               << params({{"op", QString::fromUtf8("\xe4\xb8\xad+")}}) << "";
        QTest::newRow("broken escape drops the link") << "pelomar://open#/tabs?op=%zz" << Kind::Ignore << ""
                                                      << none << "";
        QTest::newRow("cut escape drops the link") << "pelomar://open#/tabs?op=%4" << Kind::Ignore << "" << none
                                                   << "";
        QTest::newRow("bytes that are not UTF-8 drop the link")
            << "pelomar://open#/tabs?op=%FF%FE" << Kind::Ignore << "" << none << "";
        QTest::newRow("a second # drops the link") << "pelomar://open#/tabs#x" << Kind::Ignore << "" << none << "";
        QTest::newRow("setting") << "pelomar://open#/setting" << Kind::Open << "/setting" << none << "";
        QTest::newRow("use") << "pelomar://open#/use" << Kind::Open << "/use" << none << "";
        QTest::newRow("splash") << "pelomar://open#/splash" << Kind::Open << "/splash" << none << "";
        QTest::newRow("encoded slash is not a route") << "pelomar://open#%2Fsetting" << Kind::Ignore << "" << none
                                                      << "";
        QTest::newRow("setting with a query") << "pelomar://open#/setting?x=1" << Kind::Ignore << "" << none << "";
        QTest::newRow("about does nothing") << "pelomar://open#/about" << Kind::Ignore << "" << none << "";
        QTest::newRow("unknown fragment") << "pelomar://open#/datesource" << Kind::Ignore << "" << none << "";
        QTest::newRow("no fragment") << "pelomar://open" << Kind::Ignore << "" << none << "";
        QTest::newRow("not a URI") << "just words" << Kind::Ignore << "" << none << "";
        QTest::newRow("empty") << "" << Kind::Ignore << "" << none << "";
        QTest::newRow("share text") << "pelomar://open#/sharetext?text=%E8%8C%85%E5%8F%B0+600519" << Kind::ShareText
                                    << "" << none << QString::fromUtf8("\xe8\x8c\x85\xe5\x8f\xb0 600519");
        QTest::newRow("share without text") << "pelomar://open#/sharetext" << Kind::ShareText << "" << none << "";
        QTest::newRow("share with a broken escape") << "pelomar://open#/sharetext?text=60%zz" << Kind::Ignore << ""
                                                    << none << "";
        QTest::newRow("sharetext path only") << "pelomar://open#/sharetextx?text=1" << Kind::Ignore << "" << none
                                             << "";
    }

    void appLinks()
    {
        QFETCH(QString, link);
        QFETCH(Kind, kind);
        QFETCH(QString, route);
        QFETCH(QVariantMap, parameters);
        QFETCH(QString, text);
        const DeepLinkAction a = DeepLink::parse(link);
        QCOMPARE(a.kind, kind);
        QCOMPARE(a.route, route);
        QCOMPARE(a.parameters, parameters);
        QCOMPARE(a.text, text);
    }

    void hugeSharedTextIsCut()
    {
        const QString text = QStringLiteral("600519+") + QString(200000, QLatin1Char('a'));
        const DeepLinkAction a = DeepLink::parse(QStringLiteral("pelomar://open#/sharetext?text=") + text);
        QCOMPARE(a.kind, Kind::ShareText);
        QCOMPARE(a.text.size(), DeepLink::kMaxSharedText);
        QVERIFY(a.text.startsWith(QStringLiteral("600519 ")));
        // A legitimate long article keeps a code that stands well past its first thousands of characters.
        const QString article = QString(20000, QLatin1Char('a')) + QStringLiteral("+600036");
        const DeepLinkAction c = DeepLink::parse(QStringLiteral("pelomar://open#/sharetext?text=") + article);
        QVERIFY(c.text.endsWith(QStringLiteral(" 600036")));

        // A cut never splits a character made of two UTF-16 units.
        const QString emoji = QString(DeepLink::kMaxSharedText - 1, QLatin1Char('a')) + QStringLiteral("%F0%9F%98%80");
        const DeepLinkAction b = DeepLink::parse(QStringLiteral("pelomar://open#/sharetext?text=") + emoji);
        QCOMPARE(b.text.size(), DeepLink::kMaxSharedText - 1);
    }

    void files_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("toastKey");
        QTest::addColumn<QString>("file"); // below the fixture folder, for an accepted file

        QTest::newRow("data-source file") << fileLink("pelomar_a.db") << Kind::ImportFile << "" << "pelomar_a.db";
        QTest::newRow("encoded name") << fileLink("pelomar_%E4%B8%AD.db") << Kind::ImportFile << ""
                                      << QString::fromUtf8("pelomar_\xe4\xb8\xad.db");
        QTest::newRow("double slash") << fileLink("/pelomar_a.db") << Kind::ImportFile << "" << "pelomar_a.db";
        QTest::newRow("no pelomar_") << fileLink("abc.db") << Kind::Toast << "errorwjmbhsn" << "";
        QTest::newRow("not .db") << fileLink("pelomar_a.txt") << Kind::Toast << "errorwjmbhsn" << "";
        QTest::newRow("dot-dot in the path") << fileLink("sub/../pelomar_a.db") << Kind::Toast << "errorwjmbhsn"
                                             << "";
        QTest::newRow("dot in the path") << fileLink("./pelomar_a.db") << Kind::Toast << "errorwjmbhsn" << "";
        QTest::newRow("encoded slash in the name") << fileLink("sub%2F..%2Fpelomar_a.db") << Kind::Toast
                                                   << "errorwjmbhsn" << "";
        QTest::newRow("encoded backslash in the name") << fileLink("sub%5Cpelomar_a.db") << Kind::Toast
                                                       << "errorwjmbhsn" << "";
        QTest::newRow("folder with a trailing slash") << fileLink("pelomar_dir.db/") << Kind::Toast
                                                      << "errorwjmbhsn" << "";
        QTest::newRow("folder") << fileLink("pelomar_dir.db") << Kind::Toast << "errorFile" << "";
        QTest::newRow("missing file") << fileLink("pelomar_missing.db") << Kind::Toast << "errorFile" << "";
        QTest::newRow("symbolic link") << fileLink("pelomar_link.db") << Kind::Toast << "errorFile" << "";
        QTest::newRow("other host") << "file://elsewhere/tmp/pelomar_a.db" << Kind::Toast << "errorFile" << "";
        QTest::newRow("relative") << "file:pelomar_a.db" << Kind::Toast << "errorwjmbhsn" << "";
        QTest::newRow("broken escape") << fileLink("pelomar_%zz.db") << Kind::Ignore << "" << "";
        QTest::newRow("content link, same checks")
            << QStringLiteral("content://provider") + QUrl(fileLink("pelomar_a.db")).path(QUrl::FullyEncoded)
            << Kind::ImportFile << "" << "pelomar_a.db";
        QTest::newRow("content link without pelomar_")
            << QStringLiteral("content://provider") + QUrl(fileLink("abc.db")).path(QUrl::FullyEncoded)
            << Kind::Toast << "errorwjmbhsn" << "";
    }

    void files()
    {
        QFETCH(QString, link);
        QFETCH(Kind, kind);
        QFETCH(QString, toastKey);
        QFETCH(QString, file);
        const DeepLinkAction a = DeepLink::parse(link);
        QCOMPARE(a.kind, kind);
        QCOMPARE(a.toastKey, toastKey);
        if (kind == Kind::ImportFile) {
            const QUrl url(a.file, QUrl::StrictMode);
            QVERIFY(url.isValid());
            QCOMPARE(url.toLocalFile(), QDir(m_dir.path()).filePath(file));
        } else {
            QVERIFY(a.file.isEmpty());
        }
    }

    void dataSourceFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << "pelomar_a.db" << true;
        QTest::newRow("prefix inside") << "x_pelomar_a.db" << true;
        QTest::newRow("no prefix") << "a.db" << false;
        QTest::newRow("ends db without dot") << "pelomar_adb" << false;
        QTest::newRow("folder part") << "x/pelomar_a.db" << false;
        QTest::newRow("windows folder part") << "x\\pelomar_a.db" << false;
        QTest::newRow("empty") << "" << false;
    }

    void dataSourceFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(DeepLink::isDataSourceFileName(name), ok);
    }
};

QTEST_GUILESS_MAIN(TestDeepLink)
#include "tst_deep_link.moc"
