pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The stock's trade sheet: 70 % of the page high, a close icon, the title and the filter buttons, then the
// trades of the chosen filter as cards (built by `cardBuilder`), or "noData".
Popup {
    id: sheet
    objectName: "stockeditTradeSheet"
    property StockeditController edit: null
    property Component cardBuilder
    readonly property real f: ScreenAdapt.factor

    parent: Overlay.overlay
    modal: true
    dim: true
    Overlay.modal: DimMask {}
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : 0
    height: parent ? parent.height * 0.7 : 0
    x: 0
    y: parent ? parent.height - height : 0
    padding: 0
    background: Rectangle {
        color: AppTheme.colors.surfaceContainerLow
        radius: 12 * sheet.f
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8 * sheet.f

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 8 * sheet.f
            TradeIconButton {
                objectName: "stockeditTradeSheetClose"
                glyph: "\ueb99"
                glyphSize: 22 * sheet.f
                iconColor: AppTheme.textColor
                name: qsTrId("guanbi")
                onActivated: sheet.close()
            }
            ElideLabel {
                Layout.fillWidth: true
                text: qsTrId("jiaoyijilu")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Math.round(17 * sheet.f)
                font.bold: true
                color: AppTheme.textColor
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                model: sheet.edit ? sheet.edit.tradeFilterOptions : []
                FlatRadioButton {
                    required property var modelData
                    objectName: "tradeFilter-" + modelData.value
                    chosen: modelData.selected
                    text: modelData.text
                    font.pixelSize: Math.round(14 * sheet.f)
                    font.weight: chosen ? Font.Bold : Font.Normal
                    Material.foreground: chosen ? AppTheme.colors.primary : "#9E9E9E"
                    underlined: true
                    onPicked: sheet.edit.setTradeListFilter(modelData.value)
                }
            }
        }

        ListView {
            id: list
            objectName: "stockeditTradeSheetList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12 * sheet.f
            Layout.rightMargin: 12 * sheet.f
            visible: count > 0
            clip: true
            spacing: 8 * sheet.f
            bottomMargin: 12 * sheet.f
            model: sheet.edit ? sheet.edit.filteredTrades : null
            delegate: sheet.cardBuilder
            ScrollBar.vertical: ScrollBar {}
        }
        Label {
            objectName: "stockeditTradeSheetEmpty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: list.count === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: qsTrId("noData")
            textFormat: Text.PlainText
            color: "#9E9E9E"
            Accessible.name: text
        }
    }
}
