pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The file dialog of FilePickDialog, shown by YdHud: the places (home, documents, downloads), the way up
// and the folders down to the current one, the current folder's folders and files, and the path field
// (typed paths work too). A click on a folder enters it, a click on a file puts it in the field, a double
// click or Return on a file confirms it. Leaving the dialog any other way answers with no file.
Rectangle {
    id: content
    objectName: "filePickDialog"
    property string title
    property string startPath
    property bool saving: false
    property list<string> nameFilters
    property bool onlyFiltered: false
    property int request: 0
    property int dialogId: 0
    property bool answered: false
    readonly property real f: ScreenAdapt.factor

    function answer(path: string) {
        content.answered = true
        FilePickDialog.picked(content.request, path)
        YdHud.closeDialog(content.dialogId)
    }
    function enter(path: string) {
        field.text = browser.enterFolder(path, field.text)
    }
    function confirm(text: string) {
        const result = browser.confirm(text)
        if (result.action === "enter")
            content.enter(result.path)
        else if (result.action === "pick")
            content.answer(result.path)
        else if (result.action === "replace")
            YdHud.showConfirmDialog(qsTrId(result.message), function() { content.answer(result.path) },
                                    content.title, qsTrId("quxiao"), qsTrId("tihuan"), content)
        else
            YdHud.showToast(qsTrId(result.message))
    }
    function activate(path: string, isFolder: bool) {
        if (isFolder)
            content.enter(path)
        else
            field.text = path
    }

    width: Math.min(600 * f, (Window.width > 0 ? Window.width : 600 * f) - 48 * f)
    height: layout.implicitHeight + 40 * f
    radius: 12 * f
    color: AppTheme.colors.surfaceContainerHigh

    Component.onCompleted: {
        browser.mode = content.saving ? FolderBrowser.Save : FolderBrowser.Open
        browser.nameFilters = content.nameFilters
        browser.onlyFiltered = content.onlyFiltered
        if (content.saving) {
            const slash = content.startPath.lastIndexOf("/")
            field.text = browser.enterFolder(slash <= 0 ? "/" : content.startPath.substring(0, slash), content.startPath)
        } else {
            content.enter(content.startPath)
        }
    }
    Component.onDestruction: if (!content.answered) FilePickDialog.picked(content.request, "")

    FolderBrowser { id: browser }

    component IconButton: ToolButton {
        id: iconButton
        required property string glyph
        required property string name
        signal act()
        text: glyph
        font.family: RemixIcon.family
        font.pixelSize: Math.round(20 * content.f)
        Accessible.name: name
        onClicked: iconButton.act()
        Accessible.onPressAction: iconButton.act()
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 20 * content.f
        spacing: 10 * content.f

        Label {
            Layout.fillWidth: true
            text: content.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Math.round(18 * content.f)
            font.bold: true
            color: AppTheme.textColor
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 4 * content.f
            IconButton {
                objectName: "filePickUp"
                glyph: RemixIcon.glyph(0xEA76)
                name: qsTrId("shangyiji")
                enabled: browser.canGoUp
                onAct: content.enter(browser.folder + "/..")
            }
            Repeater {
                model: browser.places
                delegate: Button {
                    id: place
                    required property var modelData
                    flat: true
                    text: qsTrId(place.modelData.key)
                    font.pixelSize: Math.round(14 * content.f)
                    highlighted: browser.folder === place.modelData.path
                    Accessible.name: text
                    onClicked: content.enter(place.modelData.path)
                    Accessible.onPressAction: content.enter(place.modelData.path)
                }
            }
            Item { Layout.fillWidth: true }
        }

        // The folders from the top down to the current one; the last one is the current folder.
        ListView {
            id: crumbs
            objectName: "filePickCrumbs"
            Layout.fillWidth: true
            Layout.preferredHeight: 32 * content.f
            orientation: ListView.Horizontal
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: browser.crumbs
            onCountChanged: positionViewAtEnd()
            Component.onCompleted: positionViewAtEnd()
            delegate: Button {
                id: crumb
                required property var modelData
                required property int index
                flat: true
                height: crumbs.height
                // As wide as the folder's name: no button's minimum width between the folders.
                implicitWidth: implicitContentWidth + leftPadding + rightPadding
                leftPadding: 6 * content.f
                rightPadding: 6 * content.f
                topInset: 0
                bottomInset: 0
                text: crumb.index === 0 ? crumb.modelData.name : "› " + crumb.modelData.name
                font.pixelSize: Math.round(13 * content.f)
                font.bold: crumb.index === crumbs.count - 1
                font.capitalization: Font.MixedCase
                Accessible.name: crumb.modelData.name
                onClicked: content.enter(crumb.modelData.path)
                Accessible.onPressAction: content.enter(crumb.modelData.path)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(120 * content.f,
                                             Math.min(300 * content.f, (Window.height > 0 ? Window.height : 700) - 380 * content.f))
            color: AppTheme.colors.surfaceContainerLow
            radius: 8 * content.f
            border.color: entries.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
            border.width: entries.activeFocus ? 2 : 1

            ListView {
                id: entries
                objectName: "filePickEntries"
                anchors.fill: parent
                anchors.margins: 2 * content.f
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: browser
                currentIndex: -1
                keyNavigationEnabled: true
                activeFocusOnTab: true
                ScrollBar.vertical: ScrollBar {}
                Accessible.role: Accessible.List
                Accessible.name: browser.folder
                Keys.onPressed: event => {
                    if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter) && entries.currentIndex >= 0) {
                        const path = browser.pathAt(entries.currentIndex)
                        if (browser.isFolderAt(entries.currentIndex))
                            content.enter(path)
                        else
                            content.confirm(path)
                        event.accepted = true
                    } else if (event.key === Qt.Key_Backspace && browser.canGoUp) {
                        content.enter(browser.folder + "/..")
                        event.accepted = true
                    }
                }

                delegate: ItemDelegate {
                    id: row
                    required property int index
                    required property string name
                    required property string path
                    required property bool isFolder
                    required property string detail
                    width: entries.width
                    highlighted: field.text === row.path || (entries.activeFocus && entries.currentIndex === row.index)
                    padding: 8 * content.f
                    Accessible.name: row.name
                    Accessible.description: row.detail
                    function choose() {
                        entries.currentIndex = row.index
                        if (row.isFolder)
                            content.enter(row.path)
                        else
                            field.text = row.path
                    }
                    onClicked: row.choose()
                    onDoubleClicked: if (!row.isFolder) content.confirm(row.path)
                    Accessible.onPressAction: row.choose()
                    contentItem: RowLayout {
                        spacing: 10 * content.f
                        Label {
                            text: RemixIcon.glyph(row.isFolder ? 0xED6A : 0xECEB)
                            font.family: RemixIcon.family
                            font.pixelSize: Math.round(20 * content.f)
                            color: row.isFolder ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
                            Accessible.ignored: true
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.name
                            textFormat: Text.PlainText
                            elide: Text.ElideMiddle
                            font.pixelSize: Math.round(14 * content.f)
                            color: AppTheme.colors.onSurface
                            Accessible.ignored: true
                        }
                        Label {
                            text: row.detail
                            textFormat: Text.PlainText
                            font.pixelSize: Math.round(12 * content.f)
                            color: AppTheme.hintColor
                            Accessible.ignored: true
                        }
                    }
                }
            }

            Label {
                anchors.centerIn: parent
                visible: entries.count === 0
                text: browser.error !== "" ? qsTrId(browser.error) : qsTrId("wenjianjiaweikong")
                textFormat: Text.PlainText
                color: AppTheme.hintColor
                font.pixelSize: Math.round(14 * content.f)
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        TextField {
            id: field
            objectName: "filePickPath"
            Layout.fillWidth: true
            selectByMouse: true
            placeholderText: qsTrId("lujing")
            font.pixelSize: Math.round(14 * content.f)
            // The dialog's title names the field, as the dialog asks for this one path.
            Accessible.name: content.title
            Accessible.description: qsTrId("lujing")
            onAccepted: content.confirm(field.text)
            Component.onCompleted: focusLater.start()
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "filePickCancel"
                flat: true
                text: qsTrId("quxiao")
                Accessible.name: text
                onClicked: content.answer("")
                Accessible.onPressAction: content.answer("")
            }
            Button {
                objectName: "filePickConfirm"
                highlighted: true
                text: content.saving ? qsTrId("baochun") : qsTrId("queding")
                Accessible.name: text
                enabled: field.text.trim().length > 0
                onClicked: content.confirm(field.text)
                Accessible.onPressAction: content.confirm(field.text)
            }
        }
    }

    // The field takes the focus once the dialog stands in its window.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: field.forceActiveFocus()
    }
}
