pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// One note of the list: a card with the title, the start of the body, the creation date with the pin and
// star marks, the first asset line and the tag chips; a check box in multi-select mode; the swipe pane with
// the actions of the list mode. Every text and colour comes from the model's roles; the asset line, the
// chips and the check box are built only for the rows that show them.
SlidableRow {
    id: cell

    required property int index
    required property var noteId
    required property string title
    required property string preview
    required property string dateText
    required property bool pinned
    required property bool collected
    required property bool hasAsset
    required property string assetName
    required property string assetBuyText
    required property string assetSellText
    required property string assetRateText
    required property color assetRateColor
    required property var tagNames
    required property bool selected
    required property bool checkVisible
    required property var swipeActions
    // The pane's share of the row in this list mode (a role named like paneFraction would hide it).
    required property real paneShare

    // A text of the row, read out as it is shown, its `size` a design size at the window's factor.
    component CellText: Text {
        property real size: 12
        font.pixelSize: Math.round(size * ScreenAdapt.factor)
        textFormat: Text.PlainText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    // The same for a text that may be cut: while it is, its whole text shows in a tooltip on hover.
    component CutText: ElideLabel {
        property real size: 12
        font.pixelSize: Math.round(size * ScreenAdapt.factor)
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    property HomenoteController notes: null
    readonly property real s: ScreenAdapt.factor
    readonly property color textColor: AppTheme.textColor
    readonly property color mutedColor: AppTheme.mutedTextColor

    function runAction(kind) {
        if (!notes)
            return
        switch (kind) {
        case "top": notes.clickOpTop(noteId); break
        case "tags": notes.clickOpTags(noteId); break
        case "collect": notes.clickOpCollect(noteId); break
        case "delete": notes.clickOpDelete(noteId); break
        case "restore": notes.clickOpRestore(noteId); break
        }
    }

    width: ListView.view ? ListView.view.width : implicitWidth
    paneFraction: cell.paneShare
    actions: swipeActions.map(a => ({ color: a.color, icon: a.icon, name: a.name, kind: a.kind,
                                      action: () => cell.runAction(a.kind) }))
    // The row's menu (right click, Menu key) ends with multi-select outside that mode.
    menuExtras: notes && !notes.isOperate
                ? [{ name: qsTrId("duoxuan"), action: () => cell.notes.longPressCell(cell.noteId) }] : []
    // A row put aside for reuse leaves the accessibility tree and comes back closed.
    ListView.onPooled: {
        closeNow()
        visible = false
    }
    ListView.onReused: visible = true
    // The row's Tab stop takes the focus (the list's Up and Down).
    function focusCard(reason) {
        card.forceActiveFocus(reason)
    }
    onPaneOpenChanged: {
        if (!notes)
            return
        if (paneOpen)
            notes.paneOpened(noteId)
        else
            notes.paneClosed(noteId)
    }

    Item {
        id: card
        objectName: "noteCell"
        width: cell.width
        implicitHeight: Math.max(content.implicitHeight, (16 + 4 + 11) * cell.s) + 24 * cell.s

        Accessible.role: Accessible.Button
        Accessible.name: cell.title.length > 0 ? cell.title : cell.preview
        Accessible.onPressAction: cell.notes.clickCell(cell.noteId)
        // A Tab stop: Return or Space opens the note; the Menu key and Delete reach the row's menu and delete.
        activeFocusOnTab: true
        Keys.onReturnPressed: cell.notes.clickCell(cell.noteId)
        Keys.onEnterPressed: cell.notes.clickCell(cell.noteId)
        Keys.onSpacePressed: cell.notes.clickCell(cell.noteId)

        TapHandler {
            acceptedModifiers: Qt.NoModifier
            onTapped: cell.notes.clickCell(cell.noteId)
            onLongPressed: cell.notes.longPressCell(cell.noteId)
        }
        // Ctrl+click picks one row, Shift+click a run of rows (multi-select mode starts with the first).
        TapHandler {
            acceptedModifiers: Qt.ControlModifier
            onTapped: cell.notes.clickCellWith(cell.noteId, false)
        }
        TapHandler {
            acceptedModifiers: Qt.ShiftModifier
            onTapped: cell.notes.clickCellWith(cell.noteId, true)
        }

        // Drawn opaque inside with only its rim blended (a rounded Rectangle blends every pixel of the card).
        CardFrame {
            anchors.fill: parent
            anchors.leftMargin: 12 * cell.s
            anchors.rightMargin: 12 * cell.s
            anchors.topMargin: 4 * cell.s
            anchors.bottomMargin: 4 * cell.s
            radius: 8 * cell.s
            color: AppTheme.colors.surfaceContainerLow
            borderWidth: 1
            borderColor: cell.selected ? "#E53935" : AppTheme.colors.outlineVariant
        }

        RowLayout {
            id: content
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 24 * cell.s
            anchors.rightMargin: 24 * cell.s
            spacing: 8 * cell.s

            Column {
                id: lines
                Layout.fillWidth: true
                spacing: 4 * cell.s

                CutText {
                    objectName: "noteCellTitle"
                    width: lines.width
                    visible: text.length > 0
                    text: cell.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    size: 16
                    font.weight: Font.DemiBold
                    color: cell.textColor
                }
                CutText {
                    objectName: "noteCellPreview"
                    width: lines.width
                    visible: text.length > 0
                    text: cell.preview
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    size: 13
                    color: cell.mutedColor
                }
                Row {
                    spacing: 4 * cell.s
                    CellText {
                        objectName: "noteCellDate"
                        text: cell.dateText
                        size: 11
                        color: AppTheme.hintColor
                    }
                    CellText {
                        visible: cell.pinned
                        text: "\uf038"
                        font.family: RemixIcon.family
                        size: 12
                        color: "#1E88E5"
                        Accessible.name: qsTrId("zhiding")
                    }
                    CellText {
                        visible: cell.collected
                        text: "\uf186"
                        font.family: RemixIcon.family
                        size: 12
                        color: "#FFB300"
                        Accessible.name: qsTrId("collect")
                    }
                }

                // The first asset line: its name, a rule, then the captioned buy, sell and yield values.
                Repeater {
                    model: cell.hasAsset ? 1 : 0
                    RowLayout {
                        objectName: "noteCellAsset"
                        width: lines.width
                        spacing: 6 * cell.s
                        CellText {
                            text: "\uf2ae"
                            font.family: RemixIcon.family
                            size: 14
                            color: cell.mutedColor
                            Accessible.ignored: true
                        }
                        CutText {
                            objectName: "noteCellAssetName"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 24 * cell.s
                            text: cell.assetName
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            size: 13
                            color: cell.textColor
                        }
                        Rectangle {
                            Layout.preferredWidth: 1
                            Layout.preferredHeight: 24 * cell.s
                            color: AppTheme.dividerColor
                        }
                        Repeater {
                            model: [
                                { caption: qsTrId("mairujiage"), value: cell.assetBuyText, color: cell.textColor },
                                { caption: qsTrId("maichujiage"), value: cell.assetSellText, color: cell.textColor },
                                { caption: qsTrId("shouyilv"), value: cell.assetRateText, color: cell.assetRateColor }
                            ]
                            Column {
                                id: figure
                                required property var modelData
                                readonly property real widest: lines.width * 0.22
                                Layout.maximumWidth: widest
                                CutText {
                                    width: Math.min(implicitWidth, figure.widest)
                                    text: figure.modelData.caption
                                    elide: Text.ElideRight
                                    size: 10
                                    color: AppTheme.hintColor
                                }
                                CutText {
                                    width: Math.min(implicitWidth, figure.widest)
                                    text: figure.modelData.value
                                    elide: Text.ElideRight
                                    size: 12
                                    font.weight: Font.DemiBold
                                    color: figure.modelData.color
                                }
                            }
                        }
                    }
                }

                Flow {
                    objectName: "noteCellTags"
                    width: lines.width
                    visible: cell.tagNames.length > 0
                    spacing: 4 * cell.s
                    Repeater {
                        model: cell.tagNames
                        CutText {
                            required property string modelData
                            objectName: "noteCellTag"
                            // A name longer than the row is cut, never drawn past the card.
                            width: Math.min(implicitWidth, lines.width)
                            text: modelData
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            size: 10
                            color: cell.mutedColor
                            leftPadding: 6 * cell.s
                            rightPadding: 6 * cell.s
                            topPadding: 1
                            bottomPadding: 1
                            // Only the outline is drawn (a transparent Rectangle still blends its whole area).
                            CardFrame {
                                anchors.fill: parent
                                z: -1
                                radius: height / 2
                                color: "transparent"
                                borderWidth: 1
                                borderColor: AppTheme.colors.outlineVariant
                            }
                        }
                    }
                }
            }

            // Built only in multi-select mode.
            Repeater {
                model: cell.checkVisible ? 1 : 0
                CheckBox {
                    objectName: "noteCellCheck"
                    checked: cell.selected
                    Accessible.name: cell.title.length > 0 ? cell.title : cell.preview
                    // The state follows the selection, never the box itself.
                    nextCheckState: () => checkState
                    onClicked: cell.notes.clickCell(cell.noteId)
                    Accessible.onToggleAction: cell.notes.clickCell(cell.noteId)
                    Accessible.onPressAction: cell.notes.clickCell(cell.noteId)
                }
            }
        }
    }
}
