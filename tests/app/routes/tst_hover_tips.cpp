// The window's tool tips: which items have one, and when it shows (after a rest on a move) and goes.
#include "app/routes/hover_tips.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Icon buttons (their text a glyph of the icon font), a button with a plain text, an item with its own
// tip, two buttons on one spot of which one shows at a time (a page covered by another), a button that
// slides in under the pointer, a page made on demand, and two pop-ups away from them (a modal one and one
// that is not).
const char *const kWindow = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 400; height: 400; visible: true
    property alias icon: icon
    property alias keyed: keyed
    property alias plain: plain
    property alias mixed: mixed
    property alias own: own
    property alias ownKeyed: ownKeyed
    property alias earlier: earlier
    property alias later: later
    property alias sliding: sliding
    ToolButton { id: icon; x: 0; y: 0; width: 48; height: 48; text: "\ue001"; Accessible.name: "icon" }
    ToolButton {
        id: keyed; x: 60; y: 0; width: 48; height: 48; text: "\ue002\ue003"; Accessible.name: "refresh"
        property string shortcutText: "F5"
    }
    Button { id: plain; x: 120; y: 0; width: 80; height: 48; text: "Plain"; Accessible.name: "plain" }
    Button { id: mixed; x: 210; y: 0; width: 80; height: 48; text: "\ue001 a"; Accessible.name: "mixed" }
    Rectangle { id: own; x: 300; y: 0; width: 90; height: 48; property string hoverTip: "the whole text" }
    Item {
        id: ownKeyed; x: 300; y: 60; width: 90; height: 48
        property string hoverTip: "save"
        property string shortcutText: "Ctrl+S"
    }
    ToolButton { id: earlier; x: 0; y: 100; width: 48; height: 48; text: "\ue004"; Accessible.name: "earlier" }
    ToolButton {
        id: later; x: 0; y: 100; width: 48; height: 48; visible: false; text: "\ue005"; Accessible.name: "later"
    }
    ToolButton {
        id: sliding; x: 400; y: 200; width: 48; height: 48; text: "\ue006"; Accessible.name: "sliding"
        Behavior on x { NumberAnimation { duration: 150 } }
    }
    property alias pageLoader: pageLoader
    // A page made on demand that slides in over the window, its button where the pointer rests.
    Loader {
        id: pageLoader; active: false; width: 400; height: 400; x: 400
        Behavior on x { NumberAnimation { duration: 150 } }
        onLoaded: x = 0
        sourceComponent: Pane {
            anchors.fill: parent
            ToolButton { x: 0; y: 100; width: 48; height: 48; text: "\ue007"; Accessible.name: "made" }
        }
    }
    property alias modal: modal
    property alias plainPopup: plainPopup
    Popup { id: modal; modal: true; x: 250; y: 300; width: 100; height: 60 }
    Popup { id: plainPopup; closePolicy: Popup.NoAutoClose; x: 250; y: 300; width: 100; height: 60 }
}
)";

} // namespace

class TestHoverTips : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<HoverTips> m_tips;

    QQuickItem *item(const char *name) const { return m_window->property(name).value<QQuickItem *>(); }
    QPoint centreOf(const char *name) const { return item(name)->mapToScene(QPointF(24, 24)).toPoint(); }
    void moveTo(QPoint at) { QTest::mouseMove(m_window.get(), at); }
    // Onto a point by a real move, as a hand does: from a few pixels beside it.
    void moveOnto(QPoint at)
    {
        moveTo(at - QPoint(3, 0));
        moveTo(at);
    }
    // No tip within twice the delay.
    void verifyNoTip()
    {
        QTest::qWait(2 * HoverTips::kDelayMs);
        QVERIFY2(!m_tips->shown(), qPrintable(m_tips->text()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // As on a desktop with a mouse: the controls take hover events.
        qputenv("QT_QUICK_CONTROLS_HOVER_ENABLED", "1");
    }
    void init()
    {
        m_engine = new QQmlEngine(this);
        QQmlComponent component(m_engine);
        component.setData(kWindow, QUrl(QStringLiteral("qrc:/HoverTipsWindow.qml")));
        QObject *made = component.create();
        QVERIFY2(made, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        QVERIFY(m_window);
        m_tips = std::make_unique<HoverTips>();
        m_tips->attachWindow(m_window.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        moveTo(QPoint(200, 250)); // nothing there
    }
    void cleanup()
    {
        m_tips.reset();
        m_window.reset();
        delete m_engine;
        m_engine = nullptr;
    }

    // Icon buttons show their name, other items their own tip; the key in brackets. Buttons with a text
    // of their own show none.
    void tipOfAnItem_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("icon button") << QByteArray("icon") << QStringLiteral("icon");
        QTest::newRow("icon button with a key") << QByteArray("keyed") << QStringLiteral("refresh (F5)");
        QTest::newRow("button with a text") << QByteArray("plain") << QString();
        QTest::newRow("glyph and a letter") << QByteArray("mixed") << QString();
        QTest::newRow("own tip") << QByteArray("own") << QStringLiteral("the whole text");
        QTest::newRow("own tip with a key") << QByteArray("ownKeyed") << QStringLiteral("save (Ctrl+S)");
    }
    void tipOfAnItem()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, tip);
        QCOMPARE(HoverTips::tipOf(item(name.constData())), tip);
    }

    // A move onto the item and a rest show its tip (not at once); a move off it hides it.
    void showsAfterARestAndGoesOnLeaving_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("icon button") << QByteArray("keyed") << QStringLiteral("refresh (F5)");
        QTest::newRow("item with its own tip") << QByteArray("own") << QStringLiteral("the whole text");
    }
    void showsAfterARestAndGoesOnLeaving()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, tip);
        moveOnto(centreOf(name.constData()));
        QVERIFY(!m_tips->shown());
        QTRY_VERIFY(m_tips->shown());
        QCOMPARE(m_tips->text(), tip);
        QCOMPARE(m_tips->target(), item(name.constData()));
        moveTo(QPoint(200, 250));
        QTRY_VERIFY(!m_tips->shown());
        verifyNoTip();
    }

    // A press, a key or the wheel hides the tip; it comes back only after a new move and rest.
    void inputHidesTheTip_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("press") << 0;
        QTest::newRow("key") << 1;
        QTest::newRow("wheel") << 2;
    }
    void inputHidesTheTip()
    {
        QFETCH(int, how);
        const QPoint at = centreOf("icon");
        moveOnto(at);
        QTRY_VERIFY(m_tips->shown());
        if (how == 0) {
            QTest::mousePress(m_window.get(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at);
        } else if (how == 1) {
            QTest::keyClick(m_window.get(), Qt::Key_A);
        } else {
            QWheelEvent wheel(at, m_window->mapToGlobal(QPointF(at)), {}, QPoint(0, 120), Qt::NoButton, {},
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(m_window.get(), &wheel);
        }
        QVERIFY(!m_tips->shown());
        verifyNoTip();
        moveTo(at + QPoint(1, 0));
        QTRY_VERIFY(m_tips->shown());
    }

    // A drag that comes over a button (a press elsewhere, the button held) shows no tip; a move after the
    // release does.
    void noTipWhileAButtonIsHeld()
    {
        const QPoint at = centreOf("icon");
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(200, 250));
        moveOnto(at);
        moveTo(at + QPoint(1, 0));
        verifyNoTip();
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, at + QPoint(1, 0));
        moveTo(at);
        QTRY_VERIFY(m_tips->shown());
    }

    // An item that comes under a resting pointer shows nothing until the pointer moves; on a move it shows
    // its own tip, whether or not the window told it that the pointer came over it.
    void itemThatCameUnderTheRestingPointer_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("in place of another") << 0;
        QTest::newRow("sliding in") << 1;
        QTest::newRow("on a page made and sliding in") << 2;
    }
    void itemThatCameUnderTheRestingPointer()
    {
        QFETCH(int, how);
        QPoint at;
        QString tip;
        if (how == 1) {
            at = QPoint(24, 224);
            moveTo(at);
            item("sliding")->setX(0);
            QTRY_COMPARE(item("sliding")->x(), 0.0);
            tip = QStringLiteral("sliding");
        } else if (how == 2) {
            at = centreOf("earlier");
            moveOnto(at);
            QTRY_COMPARE(m_tips->text(), QStringLiteral("earlier"));
            QTest::keyClick(m_window.get(), Qt::Key_A);
            QQuickItem *loader = item("pageLoader");
            loader->setProperty("active", true);
            QTRY_COMPARE(loader->x(), 0.0);
            item("earlier")->setVisible(false);
            tip = QStringLiteral("made");
        } else {
            at = centreOf("earlier");
            moveOnto(at);
            QTRY_COMPARE(m_tips->text(), QStringLiteral("earlier"));
            QTest::keyClick(m_window.get(), Qt::Key_A); // the key that changed the page
            item("earlier")->setVisible(false);
            item("later")->setVisible(true);
            tip = QStringLiteral("later");
        }
        verifyNoTip();
        moveTo(at + QPoint(2, 0));
        QTRY_VERIFY(m_tips->shown());
        QCOMPARE(m_tips->text(), tip);
    }

    // Under a modal pop-up the items of the window show no tip; beside another pop-up (a toast) they do.
    void tipBesideAPopup_data()
    {
        QTest::addColumn<QByteArray>("popup");
        QTest::addColumn<bool>("tip");
        QTest::newRow("modal") << QByteArray("modal") << false;
        QTest::newRow("not modal") << QByteArray("plainPopup") << true;
    }
    void tipBesideAPopup()
    {
        QFETCH(QByteArray, popup);
        QFETCH(bool, tip);
        QObject *shown = m_window->property(popup.constData()).value<QObject *>();
        QMetaObject::invokeMethod(shown, "open");
        QTRY_VERIFY(shown->property("opened").toBool());
        moveOnto(centreOf("keyed"));
        if (tip)
            QTRY_VERIFY(m_tips->shown());
        else
            verifyNoTip();
    }
};

QTEST_MAIN(TestHoverTips)
#include "tst_hover_tips.moc"
