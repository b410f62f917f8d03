pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The note editor: the title, the note's asset lines and tags, the rich-text body, and either the formatting
// toolbar (editing) or the bottom bar of a stored note's actions (viewing). Everything it shows and does
// comes from NoteeditController; every way back runs its leave check.
RoutePage {
    id: page
    objectName: "noteeditPage"

    readonly property NoteeditController edit: controller as NoteeditController
    readonly property bool editing: edit !== null && edit.editing
    readonly property bool stored: edit !== null && edit.hasSaved
    readonly property real s: ScreenAdapt.factor
    readonly property color grey: "#9E9E9E"
    readonly property color red: "#E53935"
    readonly property color green: "#43A047"

    function toneColor(tone) {
        return tone > 0 ? page.red : (tone < 0 ? page.green : AppTheme.textColor)
    }
    // The back key, Escape and the back arrow: the page stays unless the leave check lets it go.
    function handleBack() {
        return page.edit !== null && !page.edit.handlePop()
    }
    // Takes the keyboard focus away from the title and the editor (only from them).
    function clearFocus() {
        if (titleField.activeFocus || editor.activeFocus)
            focusSink.forceActiveFocus()
    }

    background: Rectangle { color: AppTheme.colors.surface }

    Connections {
        target: page.edit
        function onEditorFocusRequested(atEnd) {
            if (atEnd)
                editor.focusAtEnd()
            else
                editor.forceActiveFocus()
        }
        function onFocusClearRequested() { page.clearFocus() }
        function onTagSheetRequested() { tagSheet.show(page.edit.openTagSheet()) }
        function onShareRequested(fileStem, title) { ShareImageUtil.share(fileStem, shareBlock, title) }
    }

    Shortcut {
        sequence: "Ctrl+S"
        enabled: page.editing && page.StackView.status === StackView.Active
        onActivated: page.edit.saveOnly()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: page.edit !== null && page.StackView.status === StackView.Active
        onActivated: page.edit.complete()
    }

    header: PageAppBar {
        objectName: "noteeditAppBar"
        page: page
        title: ""
        TradeIconButton {
            objectName: "noteeditSave"
            visible: page.editing
            glyph: "\uf0b1"
            glyphSize: 22 * page.s
            iconColor: AppTheme.textColor
            name: qsTrId("baochun")
            shortcutText: "Ctrl+S"
            focusPolicy: Qt.TabFocus
            onActivated: page.edit.saveOnly()
        }
        TradeIconButton {
            objectName: "noteeditDone"
            glyph: "\ueb7b"
            glyphSize: 22 * page.s
            iconColor: AppTheme.textColor
            name: qsTrId("wancheng")
            shortcutText: "Ctrl+Enter"
            focusPolicy: Qt.TabFocus
            enabled: page.edit !== null
            onActivated: page.edit.complete()
        }
    }

    footer: Rectangle {
        objectName: "noteeditBottomBar"
        implicitHeight: visible ? 56 * page.s : 0
        color: AppTheme.colors.surface
        visible: page.edit !== null && !page.editing

        Rectangle {
            anchors.bottom: parent.top
            width: parent.width
            height: 3 * page.s
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, AppTheme.dark ? 0.3 : 0.08) }
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            visible: page.edit !== null && page.edit.opDelete

            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "noteeditRestore"
                text: qsTrId("huifu")
                glyph: "\uea58"
                active: page.stored
                tint: page.green
                onTriggered: page.edit.clickRestore()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "noteeditDeleteForGood"
                text: qsTrId("delete")
                glyph: "\uec2a"
                active: page.stored
                tint: AppTheme.colors.error
                onTriggered: page.edit.clickOpDelete()
            }
            Item { Layout.fillWidth: true }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            visible: page.edit !== null && !page.edit.opDelete

            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "noteeditShare"
                text: qsTrId("share")
                glyph: "\uf0fe"
                active: page.stored
                onTriggered: page.edit.clickShare()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "noteeditTags"
                text: qsTrId("biaoqian")
                glyph: page.edit && page.edit.hasTags ? "\uf022" : "\uf023"
                active: page.stored
                tint: page.edit && page.edit.hasTags ? "#1E88E5" : AppTheme.colors.onSurfaceVariant
                onTriggered: page.edit.clickPushTag()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "noteeditAssets"
                text: qsTrId("zichan")
                glyph: page.edit && page.edit.hasAssets ? "\uf2ab" : "\uf2ac"
                active: page.stored
                tint: page.edit && page.edit.hasAssets ? page.green : AppTheme.colors.onSurfaceVariant
                onTriggered: page.edit.clickPushAsset()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "noteeditCollect"
                text: qsTrId("collect")
                glyph: page.edit && page.edit.opCollect ? "\uf186" : "\uf18b"
                active: page.stored
                tint: page.edit && page.edit.opCollect ? (AppTheme.dark ? "#FFB300" : "#B87100") : AppTheme.colors.onSurfaceVariant
                onTriggered: page.edit.clickOpCollect()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "noteeditDelete"
                text: qsTrId("delete")
                glyph: "\uec2a"
                active: page.stored
                onTriggered: page.edit.clickOpDelete()
            }
            Item { Layout.fillWidth: true }
        }
    }

    Item {
        id: focusSink
        objectName: "noteeditFocusSink"
    }

    Flickable {
        id: scroller
        objectName: "noteeditScroll"
        anchors.fill: parent
        anchors.bottomMargin: toolbar.visible ? toolbar.height : 0
        visible: page.edit !== null
        contentWidth: width
        contentHeight: Math.max(height, shareBlock.height + (page.editing ? 52 * page.s : 0))
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // A tap on empty space of the page: outside the editing state the caret goes to the end of the text.
        MouseArea {
            width: scroller.width
            height: scroller.contentHeight
            onClicked: if (!page.editing) page.edit.focusEditorAtEnd()
        }

        // What sharing captures: the title, the asset lines, the tags, the divider and the text.
        Rectangle {
            id: shareBlock
            objectName: "noteeditShareBlock"
            width: scroller.width
            height: body.implicitHeight + 24 * page.s
            color: AppTheme.colors.surface

            ColumnLayout {
                id: body
                x: 16 * page.s
                y: 8 * page.s
                width: parent.width - 32 * page.s
                spacing: 8 * page.s

                TextField {
                    id: titleField
                    objectName: "noteeditTitle"
                    Layout.fillWidth: true
                    text: page.edit ? page.edit.titleText : ""
                    placeholderText: qsTrId("biaoti")
                    placeholderTextColor: page.grey
                    maximumLength: 50
                    font.pixelSize: 20 * page.s
                    font.weight: Font.Medium
                    readOnly: page.edit === null || page.edit.saving
                    background: null
                    leftPadding: 0
                    rightPadding: 0
                    Accessible.name: qsTrId("biaoti")
                    KeyNavigation.tab: editor
                    onTextEdited: page.edit.titleText = text
                    onActiveFocusChanged: if (page.edit) page.edit.setEditorFocused(activeFocus)
                    Keys.onReturnPressed: editor.forceActiveFocus()
                }

                Flow {
                    objectName: "noteeditAssetLines"
                    Layout.fillWidth: true
                    visible: page.edit !== null && page.edit.hasAssets
                    spacing: 16 * page.s
                    Repeater {
                        model: page.edit ? page.edit.assets : []
                        delegate: Row {
                            id: assetLine
                            required property var modelData
                            spacing: 8 * page.s
                            Accessible.role: Accessible.StaticText
                            Accessible.name: modelData.name + " " + qsTrId("mairujiage") + " " + modelData.buy + " "
                                             + qsTrId("maichujiage") + " " + modelData.sell + " "
                                             + qsTrId("shouyilv") + " " + modelData.rate
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: "\uf2ac"
                                font.family: RemixIcon.family
                                font.pixelSize: 18 * page.s
                                color: page.green
                                Accessible.ignored: true
                            }
                            Label {
                                anchors.verticalCenter: parent.verticalCenter
                                text: assetLine.modelData.name
                                textFormat: Text.PlainText
                                font.pixelSize: 14 * page.s
                                font.weight: Font.Medium
                                Accessible.ignored: true
                            }
                            Repeater {
                                model: [
                                    { caption: qsTrId("mairujiage"), value: assetLine.modelData.buy, tone: 0 },
                                    { caption: qsTrId("maichujiage"), value: assetLine.modelData.sell, tone: 0 },
                                    { caption: qsTrId("shouyilv"), value: assetLine.modelData.rate,
                                      tone: assetLine.modelData.tone }
                                ]
                                delegate: Column {
                                    id: captioned
                                    required property var modelData
                                    Label {
                                        text: captioned.modelData.caption
                                        textFormat: Text.PlainText
                                        font.pixelSize: 10 * page.s
                                        color: page.grey
                                        Accessible.ignored: true
                                    }
                                    Label {
                                        text: captioned.modelData.value
                                        textFormat: Text.PlainText
                                        font.pixelSize: 12 * page.s
                                        color: page.toneColor(captioned.modelData.tone)
                                        Accessible.ignored: true
                                    }
                                }
                            }
                        }
                    }
                }

                Row {
                    objectName: "noteeditTagLine"
                    Layout.fillWidth: true
                    visible: page.edit !== null && page.edit.hasTags
                    spacing: 4 * page.s
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\uf023"
                        font.family: RemixIcon.family
                        font.pixelSize: 12 * page.s
                        color: page.grey
                        Accessible.ignored: true
                    }
                    Label {
                        objectName: "noteeditTagNames"
                        width: body.width - 20 * page.s
                        text: page.edit ? page.edit.tagNames : ""
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font.pixelSize: 12 * page.s
                        color: page.grey
                        Accessible.role: Accessible.StaticText
                        Accessible.name: qsTrId("biaoqian") + " " + text
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: AppTheme.colors.outlineVariant
                }

                RichTextEditor {
                    id: editor
                    objectName: "noteeditEditor"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 120 * page.s
                    // Also while a large stored text is still coming in.
                    readOnly: page.edit === null || page.edit.saving || editor.documentController.loading
                    linksOnPlainTap: !page.editing
                    // Outside the editing state a press does not take the focus, so that a tap on a link
                    // opens it; a tap beside a link starts editing there.
                    activeFocusOnPress: page.editing
                    onLinkRequested: link => router.handleLinkTap(link)
                    onActiveFocusChanged: if (page.edit) page.edit.setEditorFocused(activeFocus)
                    onCursorRectangleChanged: {
                        if (!editor.activeFocus)
                            return
                        const top = shareBlock.y + body.y + editor.y + editor.cursorRectangle.y
                        const bottom = top + editor.cursorRectangle.height
                        if (top < scroller.contentY)
                            scroller.contentY = top
                        else if (bottom > scroller.contentY + scroller.height)
                            scroller.contentY = Math.min(bottom - scroller.height,
                                                         scroller.contentHeight - scroller.height)
                    }
                    Component.onCompleted: if (page.edit) page.edit.document = editor.documentController

                    TapHandler {
                        enabled: !page.editing
                        acceptedButtons: Qt.LeftButton
                        gesturePolicy: TapHandler.DragThreshold
                        onTapped: eventPoint => {
                            const x = eventPoint.position.x
                            const y = eventPoint.position.y
                            if (editor.linkAt(x, y) !== "")
                                return
                            const position = editor.positionAt(x, y)
                            editor.forceActiveFocus()
                            editor.select(position, position)
                        }
                    }
                }
            }
        }
    }

    RichTextToolbar {
        id: toolbar
        objectName: "noteeditToolbar"
        editor: editor
        visible: page.editing
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    YdEmptyView {
        anchors.fill: parent
        visible: page.edit === null
        text: qsTrId("noData")
    }

    RichTextLinkRouter { id: router }

    NoteTagseditView { id: tagSheet }

    NoteeditAssetDialog {
        edit: page.edit
    }
}
