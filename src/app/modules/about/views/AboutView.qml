import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The about page: the app's icon and version, the source repository and the feedback form.
RoutePage {
    id: page
    objectName: "aboutPage"

    readonly property AboutController about: controller as AboutController
    readonly property real s: ScreenAdapt.factor

    background: Rectangle { color: AppTheme.colors.surface }
    header: PageAppBar {
        page: page
        title: qsTrId("guanyu")
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48 * page.s
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            anchors.horizontalCenter: parent.horizontalCenter
            y: 32 * page.s
            width: Math.min(page.width - 32 * page.s, 560 * page.s)
            spacing: 0

            Image {
                objectName: "aboutIcon"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 80 * page.s
                Layout.preferredHeight: 80 * page.s
                source: "qrc:/assets/images/icon.png"
                sourceSize.width: 160
                sourceSize.height: 160
                fillMode: Image.PreserveAspectFit
                smooth: true
                Accessible.role: Accessible.Graphic
                Accessible.name: "pelomar"
            }
            KSpaceH { space: 12 * page.s }
            Label {
                objectName: "aboutVersion"
                Layout.alignment: Qt.AlignHCenter
                text: page.about ? page.about.versionLine : ""
                textFormat: Text.PlainText
                font.pixelSize: 13 * page.s
                color: AppTheme.hintColor
                Accessible.name: text
            }
            KSpaceH { space: 28 * page.s }
            SimpleCell {
                objectName: "aboutRepository"
                Layout.fillWidth: true
                title: qsTrId("kaiyuandizhi")
                arrow: true
                cornerRadius: 8 * page.s
                onTapped: page.about.toGithub()
            }
            KSpaceH { space: 1 }
            SimpleCell {
                objectName: "aboutFeedback"
                Layout.fillWidth: true
                title: qsTrId("yijianfankui")
                arrow: true
                cornerRadius: 8 * page.s
                onTapped: page.about.toFeedback()
            }
        }
    }
}
