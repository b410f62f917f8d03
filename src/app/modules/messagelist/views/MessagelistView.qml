import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The condition messages, newest first, with a day header above the first message of every day.
RoutePage {
    id: page

    readonly property MessagelistController list: controller as MessagelistController

    header: YdAppBar {
        title: qsTrId("xiaoxi")

        ToolButton {
            objectName: "messageSettingButton"
            height: parent.height
            text: "\uf0e6"
            font.family: RemixIcon.family
            font.pixelSize: 22 * ScreenAdapt.factor
            Accessible.name: qsTrId("xiaoxishezhi")
            onClicked: page.list.clickSetting()
            Accessible.onPressAction: page.list.clickSetting()
        }
        ToolButton {
            objectName: "messageInfoButton"
            height: parent.height
            text: "\uee59"
            font.family: RemixIcon.family
            font.pixelSize: 22 * ScreenAdapt.factor
            Accessible.name: qsTrId("xiaoxishuomingtitle")
            onClicked: page.showInfo()
            Accessible.onPressAction: page.showInfo()
        }
    }

    background: Rectangle { color: AppTheme.colors.surface }

    function showInfo() {
        YdHud.showDialog(infoDialog, page, { dialogWidth: Math.min(page.width - 48, 420), textHeight: page.height * 0.5 })
    }

    Component {
        id: infoDialog
        Pane {
            id: info
            property int dialogId: 0
            property real dialogWidth: 320 * ScreenAdapt.factor
            property real textHeight: 300 * ScreenAdapt.factor
            // Return: "queding", as the button.
            function pressMain() {
                YdHud.closeDialog(info.dialogId)
            }
            width: dialogWidth
            padding: 20 * ScreenAdapt.factor
            background: Rectangle { radius: 12; color: AppTheme.colors.surfaceContainerHigh }
            ColumnLayout {
                anchors.fill: parent
                spacing: 12 * ScreenAdapt.factor
                Label {
                    text: qsTrId("xiaoxishuomingtitle")
                    textFormat: Text.PlainText
                    font.pixelSize: 18 * ScreenAdapt.factor
                    font.bold: true
                    color: AppTheme.colors.onSurface
                    Layout.fillWidth: true
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(infoText.implicitHeight, info.textHeight)
                    contentWidth: availableWidth
                    Label {
                        id: infoText
                        width: parent.width
                        text: qsTrId("xiaoxishuoming")
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: AppTheme.colors.onSurfaceVariant
                        Accessible.name: text
                    }
                }
                Button {
                    objectName: "messageInfoClose"
                    Layout.alignment: Qt.AlignRight
                    flat: true
                    text: qsTrId("queding")
                    onClicked: YdHud.closeDialog(info.dialogId)
                    Accessible.onPressAction: YdHud.closeDialog(info.dialogId)
                }
            }
        }
    }

    YdEmptyView {
        objectName: "messageEmpty"
        anchors.fill: parent
        visible: page.list !== null && page.list.loaded && page.list.messages.count === 0
        text: qsTrId("noData")
    }

    MessageCardList {
        id: listView
        objectName: "messageList"
        controller: page.list
        anchors.fill: parent
        clip: true
        model: page.list ? page.list.messages : null
        visible: count > 0
        topMargin: 4 * ScreenAdapt.factor
        bottomMargin: 16 * ScreenAdapt.factor
        Accessible.role: Accessible.List
        Accessible.name: qsTrId("xiaoxi")
        // Up and Down on a focused card move the focus to the card above or below.
        ListRowKeys { id: rowKeys; view: listView }
        Keys.onUpPressed: event => event.accepted = rowKeys.focusRowBy(-1)
        Keys.onDownPressed: event => event.accepted = rowKeys.focusRowBy(1)

        delegate: Column {
            id: entry
            required property int index
            required property var messageId
            required property string titleName
            required property string titleValue
            required property string conditionTag
            required property string conditionTagStyled
            required property string timeText
            required property string content
            required property string dayHeader

            width: ListView.view.width
            readonly property MessageCardList cards: ListView.view as MessageCardList

            Label {
                objectName: "messageDayHeader"
                visible: entry.dayHeader.length > 0
                width: parent.width
                topPadding: 12 * ScreenAdapt.factor
                bottomPadding: 4 * ScreenAdapt.factor
                horizontalAlignment: Text.AlignHCenter
                text: entry.dayHeader
                textFormat: Text.PlainText
                font.pixelSize: 12 * ScreenAdapt.factor
                color: AppTheme.colors.outline
                Accessible.name: text
            }

            Item {
                width: parent.width
                height: row.height + 12 * ScreenAdapt.factor

                // Swiped towards its start, the card goes at once.
                DismissibleRow {
                    id: row
                    x: 12 * ScreenAdapt.factor
                    y: 6 * ScreenAdapt.factor
                    width: parent.width - 24 * ScreenAdapt.factor
                    onDismissRequested: entry.cards.controller.deleteMsg(entry.messageId)

                    ItemDelegate {
                        id: card
                        objectName: "messageCard"
                        width: row.width
                        // A Tab stop, for the row's Menu key and Delete.
                        focusPolicy: Qt.TabFocus
                        padding: 14 * ScreenAdapt.factor
                        Accessible.name: entry.titleName + " " + entry.titleValue + " " + entry.conditionTag
                        Accessible.description: entry.content
                        onClicked: if (!row.swiping) entry.cards.controller.clickLookDetail(entry.messageId)
                        Accessible.onPressAction: entry.cards.controller.clickLookDetail(entry.messageId)
                        background: Rectangle {
                            radius: 10 * ScreenAdapt.factor
                            color: AppTheme.colors.surfaceContainerLow
                            border.color: AppTheme.colors.outlineVariant
                            border.width: 1
                        }
                        contentItem: ColumnLayout {
                            spacing: 6 * ScreenAdapt.factor
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8 * ScreenAdapt.factor
                                ElideLabel {
                                    objectName: "messageTitle"
                                    Layout.fillWidth: true
                                    text: entry.titleName + " " + entry.titleValue
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.bold: true
                                    font.pixelSize: 15 * ScreenAdapt.factor
                                    color: AppTheme.colors.onSurface
                                }
                                Label {
                                    objectName: "messageTag"
                                    // Built from escaped text in C++: only the B and S letters are styled.
                                    text: entry.conditionTagStyled
                                    textFormat: Text.StyledText
                                    font.pixelSize: 11 * ScreenAdapt.factor
                                    color: AppTheme.colors.onSurfaceVariant
                                    Accessible.name: entry.conditionTag
                                }
                            }
                            Label {
                                text: entry.timeText
                                textFormat: Text.PlainText
                                font.pixelSize: 12 * ScreenAdapt.factor
                                color: AppTheme.colors.outline
                            }
                            Label {
                                objectName: "messageContent"
                                Layout.fillWidth: true
                                text: entry.content
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 14 * ScreenAdapt.factor
                                color: AppTheme.colors.onSurfaceVariant
                            }
                            Rectangle {
                                Layout.fillWidth: true
                                height: 1
                                color: AppTheme.colors.outlineVariant
                            }
                            RowLayout {
                                Layout.fillWidth: true
                                Label {
                                    Layout.fillWidth: true
                                    text: qsTrId("chakanxiangqing")
                                    textFormat: Text.PlainText
                                    font.pixelSize: 13 * ScreenAdapt.factor
                                    color: AppTheme.colors.primary
                                }
                                Label {
                                    text: "\uea6e"
                                    font.family: RemixIcon.family
                                    font.pixelSize: 16 * ScreenAdapt.factor
                                    color: AppTheme.colors.primary
                                    Accessible.ignored: true
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
