import QtQuick
import QtQuick.Controls
import QtTest
import Pelomar

// The tab shell in the real routes host: the multi-select bar, the back key, and which list is resumed
// when switching tabs and when a page covers the shell.
TestCase {
    id: tc
    name: "TabsView"
    when: windowShown
    visible: true
    width: 400
    height: 700

    Component {
        id: hostComponent
        RoutesHost {
            width: tc.width
            height: tc.height
        }
    }

    property var host: null

    function init() {
        host = createTemporaryObject(hostComponent, tc)
        AppNavigator.offAllNamed("/tabs")
        tryCompare(AppNavigator, "currentRoute", "/tabs")
        tryVerify(() => findChild(host, "createButton") !== null)
        host.forceActiveFocus()
        tryCompare(YdHud, "toastVisible", false, 3000) // a toast of an earlier test has gone
    }

    function cleanup() {
        YdHud.dismissLoading()
        while (YdHud.dialogCount > 0)
            YdHud.dismiss()
    }

    function tabs() {
        return AppNavigator.currentRoute === "/tabs" ? host.currentItem.controller : null
    }

    function test_multiSelectBar() {
        const t = tabs()
        const create = findChild(host, "createButton")
        verify(findChild(host, "tabButtonStock").visible)
        // Out of multi-select mode its buttons are not built.
        verify(!findChild(host, "opButtonAllCheck"))
        const addGlyph = create.text

        t.isOpMode = true
        verify(!findChild(host, "tabButtonStock").visible)
        verify(findChild(host, "opButtonAllCheck").visible)
        verify(findChild(host, "opButtonBack").visible)
        verify(create.text !== addGlyph) // the delete icon

        mouseClick(findChild(host, "opButtonBack"))
        verify(!t.isOpMode)
        verify(findChild(host, "tabButtonNote").visible)
        tryVerify(() => !findChild(host, "opButtonAllCheck"))
        compare(create.text, addGlyph)
    }

    // The back key (Alt+Left) runs the shell's rule: multi-select mode is left, then the hint shows.
    function test_backKeyOnTheShell() {
        const t = tabs()
        t.isOpMode = true
        keyClick(Qt.Key_Left, Qt.AltModifier)
        verify(!t.isOpMode)
        verify(!YdHud.toastVisible) // the press only left multi-select mode

        keyClick(Qt.Key_Left, Qt.AltModifier)
        tryCompare(YdHud, "toastVisible", true)
        compare(YdHud.toastText, qsTrId("ercihoutui"))
        compare(AppNavigator.currentRoute, "/tabs") // never closed by the back key
    }

    // Escape on the shell leaves multi-select mode as well, but never runs the leave rule.
    function test_escapeOnTheShell() {
        const t = tabs()
        t.isOpMode = true
        keyClick(Qt.Key_Escape)
        verify(!t.isOpMode)
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Escape)
        wait(100)
        verify(!YdHud.toastVisible)
        compare(AppNavigator.currentRoute, "/tabs")
    }

    function test_backKeyClosesOtherPages() {
        AppNavigator.toNamed("/setting")
        tryCompare(AppNavigator, "currentRoute", "/setting")
        keyClick(Qt.Key_Left, Qt.AltModifier)
        tryCompare(AppNavigator, "currentRoute", "/tabs")
        AppNavigator.toNamed("/about")
        keyClick(Qt.Key_Escape)
        tryCompare(AppNavigator, "currentRoute", "/tabs")
    }

    function test_resumeAndPause() {
        const t = tabs()
        const stock = t.homestockController()
        tryVerify(() => stock.isResumed)

        mouseClick(findChild(host, "tabButtonNote"))
        compare(t.currentIndex, 1)
        const note = t.homenoteController()
        verify(!stock.isResumed)
        verify(note.isResumed)
        tryVerify(() => findChild(host, "tabNote").page !== null)

        AppNavigator.toNamed("/setting")
        verify(!note.isResumed)
        verify(!stock.isResumed)
        AppNavigator.back()
        verify(note.isResumed)
        verify(!stock.isResumed)

        // The stock list's page stays alive while the notes tab is shown.
        verify(findChild(host, "tabStock").page !== null)
    }

    function test_addButtonOpensTheEditorOfTheTab() {
        mouseClick(findChild(host, "createButton"))
        tryCompare(AppNavigator, "currentRoute", "/stockedit")
        AppNavigator.back()
        tryCompare(AppNavigator, "currentRoute", "/tabs")
        mouseClick(findChild(host, "tabButtonNote"))
        mouseClick(findChild(host, "createButton"))
        tryCompare(AppNavigator, "currentRoute", "/noteedit")
    }
}
