#include "utils/app_link_stream.h"

#include <QTest>

#include <memory>

class TestAppLinkStream : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A link handed over while the app is still starting reaches the handler once it listens.
    void linksBeforeTheListenerAreKeptInOrder()
    {
        AppLinkStream stream(nullptr);
        stream.deliver(QStringLiteral("pelomar://app#/noteedit"));
        stream.deliver(QString());
        stream.deliver(QStringLiteral("file:///home/u/pelomar_a.db"));
        QStringList got;
        QObject listener;
        stream.listen(&listener, [&](const QString &link) { got << link; });
        QCOMPARE(got, (QStringList{QStringLiteral("pelomar://app#/noteedit"), QStringLiteral("file:///home/u/pelomar_a.db")}));
        stream.deliver(QStringLiteral("pelomar://app#/tabs?op=search"));
        QCOMPARE(got.size(), 3);
    }

    void listenerEndsWithItsContext()
    {
        AppLinkStream stream(nullptr);
        int calls = 0;
        auto listener = std::make_unique<QObject>();
        stream.listen(listener.get(), [&](const QString &) { ++calls; });
        listener.reset();
        stream.deliver(QStringLiteral("pelomar://app#/use"));
        QCOMPARE(calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestAppLinkStream)
#include "tst_app_link_stream.moc"
