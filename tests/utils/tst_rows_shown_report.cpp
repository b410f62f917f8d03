// The rows-shown report fires once, for the first frame swapped with laid-out rows of its list, and
// not for a list without visible rows.
#include "utils/rows_shown_report.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QByteArray windowWith(const QByteArray &model, const QByteArray &delegateHeight, const QByteArray &listVisible)
{
    return "import QtQuick\nimport Pelomar\n"
           "Window {\n"
           "  width: 200; height: 200; visible: true\n"
           "  property alias report: report\n"
           "  property alias list: list\n"
           "  ListView {\n"
           "    id: list; anchors.fill: parent; visible: " + listVisible + "\n"
           "    model: " + model + "\n"
           "    delegate: Rectangle { width: 200; height: " + delegateHeight + "; color: \"grey\" }\n"
           "  }\n"
           "  RowsShownReport { id: report; list: list }\n"
           "}\n";
}

// Waits for `frames` more frames of `window` to be swapped.
bool waitFrames(QQuickWindow *window, int frames)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    for (int i = 0; i < frames; ++i) {
        window->update();
        if (!swapped.wait(2000))
            return false;
    }
    return true;
}

} // namespace

class TestRowsShownReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void reportsOnlyLaidOutRows_data()
    {
        QTest::addColumn<QByteArray>("model");
        QTest::addColumn<QByteArray>("delegateHeight");
        QTest::addColumn<QByteArray>("listVisible");
        QTest::addColumn<int>("rows"); // -1: never reported

        QTest::newRow("rows") << QByteArray("3") << QByteArray("20") << QByteArray("true") << 3;
        QTest::newRow("more rows than fit") << QByteArray("500") << QByteArray("20") << QByteArray("true") << 500;
        QTest::newRow("no rows") << QByteArray("0") << QByteArray("20") << QByteArray("true") << -1;
        QTest::newRow("rows of no height") << QByteArray("3") << QByteArray("0") << QByteArray("true") << -1;
        QTest::newRow("hidden list") << QByteArray("3") << QByteArray("20") << QByteArray("false") << -1;
    }

    void reportsOnlyLaidOutRows()
    {
        QFETCH(QByteArray, model);
        QFETCH(QByteArray, delegateHeight);
        QFETCH(QByteArray, listVisible);
        QFETCH(int, rows);

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(windowWith(model, delegateHeight, listVisible), QUrl(QStringLiteral("inline.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *report = root->property("report").value<RowsShownReport *>();
        QVERIFY(report);
        QSignalSpy shown(report, &RowsShownReport::shown);

        QVERIFY(waitFrames(window, 3));
        if (rows < 0) {
            QCOMPARE(shown.count(), 0);
            QVERIFY(!report->done());
            return;
        }
        QTRY_COMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), rows);
        QVERIFY(report->done());
    }

    // Rows that arrive after the first frames are reported with the frame that first holds them, once.
    void reportsRowsArrivingLater()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(windowWith("0", "20", "true"), QUrl(QStringLiteral("inline.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        auto *report = root->property("report").value<RowsShownReport *>();
        auto *list = root->property("list").value<QQuickItem *>();
        QVERIFY(report && list);
        QSignalSpy shown(report, &RowsShownReport::shown);
        QVERIFY(waitFrames(window, 2));
        QCOMPARE(shown.count(), 0);

        // The frame swapped after the rows arrived holds them: the report comes with it, not before.
        QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
        list->setProperty("model", 7);
        QCOMPARE(shown.count(), 0);
        QTRY_COMPARE(shown.count(), 1);
        QVERIFY(swapped.count() >= 1);
        QCOMPARE(shown.at(0).at(0).toInt(), 7);

        list->setProperty("model", 9);
        QVERIFY(waitFrames(window, 3));
        QCOMPARE(shown.count(), 1);
    }
};

QTEST_MAIN(TestRowsShownReport)
#include "tst_rows_shown_report.moc"
