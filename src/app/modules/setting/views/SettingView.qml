import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The user's settings: theme, language, sayings, the near threshold, the name-list refresh and the LOF check.
RoutePage {
    id: page
    objectName: "settingPage"

    readonly property SettingController setting: controller as SettingController

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: qsTrId("shezhi")
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 1

            SimpleCell {
                objectName: "themeCell"
                Layout.fillWidth: true
                title: qsTrId("shensemoshi")
                value: page.setting ? page.setting.themeText : ""
                arrow: true
                onTapped: page.setting.clickTheme()
            }
            SimpleCell {
                objectName: "languageCell"
                Layout.fillWidth: true
                title: qsTrId("duoyuyan")
                value: page.setting ? page.setting.languageText : ""
                arrow: true
                onTapped: page.setting.clickLanguage()
            }
            SimpleCell {
                objectName: "famousCell"
                Layout.fillWidth: true
                title: qsTrId("mingyanjinju")
                arrow: true
                onTapped: page.setting.clickFamous()
            }
            Label {
                objectName: "stockHeading"
                Layout.fillWidth: true
                leftPadding: 16 * ScreenAdapt.factor
                topPadding: 14 * ScreenAdapt.factor
                bottomPadding: 6 * ScreenAdapt.factor
                text: qsTrId("gupiao")
                textFormat: Text.PlainText
                font.pixelSize: 14 * ScreenAdapt.factor
                color: AppTheme.hintColor
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            SimpleCell {
                objectName: "nearPointCell"
                Layout.fillWidth: true
                title: qsTrId("lingjinBSD")
                value: page.setting ? page.setting.nearPointText : ""
                arrow: true
                onTapped: page.setting.clickNearPoint()
            }
            SimpleCell {
                objectName: "refreshCodesCell"
                Layout.fillWidth: true
                title: qsTrId("quanlianggupiaodaimashuaxin")
                onTapped: page.setting.refreshAllStockCodes()
                ToolButton {
                    objectName: "refreshCodesButton"
                    visible: !(page.setting && page.setting.refreshing)
                    text: "\uf064"
                    font.family: RemixIcon.family
                    font.pixelSize: 20 * ScreenAdapt.factor
                    Accessible.name: qsTrId("quanlianggupiaodaimashuaxin")
                    Accessible.role: Accessible.Button
                    Accessible.onPressAction: page.setting.refreshAllStockCodes()
                    onClicked: page.setting.refreshAllStockCodes()
                }
                BusyIndicator {
                    objectName: "refreshCodesSpinner"
                    visible: page.setting ? page.setting.refreshing : false
                    running: visible
                    implicitWidth: 28 * ScreenAdapt.factor
                    implicitHeight: 28 * ScreenAdapt.factor
                    Accessible.name: qsTrId("quanlianggupiaodaimashuaxin")
                }
            }
            SimpleCell {
                objectName: "lofCell"
                Layout.fillWidth: true
                title: qsTrId("lofTaoli")
                onTapped: page.setting.clickLof()
                Switch {
                    objectName: "lofSwitch"
                    checked: GlobalService.lofEnabled
                    Accessible.name: qsTrId("lofTaoli")
                    onToggled: {
                        page.setting.setLofEnabled(checked)
                        checked = Qt.binding(() => GlobalService.lofEnabled)
                    }
                    Accessible.onToggleAction: page.setting.clickLof()
                    Accessible.onPressAction: page.setting.clickLof()
                }
            }
        }
    }
}
