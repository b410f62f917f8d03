import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The two message switches and clearing every message.
RoutePage {
    id: page

    readonly property MessagesettingController settings: controller as MessagesettingController

    header: YdAppBar { title: qsTrId("xiaoxishezhi") }
    background: Rectangle { color: AppTheme.colors.surface }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12 * ScreenAdapt.factor
        spacing: 8 * ScreenAdapt.factor

        SimpleCell {
            objectName: "redDotCell"
            Layout.fillWidth: true
            cornerRadius: 10 * ScreenAdapt.factor
            title: qsTrId("xiaohongdiantixing")
            onTapped: page.settings.clickRedDot()
            Switch {
                objectName: "redDotSwitch"
                checked: GlobalService.msgRedDotEnabled
                Accessible.name: qsTrId("xiaohongdiantixing")
                onToggled: {
                    page.settings.setRedDotEnabled(checked)
                    checked = Qt.binding(() => GlobalService.msgRedDotEnabled)
                }
                Accessible.onToggleAction: page.settings.clickRedDot()
                Accessible.onPressAction: page.settings.clickRedDot()
            }
        }
        SimpleCell {
            objectName: "holdFilterCell"
            Layout.fillWidth: true
            cornerRadius: 10 * ScreenAdapt.factor
            title: qsTrId("anchicunguolvtixing")
            subtitle: qsTrId("maichutixingjinchicang")
            onTapped: page.settings.clickHoldFilter()
            Switch {
                objectName: "holdFilterSwitch"
                checked: GlobalService.msgHoldFilterEnabled
                Accessible.name: qsTrId("anchicunguolvtixing")
                onToggled: {
                    page.settings.setHoldFilterEnabled(checked)
                    checked = Qt.binding(() => GlobalService.msgHoldFilterEnabled)
                }
                Accessible.onToggleAction: page.settings.clickHoldFilter()
                Accessible.onPressAction: page.settings.clickHoldFilter()
            }
        }
        SimpleCell {
            objectName: "clearAllCell"
            Layout.fillWidth: true
            cornerRadius: 10 * ScreenAdapt.factor
            title: qsTrId("qingkongxiaoxiliebiao")
            subtitle: qsTrId("qingkonghouwufahuifu")
            onTapped: page.settings.clickClearAll()
            Label {
                text: qsTrId("qingkong")
                textFormat: Text.PlainText
                color: AppTheme.colors.error
                Accessible.ignored: true
            }
        }
        Item { Layout.fillHeight: true }
    }
}
