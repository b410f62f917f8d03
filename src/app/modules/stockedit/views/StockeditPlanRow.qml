import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// One value kind of the plan: its label and the quote's value, the buy and sell point fields (labelled
// with their distance from the value), the planned yield, and the reason below.
ColumnLayout {
    id: row
    property string label
    property string value
    property string buyText
    property string saleText
    property string remarkText
    property string buyLabel
    property string saleLabel
    property string yieldText
    readonly property real f: ScreenAdapt.factor
    // The width this row's label needs; the page gives every row the widest, so the fields line up.
    readonly property real labelNeed: Math.max(56 * f, kindLabel.implicitWidth)
    property real labelWidth: labelNeed

    signal buyEdited(string text)
    signal saleEdited(string text)
    signal remarkEdited(string text)

    spacing: 16 * f

    RowLayout {
        Layout.fillWidth: true
        spacing: 12 * row.f

        ColumnLayout {
            Layout.preferredWidth: row.labelWidth
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignVCenter
            spacing: 2 * row.f
            Label {
                id: kindLabel
                text: row.label + "："
                textFormat: Text.PlainText
                font.pixelSize: 16 * row.f
                font.bold: true
                color: AppTheme.textColor
            }
            ElideLabel {
                objectName: "planValue"
                Layout.fillWidth: true
                text: row.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: 13 * row.f
                color: AppTheme.textColor
                Accessible.name: row.label + " " + text
            }
        }
        StockeditLabeledField {
            objectName: "planBuy"
            label: row.buyLabel
            text: row.buyText
            fieldWidth: 72 * row.f
            accessibleName: row.label + " " + qsTrId("buy")
            onEdited: t => row.buyEdited(t)
        }
        StockeditLabeledField {
            objectName: "planSale"
            label: row.saleLabel
            text: row.saleText
            fieldWidth: 72 * row.f
            accessibleName: row.label + " " + qsTrId("sale")
            onEdited: t => row.saleEdited(t)
        }
        Label {
            objectName: "planYield"
            Layout.alignment: Qt.AlignBottom
            Layout.bottomMargin: 8 * row.f
            visible: row.yieldText.length > 0
            text: row.yieldText
            textFormat: Text.PlainText
            font.pixelSize: 13 * row.f
            color: "#9E9E9E"
            Accessible.name: text
        }
        Item { Layout.fillWidth: true }
    }

    StockeditArea {
        objectName: "planReason"
        Layout.fillWidth: true
        label: qsTrId("liyou")
        accessibleName: row.label + " " + qsTrId("liyou")
        text: row.remarkText
        onEdited: t => row.remarkEdited(t)
    }
}
