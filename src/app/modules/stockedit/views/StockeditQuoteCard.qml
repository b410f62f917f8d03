import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pelomar

// The quote card: the name with the alias and its edit icon, the code, price and total market value,
// P/E TTM and P/B, each "--" when the quote has none.
Rectangle {
    id: card
    objectName: "stockeditQuoteCard"
    property StockeditController edit: null
    readonly property real f: ScreenAdapt.factor
    readonly property color base: AppTheme.colors.surfaceContainerHighest

    implicitHeight: lines.implicitHeight + 24 * f
    radius: 12 * card.f
    color: Qt.rgba(base.r, base.g, base.b, 0.6)

    component InfoItem: Row {
        id: info
        property string label
        property string value
        spacing: 0
        Accessible.role: Accessible.StaticText
        Accessible.name: label + "：" + value
        Label {
            anchors.baseline: valueLabel.baseline
            text: info.label + "："
            textFormat: Text.PlainText
            font.pixelSize: 12 * ScreenAdapt.factor
            color: AppTheme.hintColor
            Accessible.ignored: true
        }
        Label {
            id: valueLabel
            text: info.value
            textFormat: Text.PlainText
            font.pixelSize: 13 * ScreenAdapt.factor
            font.weight: Font.Medium
            color: AppTheme.textColor
            Accessible.ignored: true
        }
    }

    ColumnLayout {
        id: lines
        anchors.fill: parent
        anchors.margins: 12 * card.f
        spacing: 8 * card.f

        Flow {
            Layout.fillWidth: true
            spacing: 6 * card.f
            Label {
                id: nameLabel
                objectName: "quoteName"
                text: card.edit ? card.edit.cardName : ""
                textFormat: Text.PlainText
                font.pixelSize: 16 * card.f
                font.bold: true
                color: AppTheme.textColor
                Accessible.name: text
            }
            Label {
                objectName: "quoteAlias"
                visible: card.edit !== null && card.edit.alias.length > 0
                height: nameLabel.height
                verticalAlignment: Text.AlignVCenter
                text: card.edit ? "(" + card.edit.alias + ")" : ""
                textFormat: Text.PlainText
                font.pixelSize: 12 * card.f
                color: AppTheme.colors.onPrimaryContainer
                Accessible.name: text
            }
            TradeIconButton {
                objectName: "quoteAliasEdit"
                glyph: "\uec86"
                glyphSize: 18 * card.f
                iconColor: AppTheme.colors.primary
                name: qsTrId("bianjibieming")
                onActivated: card.edit.showAliasDialog()
            }
        }
        InfoItem {
            Layout.topMargin: 2 * card.f
            label: qsTrId("gupiaodaima")
            value: card.edit ? card.edit.cardCode : ""
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * card.f
            InfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: qsTrId("shijia")
                value: card.edit ? card.edit.cardCurrentPrice : ""
            }
            InfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: qsTrId("zongshizhi")
                value: card.edit ? card.edit.cardTotalMarketCap : ""
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * card.f
            InfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: qsTrId("shiyinglv")
                value: card.edit ? card.edit.cardPeRatioTtm : ""
            }
            InfoItem {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: qsTrId("shijinglv")
                value: card.edit ? card.edit.cardPbRatio : ""
            }
        }
    }
}
