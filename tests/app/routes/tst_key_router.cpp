// Escape and the back key: the topmost pop-up first, then a focused field (Escape only), then the page.
#include "app/routes/key_router.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A window with the kinds of pop-up the app has: a sheet without the focus, a menu, a modal dialog that
// takes the focus, a loading indicator that cannot be closed, a pop-up with its own rule, the toast (takes
// no input) and a tool tip; pop-ups with long transitions; and a text field and a button on the page.
const char *const kWindow = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 400; height: 400; visible: true
    property alias field: field
    property alias sheet: sheet
    property alias menu: menu
    property alias dialog: dialog
    property alias loading: loading
    property alias own: own
    property alias toast: toast
    property alias tip: tip
    property bool ownUses: true
    property int ownCalls: 0
    TextField { id: field; objectName: "field" }
    property alias button: button
    Button { id: button; x: 250; y: 0; width: 100; height: 40; text: "b" }
    Rectangle { x: 0; y: 300; width: 100; height: 50; color: "grey" }
    Item { x: 150; y: 300; width: 50; height: 50; Accessible.role: Accessible.Button; Accessible.name: "row" }
    ListView { x: 250; y: 250; width: 150; height: 150; model: 1; delegate: Rectangle { width: 150; height: 40 } }
    Popup { id: sheet; modal: true; closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside; width: 100; height: 100 }
    Menu { id: menu; MenuItem { text: "a" } }
    Popup { id: dialog; modal: true; focus: true; width: 50; height: 50 }
    Popup { id: loading; modal: true; z: 100; closePolicy: Popup.NoAutoClose; width: 50; height: 50 }
    Popup {
        id: own; modal: true; width: 50; height: 50
        function handleEscape() { ownCalls++; return ownUses }
    }
    Popup { id: toast; enabled: false; closePolicy: Popup.NoAutoClose; z: 200; width: 50; height: 20 }
    ToolTip { id: tip; text: "tip"; timeout: -1 }
    // Pop-ups with long transitions: a sheet and a loading indicator that fade out once closed, and a
    // sheet that fades in.
    property alias fadingSheet: fadingSheet
    property alias fadingLoading: fadingLoading
    property alias openingSheet: openingSheet
    Popup {
        id: fadingSheet; modal: true; width: 80; height: 80
        exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 60000 } }
    }
    Popup {
        id: fadingLoading; modal: true; z: 100; closePolicy: Popup.NoAutoClose; width: 50; height: 50
        exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 60000 } }
    }
    Popup {
        id: openingSheet; modal: true; width: 80; height: 80
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 60000 } }
    }
    // A dialog made by a repeater's delegate, as the overlay host makes its dialogs.
    property alias repeater: rep
    Repeater {
        id: rep
        model: 1
        Item {
            property Popup made: made
            Popup { id: made; modal: true; focus: true; width: 60; height: 60; parent: Overlay.overlay }
        }
    }
}
)";

} // namespace

class TestKeyRouter : public QObject
{
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<KeyRouter> m_router;

    QObject *popup(const char *name) const { return m_window->property(name).value<QObject *>(); }
    bool isOpen(const char *name) const { return popup(name)->property("visible").toBool(); }
    void open(const char *name)
    {
        QMetaObject::invokeMethod(popup(name), "open");
        QTRY_VERIFY(popup(name)->property("opened").toBool());
    }
    void escape() { QTest::keyClick(m_window.get(), Qt::Key_Escape); }
    void altLeft() { QTest::keyClick(m_window.get(), Qt::Key_Left, Qt::AltModifier); }

private Q_SLOTS:
    void init()
    {
        m_engine = new QQmlEngine(this);
        QQmlComponent component(m_engine);
        component.setData(kWindow, QUrl(QStringLiteral("qrc:/KeyRouterWindow.qml")));
        QObject *made = component.create();
        QVERIFY2(made, qPrintable(component.errorString()));
        m_window.reset(qobject_cast<QQuickWindow *>(made));
        QVERIFY(m_window);
        m_router = std::make_unique<KeyRouter>();
        m_router->attachWindow(m_window.get());
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_router.reset();
        m_window.reset();
        delete m_engine;
        m_engine = nullptr;
    }

    // Each press closes one pop-up, the latest opened first, and goes no further.
    void escapeClosesTheTopmostOnly()
    {
        QSignalSpy page(m_router.get(), &KeyRouter::escapeRequested);
        open("sheet"); // opened without the focus: the pop-up's own Escape handling never sees the key
        open("menu");
        open("dialog");
        escape();
        QTRY_VERIFY(!isOpen("dialog"));
        QVERIFY(isOpen("menu"));
        QVERIFY(isOpen("sheet"));
        escape();
        QTRY_VERIFY(!isOpen("menu"));
        QVERIFY(isOpen("sheet"));
        escape();
        QTRY_VERIFY(!isOpen("sheet"));
        QCOMPARE(page.count(), 0);
        escape();
        QCOMPARE(page.count(), 1);
    }

    // A dialog that a delegate made counts as well: it closes before the sheet under it.
    void delegateMadeDialogIsOnTop()
    {
        QObject *repeater = m_window->property("repeater").value<QObject *>();
        QQuickItem *delegate = nullptr;
        QMetaObject::invokeMethod(repeater, "itemAt", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, 0));
        QVERIFY(delegate);
        QObject *made = delegate->property("made").value<QObject *>();
        QVERIFY(made);
        open("sheet");
        QMetaObject::invokeMethod(made, "open");
        QTRY_VERIFY(made->property("opened").toBool());
        escape();
        QTRY_VERIFY(!made->property("visible").toBool());
        QVERIFY(isOpen("sheet"));
    }

    // A pop-up opened again comes on top of one opened after its first opening.
    void reopenedPopupIsOnTop()
    {
        open("sheet");
        open("menu");
        QMetaObject::invokeMethod(popup("sheet"), "close");
        QTRY_VERIFY(!isOpen("sheet"));
        open("sheet");
        escape();
        QTRY_VERIFY(!isOpen("sheet"));
        QVERIFY(isOpen("menu"));
    }

    // Escape with no pop-up: a focused field lets the focus go, the next press is the page's.
    void escapeTakesTheFocusFromAFieldThenLeaves()
    {
        QSignalSpy page(m_router.get(), &KeyRouter::escapeRequested);
        auto *field = m_window->property("field").value<QQuickItem *>();
        field->forceActiveFocus();
        QVERIFY(field->hasActiveFocus());
        QTest::keyClick(m_window.get(), Qt::Key_A);
        QCOMPARE(field->property("text").toString(), QStringLiteral("a"));
        escape();
        QVERIFY(!field->hasActiveFocus());
        QCOMPARE(page.count(), 0);
        QTest::keyClick(m_window.get(), Qt::Key_B);
        QCOMPARE(field->property("text").toString(), QStringLiteral("a"));
        escape();
        QCOMPARE(page.count(), 1);
    }

    // The back key closes pop-ups as Escape does, but a focused field does not stop it.
    void backKeyClosesPopupsThenAsksThePage_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Alt+Left") << 0;
        QTest::newRow("mouse back button") << 1;
        QTest::newRow("Back key") << 2;
    }
    void backKeyClosesPopupsThenAsksThePage()
    {
        QFETCH(int, how);
        auto press = [&] {
            if (how == 0)
                altLeft();
            else if (how == 1)
                QTest::mouseClick(m_window.get(), Qt::BackButton, {}, QPoint(300, 300));
            else
                QTest::keyClick(m_window.get(), Qt::Key_Back);
        };
        QSignalSpy back(m_router.get(), &KeyRouter::backRequested);
        QSignalSpy escapes(m_router.get(), &KeyRouter::escapeRequested);
        auto *field = m_window->property("field").value<QQuickItem *>();
        field->forceActiveFocus();
        open("sheet");
        press();
        QTRY_VERIFY(!isOpen("sheet"));
        QCOMPARE(back.count(), 0);
        press();
        QCOMPARE(back.count(), 1);
        QCOMPARE(escapes.count(), 0);
    }

    // Pop-ups that are not closed: the loading indicator holds the key, the toast and tool tips let it pass.
    void heldAndPassedOver()
    {
        QSignalSpy page(m_router.get(), &KeyRouter::escapeRequested);
        open("toast");
        QMetaObject::invokeMethod(popup("tip"), "open");
        QTRY_VERIFY(isOpen("tip"));
        escape();
        QCOMPARE(page.count(), 1);
        QVERIFY(isOpen("toast"));

        open("sheet");
        open("loading");
        escape();
        escape();
        QVERIFY(isOpen("loading"));
        QVERIFY(isOpen("sheet"));
        QCOMPARE(page.count(), 1);
        QVERIFY(m_router->hasOpenPopup());
    }

    // A pop-up with its own rule decides: true keeps it open, false closes it.
    void popupsOwnRule()
    {
        open("own");
        escape();
        QCOMPARE(popup("own")->property("visible").toBool(), true);
        QCOMPARE(m_window->property("ownCalls").toInt(), 1);
        m_window->setProperty("ownUses", false);
        altLeft();
        QTRY_VERIFY(!isOpen("own"));
        QCOMPARE(m_window->property("ownCalls").toInt(), 2);
    }

    // Ctrl+Q closes the window as its close button does, also over an open pop-up.
    void ctrlQClosesTheWindow()
    {
        open("dialog");
        QTest::keyClick(m_window.get(), Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!m_window->isVisible());
    }

    // A left press beside the controls asks the page; one on a control, or with a pop-up open, does not.
    void pressOutsideControls_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("outside");
        QTest::newRow("plain rectangle") << QPoint(50, 325) << true;
        QTest::newRow("a list's empty part") << QPoint(300, 380) << true;
        QTest::newRow("a list's row") << QPoint(300, 260) << true;
        QTest::newRow("window background") << QPoint(380, 150) << true;
        QTest::newRow("button") << QPoint(300, 20) << false;
        QTest::newRow("text field") << QPoint(20, 20) << false;
        QTest::newRow("item with the button role") << QPoint(175, 325) << false;
    }
    void pressOutsideControls()
    {
        QFETCH(QPoint, at);
        QFETCH(bool, outside);
        QSignalSpy pressed(m_router.get(), &KeyRouter::pressedOutsideControls);
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
        QCOMPARE(pressed.count(), outside ? 1 : 0);
        QTest::mouseClick(m_window.get(), Qt::RightButton, {}, at);
        QCOMPARE(pressed.count(), outside ? 1 : 0);
        if (outside) {
            open("toast");
            open("sheet");
            QMetaObject::invokeMethod(popup("sheet"), "close");
            QTRY_VERIFY(!isOpen("sheet"));
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
            QCOMPARE(pressed.count(), 2);
            open("menu");
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at);
            QCOMPARE(pressed.count(), 2);
        }
    }

    // A pop-up that fades out has been closed: the keys go past it as if it were gone. One that fades in
    // is open already.
    void popupsInTheirTransitions_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("closing");
        QTest::newRow("sheet fading out over a sheet") << QByteArray("fadingSheet") << true;
        QTest::newRow("loading indicator fading out") << QByteArray("fadingLoading") << true;
        QTest::newRow("sheet fading in") << QByteArray("openingSheet") << false;
    }
    void popupsInTheirTransitions()
    {
        QFETCH(QByteArray, name);
        QFETCH(bool, closing);
        QSignalSpy page(m_router.get(), &KeyRouter::escapeRequested);
        QObject *shown = popup(name.constData());
        if (closing) {
            open(name.constData());
            QMetaObject::invokeMethod(shown, "close");
            QVERIFY(isOpen(name.constData())); // still on screen, fading
            QVERIFY(!m_router->hasOpenPopup());
            open("sheet");
            escape();
            QTRY_VERIFY(!isOpen("sheet"));
            escape();
            QCOMPARE(page.count(), 1);
        } else {
            open("sheet");
            QMetaObject::invokeMethod(shown, "open");
            QVERIFY(isOpen(name.constData()));
            QVERIFY(!shown->property("opened").toBool());
            escape();
            QTRY_VERIFY(!isOpen(name.constData()));
            QVERIFY(isOpen("sheet"));
            QCOMPARE(page.count(), 0);
        }
    }

    // The focus ring goes round what the keys focused: Tab, Shift+Tab, a shortcut; not what a click or
    // the program focused. A press and the item going hidden take it away.
    void focusRingFollowsTheKeys_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("ring");
        QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << true;
        QTest::newRow("shortcut") << int(Qt::ShortcutFocusReason) << true;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << false;
        QTest::newRow("other") << int(Qt::OtherFocusReason) << false;
        QTest::newRow("pop-up") << int(Qt::PopupFocusReason) << false;
        QTest::newRow("window") << int(Qt::ActiveWindowFocusReason) << false;
    }
    void focusRingFollowsTheKeys()
    {
        QFETCH(int, reason);
        QFETCH(bool, ring);
        auto *button = m_window->property("button").value<QQuickItem *>();
        auto *field = m_window->property("field").value<QQuickItem *>();
        button->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(m_router->focusRingItem(), button);
        field->forceActiveFocus(Qt::FocusReason(reason));
        QVERIFY(field->hasActiveFocus());
        QCOMPARE(m_router->focusRingItem(), ring ? field : nullptr);
        if (!ring)
            return;
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(50, 325));
        QCOMPARE(m_router->focusRingItem(), nullptr);
        button->forceActiveFocus(Qt::MouseFocusReason);
        field->forceActiveFocus(Qt::FocusReason(reason));
        QCOMPARE(m_router->focusRingItem(), field);
        field->setVisible(false);
        QCOMPARE(m_router->focusRingItem(), nullptr);
    }

    // A held key closes one pop-up, not one per repeat.
    void autoRepeatIsIgnored()
    {
        open("sheet");
        open("menu");
        QTest::keyPress(m_window.get(), Qt::Key_Escape);
        QTest::simulateEvent(m_window.get(), true, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QTest::keyRelease(m_window.get(), Qt::Key_Escape);
        QTRY_VERIFY(!isOpen("menu"));
        QVERIFY(isOpen("sheet"));
    }
};

QTEST_MAIN(TestKeyRouter)
#include "tst_key_router.moc"
