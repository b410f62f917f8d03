pragma ComponentBehavior: Bound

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
                id: messageFlick
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: message.implicitHeight
                contentHeight: message.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                function showRows(top, bottom) {
                    if (top < contentY)
                        contentY = top
                    else if (bottom > contentY + height)
                        contentY = Math.min(bottom - height, Math.max(0, contentHeight - height))
                }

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
                    onLinkActivated: (link) => page.splash.openLink(link)
                    HoverHandler {
                        cursorShape: message.hoveredLink.length > 0 ? Qt.PointingHandCursor : Qt.ArrowCursor
                    }

                    // The lines of the last layout, kept without notifying (they are written while laying out).
                    readonly property var laidLines: ({ rows: [] })
                    // Each link's boxes, one per line it takes: { href: [{ x, y, width, height }] }.
                    property var linkBoxes: ({})

                    onLineLaidOut: (line) => {
                        if (line.number === 0)
                            laidLines.rows = []
                        laidLines.rows.push({ x: line.x, y: line.y, width: line.width, height: line.height })
                    }
                    // A styled text's links take no keyboard focus and tell nothing of where they are drawn:
                    // each line is swept for the link under its middle.
                    function measureLinks() {
                        const boxes = {}
                        for (const row of laidLines.rows) {
                            const mid = row.y + row.height / 2
                            let current = ""
                            let start = 0
                            for (let x = Math.floor(row.x); x <= Math.ceil(row.x + row.width) + 1; ++x) {
                                const at = message.linkAt(x, mid)
                                if (at === current)
                                    continue
                                if (current.length > 0)
                                    (boxes[current] = boxes[current] || []).push({ x: start, y: row.y, width: x - start, height: row.height })
                                current = at
                                start = x
                            }
                        }
                        linkBoxes = boxes
                    }
                    // Once the layout has settled.
                    Timer {
                        id: measureSoon
                        interval: 0
                        onTriggered: message.measureLinks()
                    }
                    onContentHeightChanged: measureSoon.restart()
                    onWidthChanged: measureSoon.restart()
                    onTextChanged: measureSoon.restart()
                    Component.onCompleted: measureSoon.restart()

                    // The links as keyboard stops, in their order, over their first line (the focus ring goes
                    // round that); Return or Space opens one. The focused link is drawn on a light ground on
                    // every line it takes, so that a link cut over two lines shows whole.
                    Repeater {
                        model: page.splash ? page.splash.links : []
                        delegate: Item {
                            id: stop
                            required property var modelData
                            readonly property var boxes: message.linkBoxes[stop.modelData.href] || []
                            objectName: "consentLink_" + stop.modelData.href
                            x: boxes.length > 0 ? boxes[0].x : 0
                            y: boxes.length > 0 ? boxes[0].y : 0
                            width: boxes.length > 0 ? boxes[0].width : 0
                            height: boxes.length > 0 ? boxes[0].height : 0
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Link
                            Accessible.name: stop.modelData.name
                            Accessible.focusable: true
                            Accessible.onPressAction: stop.open()

                            function open() { page.splash.openLink(stop.modelData.href) }
                            function press(event) {
                                event.accepted = true
                                if (!event.isAutoRepeat)
                                    open()
                            }
                            Keys.onReturnPressed: (event) => press(event)
                            Keys.onEnterPressed: (event) => press(event)
                            Keys.onSpacePressed: (event) => press(event)
                            onActiveFocusChanged: {
                                if (activeFocus && boxes.length > 0)
                                    messageFlick.showRows(boxes[0].y, boxes[boxes.length - 1].y + boxes[boxes.length - 1].height)
                            }

                            Repeater {
                                model: stop.activeFocus ? stop.boxes : []
                                delegate: Rectangle {
                                    id: ground
                                    required property var modelData
                                    parent: message
                                    z: -1
                                    x: ground.modelData.x - 2 * ScreenAdapt.factor
                                    y: ground.modelData.y
                                    width: ground.modelData.width + 4 * ScreenAdapt.factor
                                    height: ground.modelData.height
                                    radius: 3 * ScreenAdapt.factor
                                    color: "#d3e3fa"
                                }
                            }
                        }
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
