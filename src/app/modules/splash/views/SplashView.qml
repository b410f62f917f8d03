import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The splash page: the logo centred; the consent dialog over it until the user agrees. The dialog is part
// of the page, so that the agreement page pushed from it covers it.
RoutePage {
    id: page
    objectName: "splashPage"

    readonly property SplashController splash: controller as SplashController

    function handleBack() {
        return page.splash !== null && page.splash.backPressed()
    }
    // Escape never ends the program: on the splash only the back key (and "Disagree") does.
    function handleEscape() {
        return true
    }

    background: Rectangle { color: AppTheme.colors.surface }

    Image {
        objectName: "splashLogo"
        anchors.centerIn: parent
        width: 100 * ScreenAdapt.factor
        height: 100 * ScreenAdapt.factor
        source: "qrc:/assets/images/icon.png"
        sourceSize.width: 200
        sourceSize.height: 200
        fillMode: Image.PreserveAspectFit
        smooth: true
        Accessible.role: Accessible.Graphic
        Accessible.name: "pelomar"
    }

    // Modal: the mask takes every tap and does nothing with it.
    DimMask {
        objectName: "consentMask"
        anchors.fill: parent
        visible: page.splash !== null && page.splash.dialogVisible
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Rectangle {
        id: dialog
        objectName: "consentDialog"
        visible: page.splash !== null && page.splash.dialogVisible
        anchors.centerIn: parent
        width: Math.min(page.width - 48 * ScreenAdapt.factor, 420 * ScreenAdapt.factor)
        height: Math.min(page.height - 48 * ScreenAdapt.factor, content.implicitHeight + 40 * ScreenAdapt.factor)
        radius: 12 * ScreenAdapt.factor
        color: "white"
        // White in either theme: its controls take the light theme's colours (the dark theme's primary is
        // too pale under white text).
        Material.theme: Material.Light
        Material.accent: AppTheme.dark ? AppTheme.colors.inversePrimary : AppTheme.colors.primary
        Accessible.role: Accessible.Dialog
        Accessible.name: page.splash ? page.splash.dialogTitle : ""

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 20 * ScreenAdapt.factor
            spacing: 14 * ScreenAdapt.factor

            Label {
                objectName: "consentTitle"
                Layout.alignment: Qt.AlignHCenter
                text: page.splash ? page.splash.dialogTitle : ""
                textFormat: Text.PlainText
                color: "black"
                font.pixelSize: 18 * ScreenAdapt.factor
                font.bold: true
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Flickable {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: message.implicitHeight
                contentHeight: message.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                Text {
                    id: message
                    objectName: "consentMessage"
                    width: parent.width
                    // The app's own fixed text with its two links; no user data.
                    text: page.splash ? page.splash.dialogMessage : ""
                    textFormat: Text.StyledText
                    wrapMode: Text.Wrap
                    color: "black"
                    // Styled text keeps no colour of a link's own: the links' blue is set here.
                    linkColor: "#1e6fd9"
                    font.pixelSize: 14 * ScreenAdapt.factor
                    lineHeight: 1.2
                    Accessible.role: Accessible.StaticText
                    Accessible.name: message.text.replace(/<[^>]*>/g, "")
                    onLinkActivated: (link) => {
                        if (link === "agreement")
                            page.splash._toUserAgreementPage()
                        else
                            page.splash._toPrivacyPage()
                    }
                    HoverHandler {
                        cursorShape: message.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12 * ScreenAdapt.factor
                Button {
                    objectName: "consentDisagree"
                    Layout.fillWidth: true
                    text: "Disagree"
                    flat: true
                    // The dialog is white in either theme.
                    Material.foreground: "#555555"
                    Accessible.name: text
                    Accessible.onPressAction: page.splash.clickDisagree()
                    onClicked: page.splash.clickDisagree()
                }
                Button {
                    objectName: "consentAgree"
                    Layout.fillWidth: true
                    text: "Agree"
                    highlighted: true
                    Accessible.name: text
                    Accessible.onPressAction: page.splash.clickAgree()
                    onClicked: page.splash.clickAgree()
                }
            }
        }
    }
}
