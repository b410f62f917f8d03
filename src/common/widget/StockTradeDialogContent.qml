pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The trade dialog: long or short, the date (from the date picker), opening and closing price and shares,
// the two plan prices with their distance from the current price, and the remark. "queding" hands the
// row to the caller through the form; "quxiao" closes without handing anything over.
Rectangle {
    id: content
    objectName: "tradeDialog"
    property StockTradeForm form: null
    property int dialogId: 0
    readonly property real f: ScreenAdapt.factor
    readonly property color red: "#E53935"
    readonly property color green: "#43A047"

    function planLabel(key, percent) {
        if (key === "")
            return ""
        return percent !== "" ? qsTrId(key) + ": " + percent : qsTrId(key)
    }

    // 380 wide, or wider (within the window) where the plan labels need more, as in English: the labels,
    // the gaps, the margins and some room to spare.
    readonly property real planWidth: planLead.implicitWidth + planBuyField.labelWidth + planSaleField.labelWidth
                                      + (16 + 40 + 16 + 24) * f
    width: Math.min(Math.max(380 * f, planWidth), (Overlay.overlay ? Overlay.overlay.width : 1000 * content.f) - 48 * f)
    height: Math.min(layout.implicitHeight + 40 * f, (Overlay.overlay ? Overlay.overlay.height : 700 * content.f) - 48 * content.f)
    radius: 12 * content.f
    color: AppTheme.colors.surfaceContainerHigh

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 20 * content.f
        contentHeight: layout.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: layout
            width: flick.width
            spacing: 10 * content.f
            enabled: content.form !== null

            Label {
                objectName: "tradeDialogTitle"
                text: content.form ? qsTrId(content.form.titleKey) : ""
                textFormat: Text.PlainText
                font.pixelSize: 20 * content.f
                font.weight: Font.Medium
                color: AppTheme.textColor
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8 * content.f

                Repeater {
                    model: [{ key: "buy", type: 0 }, { key: "sale", type: 1 }]
                    // Filled red (long) or green (short) when chosen.
                    delegate: FlatRadioButton {
                        required property var modelData
                        objectName: "tradeType-" + modelData.key
                        chosen: content.form !== null
                                && (modelData.type === 0 ? content.form.tradeType === 0 : content.form.tradeType !== 0)
                        text: qsTrId(modelData.key)
                        fill: chosen ? (modelData.type === 0 ? content.red : content.green) : "transparent"
                        Material.foreground: chosen ? "white" : AppTheme.textColor
                        onPicked: content.form.selectType(modelData.type)
                    }
                }

                Button {
                    id: dateField
                    objectName: "tradeDateField"
                    Layout.fillWidth: true
                    flat: true
                    text: content.form ? content.form.tradeDateText : ""
                    font.pixelSize: 15 * content.f
                    Accessible.name: qsTrId("jiaoyiriqi") + " " + text
                    background: Rectangle {
                        implicitHeight: 40 * content.f
                        radius: 4 * content.f
                        color: "transparent"
                        border.width: 1
                        border.color: dateField.activeFocus ? content.red : AppTheme.hintColor
                    }
                    function openPicker() {
                        picker.openOn(content.form.tradeYear, content.form.tradeMonth, content.form.tradeDayOfMonth)
                    }
                    onClicked: openPicker()
                    Accessible.onPressAction: openPicker()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8 * content.f
                Label {
                    text: qsTrId("kaicang") + ": "
                    textFormat: Text.PlainText
                    color: AppTheme.textColor
                    Layout.alignment: Qt.AlignBottom
                    bottomPadding: 10 * content.f
                }
                TradeTextField {
                    objectName: "tradeOpenPrice"
                    onSubmitted: content.form.confirm()
                    Layout.fillWidth: true
                    Layout.preferredWidth: 4 * content.f
                    label: qsTrId("jiage")
                    accessibleName: qsTrId("kaicang") + " " + qsTrId("jiage")
                    text: content.form ? content.form.openPrice : ""
                    onEdited: (t) => content.form.openPrice = t
                }
                TradeTextField {
                    objectName: "tradeOpenShares"
                    onSubmitted: content.form.confirm()
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3 * content.f
                    label: qsTrId("gushu")
                    accessibleName: qsTrId("kaicang") + " " + qsTrId("gushu")
                    text: content.form ? content.form.openShares : ""
                    onEdited: (t) => content.form.openShares = t
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8 * content.f
                Label {
                    text: qsTrId("pingcang") + ": "
                    textFormat: Text.PlainText
                    color: AppTheme.textColor
                    Layout.alignment: Qt.AlignBottom
                    bottomPadding: 10 * content.f
                }
                TradeTextField {
                    objectName: "tradeClosePrice"
                    onSubmitted: content.form.confirm()
                    Layout.fillWidth: true
                    Layout.preferredWidth: 4 * content.f
                    label: qsTrId("jiage")
                    accessibleName: qsTrId("pingcang") + " " + qsTrId("jiage")
                    text: content.form ? content.form.closePrice : ""
                    onEdited: (t) => content.form.closePrice = t
                }
                TradeTextField {
                    objectName: "tradeCloseShares"
                    onSubmitted: content.form.confirm()
                    Layout.fillWidth: true
                    Layout.preferredWidth: 3 * content.f
                    label: qsTrId("gushu")
                    accessibleName: qsTrId("pingcang") + " " + qsTrId("gushu")
                    text: content.form ? content.form.closeShares : ""
                    onEdited: (t) => content.form.closeShares = t
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8 * content.f
                Label {
                    id: planLead
                    text: qsTrId("jihua") + ": "
                    textFormat: Text.PlainText
                    color: AppTheme.textColor
                    Layout.alignment: Qt.AlignTop
                    topPadding: 10 * content.f
                }
                TradeTextField {
                    id: planBuyField
                    objectName: "tradePlanBuy"
                    onSubmitted: content.form.confirm()
                    Layout.fillWidth: true
                    Layout.minimumWidth: labelWidth + 8 * content.f
                    Layout.preferredWidth: 5 * content.f
                    labelBelow: true
                    label: content.form ? content.planLabel(content.form.planBuyLabelKey, content.form.planBuyPercent) : ""
                    accessibleName: qsTrId("jihua") + " " + label
                    text: content.form ? content.form.planBuyPrice : ""
                    onEdited: (t) => content.form.planBuyPrice = t
                }
                TradeTextField {
                    id: planSaleField
                    objectName: "tradePlanSale"
                    onSubmitted: content.form.confirm()
                    Layout.fillWidth: true
                    Layout.minimumWidth: labelWidth + 8 * content.f
                    Layout.preferredWidth: 4 * content.f
                    labelBelow: true
                    label: content.form ? content.planLabel(content.form.planSaleLabelKey, content.form.planSalePercent) : ""
                    accessibleName: qsTrId("jihua") + " " + label
                    text: content.form ? content.form.planSalePrice : ""
                    onEdited: (t) => content.form.planSalePrice = t
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2 * content.f
                Label {
                    text: qsTrId("beizui")
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * content.f
                    color: AppTheme.mutedTextColor
                }
                ScrollView {
                    id: remarkScroll
                    Layout.fillWidth: true
                    // Up to two lines on show; longer remarks scroll.
                    Layout.preferredHeight: Math.min(remark.implicitHeight,
                                                     remark.font.pixelSize * 2.8 + remark.topPadding + remark.bottomPadding)
                    clip: true

                    TextArea {
                        id: remark
                        objectName: "tradeRemark"
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        selectByMouse: true
                        font.pixelSize: 14 * content.f
                        text: content.form ? content.form.remark : ""
                        Accessible.name: qsTrId("beizui")
                        // Tab and Shift+Tab move the focus on, as in every other field; a tab is never typed.
                        Keys.onTabPressed: remark.nextItemInFocusChain(true)?.forceActiveFocus(Qt.TabFocusReason)
                        Keys.onBacktabPressed: remark.nextItemInFocusChain(false)?.forceActiveFocus(Qt.BacktabFocusReason)
                        onTextChanged: if (content.form && content.form.remark !== text) content.form.remark = text
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 4 * content.f
                Button {
                    objectName: "tradeDialogCancel"
                    flat: true
                    text: qsTrId("quxiao")
                    font.capitalization: Font.MixedCase
                    onClicked: content.form.close()
                    Accessible.onPressAction: content.form.close()
                }
                Button {
                    objectName: "tradeDialogConfirm"
                    flat: true
                    text: qsTrId("queding")
                    font.capitalization: Font.MixedCase
                    enabled: content.form !== null && !content.form.busy
                    Material.foreground: content.red
                    onClicked: content.form.confirm()
                    Accessible.onPressAction: content.form.confirm()
                }
            }
        }
    }

    DatePickerPopup {
        id: picker
        onPicked: (year, month, day) => content.form.pickDay(year, month, day)
    }
}
