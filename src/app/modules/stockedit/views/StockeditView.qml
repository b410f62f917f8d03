pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Pelomar

// The stock editor: the code field (new stocks only), the quote with its outside pages, the plan of buy and
// sell points, the holding record, the trades and the note, and the bottom bar of actions. Everything it
// shows and does comes from StockeditController.
RoutePage {
    id: page
    objectName: "stockeditPage"

    readonly property StockeditController edit: controller as StockeditController
    hasUnsavedInput: edit !== null && edit.hasUnsavedInput
    readonly property bool stored: edit !== null && edit.hasLocalData
    readonly property real s: ScreenAdapt.factor
    readonly property color grey: "#9E9E9E"
    // The plan rows share the widest label, so their fields stand in one column.
    readonly property real planLabelWidth: Math.max(planPriceRow.labelNeed, planCapRow.labelNeed,
                                                    planPeRow.visible ? planPeRow.labelNeed : 0)
    readonly property color red: "#E53935"
    readonly property color green: "#43A047"

    // Takes the keyboard focus away from every field (a focus scope would hand it back to its field).
    function clearFocus() {
        focusSink.forceActiveFocus()
    }
    function faded(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    background: Rectangle { color: AppTheme.colors.surface }

    // Save stays on the page, done saves and leaves, as the app bar's two buttons.
    // Qt runs the shortcut of a hidden item too: only while this page is on top (an editor under a new one
    // would also make the keys ambiguous, and neither would run).
    Shortcut {
        sequence: "Ctrl+S"
        enabled: page.visible
        onActivated: if (page.edit) page.edit.save(false)
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: page.visible
        onActivated: if (page.edit) page.edit.save(true)
    }

    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: page.visible && page.edit !== null && (page.edit.quoteHasCode || page.stored)
        onActivated: page.edit.search()
    }

    Connections {
        target: page.edit
        function onStockNumFocusRequested() { if (codeField.visible) codeField.forceActiveFocus() }
        function onFocusClearRequested() { page.clearFocus() }
        function onShareImageRequested(title, fileStem) { ShareImageUtil.share(fileStem, shareBlock, title) }
        function onTagSheetRequested() { tagSheet.show(page.edit.openTagSheet()) }
        function onAliasDialogRequested() { aliasDialog.show(page.edit.alias) }
        function onExtLinkPickerRequested() { linkPicker.open() }
        function onTradeSheetRequested() { tradeSheet.open() }
    }

    header: ToolBar {
        objectName: "stockeditAppBar"
        implicitHeight: 56 * page.s
        Material.background: AppTheme.colors.surface
        Material.foreground: AppTheme.appBarTitleColor
        Material.elevation: 0

        TradeIconButton {
            id: backButton
            objectName: "stockeditBack"
            anchors.left: parent.left
            anchors.leftMargin: 4 * page.s
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\uea60"
            glyphSize: 22 * page.s
            iconColor: AppTheme.textColor
            name: qsTrId("back")
            onActivated: AppNavigator.back()
        }

        Column {
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 2 * actions.width - 24 * page.s)
            ElideLabel {
                objectName: "stockeditTitle"
                width: parent.width
                text: page.edit ? page.edit.titleText : qsTrId("gupiao")
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                font.pixelSize: AppTheme.appBarTitleSize
                font.weight: AppTheme.appBarTitleWeight
                color: AppTheme.appBarTitleColor
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "stockeditTitlePrice"
                width: parent.width
                visible: text.length > 0
                text: page.edit ? page.edit.titlePrice : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12 * page.s
                font.weight: Font.Medium
                color: AppTheme.colors.onSurface
                Accessible.name: text
            }
        }

        Row {
            id: actions
            anchors.right: parent.right
            anchors.rightMargin: 4 * page.s
            anchors.verticalCenter: parent.verticalCenter
            TradeIconButton {
                objectName: "stockeditSave"
                glyph: "\uf0b3"
                glyphSize: 22 * page.s
                iconColor: AppTheme.textColor
                name: qsTrId("baochun")
                shortcutText: "Ctrl+S"
                onActivated: if (page.edit) page.edit.save(false)
            }
            TradeIconButton {
                objectName: "stockeditDone"
                glyph: "\ueb7b"
                glyphSize: 22 * page.s
                iconColor: AppTheme.textColor
                name: qsTrId("wancheng")
                shortcutText: "Ctrl+Enter"
                onActivated: if (page.edit) page.edit.save(true)
            }
        }
    }

    footer: Rectangle {
        objectName: "stockeditBottomBar"
        implicitHeight: 56 * page.s
        color: AppTheme.colors.surface
        visible: page.edit !== null

        Rectangle {
            anchors.bottom: parent.top
            width: parent.width
            height: 3 * page.s
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, AppTheme.dark ? 0.3 : 0.08) }
            }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            visible: page.edit !== null && page.edit.opDelete

            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "stockeditRestore"
                text: qsTrId("huifu")
                glyph: "\uea58"
                tint: page.green
                onTriggered: page.edit.clickOpRestore()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "stockeditDeleteForGood"
                text: qsTrId("delete")
                glyph: "\uec2a"
                tint: AppTheme.colors.error
                onTriggered: page.edit.clickOpDelete()
            }
            Item { Layout.fillWidth: true }
        }

        RowLayout {
            anchors.fill: parent
            spacing: 0
            visible: page.edit !== null && !page.edit.opDelete

            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "stockeditShare"
                text: qsTrId("share")
                glyph: "\uf0fe"
                onTriggered: page.edit.clickShare()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "stockeditHold"
                text: qsTrId("chiyou")
                glyph: "\ueda3"
                active: page.stored
                tint: page.edit && page.edit.opBuy ? page.red : AppTheme.colors.onSurfaceVariant
                onTriggered: page.edit.clickOpBuy()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "stockeditTags"
                text: qsTrId("biaoqian")
                glyph: page.edit && page.edit.hasTags ? "\uf022" : "\uf023"
                active: page.stored
                tint: page.edit && page.edit.hasTags ? "#1E88E5" : AppTheme.colors.onSurfaceVariant
                onTriggered: page.edit.clickPushTag()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "stockeditCollect"
                text: qsTrId("collect")
                glyph: page.edit && page.edit.opCollect ? "\uf186" : "\uf18b"
                active: page.stored
                tint: page.edit && page.edit.opCollect ? (AppTheme.dark ? "#FFB300" : "#B87100") : AppTheme.colors.onSurfaceVariant
                onTriggered: page.edit.clickOpCollect()
            }
            Item { Layout.fillWidth: true }
            StockeditBottomAction {
                objectName: "stockeditDelete"
                text: qsTrId("delete")
                glyph: "\uec2a"
                active: page.stored
                onTriggered: page.edit.clickOpDelete()
            }
            Item { Layout.fillWidth: true }
        }
    }

    Item {
        id: focusSink
        objectName: "stockeditFocusSink"
    }

    // A tap that no control takes removes the keyboard focus.
    TapHandler {
        onTapped: page.clearFocus()
    }

    Flickable {
        id: scroller
        objectName: "stockeditScroll"
        anchors.fill: parent
        visible: page.edit !== null
        contentWidth: width
        contentHeight: shareBlock.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        // The content that sharing captures: drawn on the page's background.
        Rectangle {
            id: shareBlock
            objectName: "stockeditShareBlock"
            width: scroller.width
            height: content.implicitHeight + 48 * page.s
            color: AppTheme.colors.surface

            TapHandler {
                onTapped: page.clearFocus()
            }

            ColumnLayout {
                id: content
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16 * page.s
                width: Math.min(parent.width - 32 * page.s, 880 * page.s)
                spacing: 24 * page.s

                // ---- code field (new stock only) ----
                StockSearchField {
                    id: codeField
                    objectName: "stockeditCodeField"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: Math.min(280 * page.s, content.width)
                    visible: !page.stored
                    placeholderText: qsTrId("shurugupiaotishi")
                    text: page.edit ? page.edit.stockNum : ""
                    queryText: page.edit ? page.edit.stockNum : ""
                    onTextEdited: page.edit.stockNum = text
                    onActiveFocusChanged: if (page.edit) page.edit.stockNumFocused = activeFocus
                    onClearRequested: page.edit.clearStockNum()
                    onSearchRequested: page.edit.search()
                    // The suggestions by keys; Return without one chosen searches, as the search button.
                    Keys.onDownPressed: event => { event.accepted = suggestionPopup.step(1) }
                    Keys.onUpPressed: event => { event.accepted = suggestionPopup.step(-1) }
                    Keys.onReturnPressed: event => codeField.returnPressed(event)
                    Keys.onEnterPressed: event => codeField.returnPressed(event)
                    function returnPressed(event) {
                        event.accepted = (event.modifiers & Qt.ControlModifier) === 0
                        if (!event.accepted || suggestionPopup.chooseCurrent())
                            return
                        if (page.edit && page.edit.stockNum.length > 0)
                            page.edit.search()
                    }

                    StockeditSuggestions {
                        id: suggestionPopup
                        edit: page.edit
                        y: codeField.height + 4 * page.s
                    }
                }

                // ---- quote ----
                ColumnLayout {
                    objectName: "stockeditQuoteSection"
                    Layout.fillWidth: true
                    spacing: 8 * page.s

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 4 * page.s
                        StockeditSectionHead { text: qsTrId("gupiao") }
                        TradeIconButton {
                            objectName: "stockeditRefresh"
                            visible: page.edit !== null && (page.edit.quoteHasCode || page.stored)
                            glyph: "\uf064"
                            glyphSize: 20 * page.s
                            iconColor: AppTheme.textColor
                            name: qsTrId("refresh")
                            shortcutText: "F5"
                            onActivated: page.edit.search()
                        }
                        ListView {
                            id: linkButtons
                            objectName: "stockeditExtLinks"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 32 * page.s
                            visible: page.edit !== null && (page.edit.quoteHasCode || page.stored)
                            orientation: ListView.Horizontal
                            clip: true
                            spacing: 2 * page.s
                            boundsBehavior: Flickable.StopAtBounds
                            model: page.edit ? page.edit.extLinkButtons : []
                            delegate: TradeIconButton {
                                required property var modelData
                                objectName: "extLink-" + modelData.id
                                glyph: String.fromCodePoint(modelData.icon)
                                glyphSize: 18 * page.s
                                iconColor: AppTheme.colors.primary
                                name: modelData.label
                                onActivated: page.edit.openExtLink(modelData.id)
                            }
                        }
                        Item {
                            Layout.fillWidth: true
                            visible: !linkButtons.visible
                        }
                        TradeIconButton {
                            objectName: "stockeditLinkSettings"
                            glyph: "\ueebd"
                            glyphSize: 20 * page.s
                            iconColor: AppTheme.textColor
                            name: qsTrId("xuanzeguanlianlianjie")
                            onActivated: page.edit.showExtLinkPicker()
                        }
                    }

                    Label {
                        objectName: "stockeditNoQuote"
                        visible: page.edit !== null && !page.edit.quoteHasCode
                        text: qsTrId("no")
                        textFormat: Text.PlainText
                        color: page.grey
                        Accessible.name: text
                    }

                    StockeditQuoteCard {
                        Layout.fillWidth: true
                        visible: page.edit !== null && page.edit.quoteHasCode
                        edit: page.edit
                    }

                    RowLayout {
                        objectName: "stockeditTags"
                        visible: page.edit !== null && page.edit.hasTags
                        spacing: 4 * page.s
                        Label {
                            text: "\uf023"
                            font.family: RemixIcon.family
                            font.pixelSize: 12 * page.s
                            color: AppTheme.hintColor
                            Accessible.ignored: true
                        }
                        Label {
                            Layout.fillWidth: true
                            text: page.edit ? page.edit.tagNames : ""
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font.pixelSize: 12 * page.s
                            color: AppTheme.textColor
                            Accessible.name: qsTrId("biaoqian") + " " + text
                        }
                    }
                }

                // ---- plan ----
                ColumnLayout {
                    objectName: "stockeditPlanSection"
                    Layout.fillWidth: true
                    spacing: 8 * page.s

                    RowLayout {
                        Layout.fillWidth: true
                        StockeditSectionHead { text: qsTrId("jihua") }
                        Item { Layout.fillWidth: true }
                        // One line per value kind, each drawn as whole runs so that the text keeps its spacing.
                        Column {
                            id: conditionLetters
                            objectName: "stockeditConditions"
                            Layout.minimumWidth: 76 * page.s
                            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                            spacing: 2 * page.s
                            Repeater {
                                model: page.edit ? page.edit.conditionLines : []
                                Row {
                                    id: conditionLine
                                    required property var modelData
                                    anchors.right: parent.right
                                    Accessible.role: Accessible.StaticText
                                    Accessible.name: modelData.text
                                    Repeater {
                                        model: conditionLine.modelData.runs
                                        Label {
                                            required property var modelData
                                            anchors.bottom: parent.bottom
                                            text: modelData.text
                                            textFormat: Text.PlainText
                                            font.pixelSize: (modelData.letter === "" ? 10 : 11) * page.s
                                            font.bold: modelData.letter !== ""
                                            color: modelData.letter === "B" ? "#EF5350"
                                                   : (modelData.letter === "S" ? "#42A5F5" : AppTheme.textColor)
                                            Accessible.ignored: true
                                        }
                                    }
                                }
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 16 * page.s

                        StockeditPlanRow {
                            id: planPriceRow
                            objectName: "planPrice"
                            Layout.fillWidth: true
                            labelWidth: page.planLabelWidth
                            label: qsTrId("jige")
                            value: page.edit ? page.edit.quoteCurrentPrice : ""
                            buyText: page.edit ? page.edit.pPriceBuy : ""
                            saleText: page.edit ? page.edit.pPriceSale : ""
                            remarkText: page.edit ? page.edit.pPriceRemark : ""
                            buyLabel: page.edit ? page.edit.priceBuyLabel : qsTrId("buy")
                            saleLabel: page.edit ? page.edit.priceSaleLabel : qsTrId("sale")
                            yieldText: page.edit ? page.edit.priceYieldText : ""
                            onBuyEdited: t => page.edit.pPriceBuy = t
                            onSaleEdited: t => page.edit.pPriceSale = t
                            onRemarkEdited: t => page.edit.pPriceRemark = t
                        }
                        StockeditPlanRow {
                            id: planCapRow
                            objectName: "planMarketValue"
                            Layout.fillWidth: true
                            labelWidth: page.planLabelWidth
                            label: qsTrId("shizhi")
                            value: page.edit ? page.edit.quoteTotalMarketCap : ""
                            buyText: page.edit ? page.edit.pMarketCapBuy : ""
                            saleText: page.edit ? page.edit.pMarketCapSale : ""
                            remarkText: page.edit ? page.edit.pMarketRemark : ""
                            buyLabel: page.edit ? page.edit.marketCapBuyLabel : qsTrId("buy")
                            saleLabel: page.edit ? page.edit.marketCapSaleLabel : qsTrId("sale")
                            yieldText: page.edit ? page.edit.marketCapYieldText : ""
                            onBuyEdited: t => page.edit.pMarketCapBuy = t
                            onSaleEdited: t => page.edit.pMarketCapSale = t
                            onRemarkEdited: t => page.edit.pMarketRemark = t
                        }
                        StockeditPlanRow {
                            id: planPeRow
                            objectName: "planPe"
                            Layout.fillWidth: true
                            labelWidth: page.planLabelWidth
                            visible: page.edit !== null && page.edit.showPeRow
                            label: qsTrId("shiyin")
                            value: page.edit ? page.edit.quotePeRatioTtm : ""
                            buyText: page.edit ? page.edit.pPeTtmBuy : ""
                            saleText: page.edit ? page.edit.pPeTtmSale : ""
                            remarkText: page.edit ? page.edit.pPeTtmRemark : ""
                            buyLabel: page.edit ? page.edit.peTtmBuyLabel : qsTrId("buy")
                            saleLabel: page.edit ? page.edit.peTtmSaleLabel : qsTrId("sale")
                            yieldText: page.edit ? page.edit.peTtmYieldText : ""
                            onBuyEdited: t => page.edit.pPeTtmBuy = t
                            onSaleEdited: t => page.edit.pPeTtmSale = t
                            onRemarkEdited: t => page.edit.pPeTtmRemark = t
                        }
                    }
                }

                // ---- holding record ----
                ColumnLayout {
                    objectName: "stockeditHoldingSection"
                    Layout.fillWidth: true
                    spacing: 16 * page.s

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12 * page.s
                        StockeditSectionHead { text: qsTrId("jilu") }
                        StockeditHoldStatusBar {
                            objectName: "stockeditHoldStatus"
                            visible: page.stored && page.edit.opBuy
                            segments: page.edit ? page.edit.holdStatusSegments : []
                            onChosen: value => page.edit.clickHoldStatus(value)
                        }
                        Item { Layout.fillWidth: true }
                        TradeIconButton {
                            objectName: "stockeditHoldingToTrade"
                            glyph: "\ued11"
                            glyphSize: 18 * page.s
                            iconColor: page.faded(page.grey, 0.5)
                            name: qsTrId("cunrutradingTooltip")
                            onActivated: page.edit.saveHoldingToTrade()
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12 * page.s
                        StockeditLabeledField {
                            objectName: "holdCost"
                            Layout.alignment: Qt.AlignTop
                            label: qsTrId("chiyouchengbenjia")
                            fieldWidth: 84 * page.s
                            text: page.edit ? page.edit.rBuyPrice : ""
                            onEdited: t => page.edit.rBuyPrice = t
                        }
                        StockeditLabeledField {
                            objectName: "holdShares"
                            Layout.alignment: Qt.AlignTop
                            visible: page.edit !== null && page.edit.hasCostPrice
                            label: qsTrId("chiyougushu")
                            fieldWidth: 84 * page.s
                            text: page.edit ? page.edit.rHoldShares : ""
                            onEdited: t => page.edit.rHoldShares = t
                        }
                        ColumnLayout {
                            objectName: "stockeditHoldYield"
                            Layout.leftMargin: 4 * page.s
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            visible: page.edit !== null && page.edit.hasHoldYield
                            spacing: 2 * page.s
                            readonly property color valueColor: !page.edit || page.edit.holdYieldSign === 0 ? page.grey
                                                                : (page.edit.holdYieldSign > 0 ? page.red : page.green)
                            StockeditYieldLine {
                                label: qsTrId("shouyilv")
                                value: page.edit ? page.edit.holdYieldText : ""
                                valueColor: parent.valueColor
                            }
                            StockeditYieldLine {
                                visible: page.edit !== null && page.edit.hasHoldShares
                                label: qsTrId("shouyie")
                                value: page.edit ? page.edit.holdProfitText : ""
                                valueColor: parent.valueColor
                            }
                            StockeditYieldLine {
                                visible: page.edit !== null && page.edit.hasHoldShares
                                label: qsTrId("zongshizhi")
                                value: page.edit ? page.edit.holdMarketValueText : ""
                                valueColor: parent.valueColor
                            }
                        }
                        Item {
                            Layout.fillWidth: true
                            visible: page.edit === null || !page.edit.hasHoldYield
                        }
                    }

                    StockeditArea {
                        objectName: "holdRemarks"
                        Layout.fillWidth: true
                        label: qsTrId("beizui")
                        minLines: 3
                        text: page.edit ? page.edit.rAllRemark : ""
                        onEdited: t => page.edit.rAllRemark = t
                    }
                    StockeditArea {
                        objectName: "holdEvents"
                        Layout.fillWidth: true
                        label: Lang.join([qsTrId("shijian"), qsTrId("jilu")])
                        minLines: 3
                        text: page.edit ? page.edit.rEventRemark : ""
                        onEdited: t => page.edit.rEventRemark = t
                    }
                }

                // ---- trades ----
                ColumnLayout {
                    objectName: "stockeditTradesSection"
                    Layout.fillWidth: true
                    spacing: 8 * page.s

                    RowLayout {
                        Layout.fillWidth: true
                        StockeditSectionHead { text: qsTrId("jiaoyi") }
                        StockeditTextButton {
                            objectName: "stockeditTradeList"
                            visible: page.edit !== null && page.edit.tradeCount > 0
                            glyph: "\ueebe"
                            text: qsTrId("liebiao")
                            onTriggered: page.edit.showAllTradesSheet()
                        }
                        Item { Layout.fillWidth: true }
                        StockeditTextButton {
                            objectName: "stockeditAddTrade"
                            glyph: "\uea13"
                            text: qsTrId("xinzen")
                            accessibleName: qsTrId("xinzen") + " " + qsTrId("jiaoyi")
                            onTriggered: page.edit.showAddTradeDialog()
                        }
                    }

                    StockTradeListWithMore {
                        id: openTrades
                        objectName: "stockeditOpenTrades"
                        Layout.fillWidth: true
                        visible: page.edit !== null && page.edit.incompleteTrades.count > 0
                        model: page.edit ? page.edit.incompleteTrades : null
                        maxVisible: 3
                        itemBuilder: tradeCard
                        onMore: page.edit.showAllTradesSheet()
                    }
                    Label {
                        objectName: "stockeditNoTrades"
                        visible: !openTrades.visible
                        text: qsTrId("noData")
                        textFormat: Text.PlainText
                        color: page.grey
                        Accessible.name: qsTrId("jiaoyi") + " " + text
                    }
                }

                // ---- note ----
                ColumnLayout {
                    objectName: "stockeditNoteSection"
                    Layout.fillWidth: true
                    spacing: 8 * page.s

                    RowLayout {
                        Layout.fillWidth: true
                        StockeditSectionHead { text: qsTrId("biji") }
                        Item { Layout.fillWidth: true }
                        StockeditTextButton {
                            objectName: "stockeditNoteButton"
                            readonly property bool has: page.edit !== null && page.edit.hasNote
                            glyph: has ? "\uec86" : "\uea13"
                            text: has ? qsTrId("xiugai") : qsTrId("xinzen")
                            accessibleName: text + " " + qsTrId("biji")
                            onTriggered: page.edit.clickPushNote()
                        }
                    }

                    RichTextViewer {
                        objectName: "stockeditNote"
                        Layout.fillWidth: true
                        visible: page.edit !== null && page.edit.hasNote
                        json: page.edit && page.edit.hasNote ? page.edit.noteJson : ""
                        linkColor: AppTheme.colors.primary
                        onLinkTapped: link => page.edit.handleLinkTap(link)
                    }
                    Label {
                        objectName: "stockeditNoNote"
                        visible: page.edit === null || !page.edit.hasNote
                        text: qsTrId("noData")
                        textFormat: Text.PlainText
                        color: page.grey
                        Accessible.name: qsTrId("biji") + " " + text
                    }
                }
            }
        }
    }

    YdEmptyView {
        anchors.fill: parent
        visible: page.edit === null
        text: qsTrId("noData")
    }

    Component {
        id: tradeCard
        StockTradeItem {
            required property var tradeId
            width: ListView.view ? ListView.view.width : implicitWidth
            tappable: false
            onEditClicked: page.edit.editTrade(tradeId)
            onDeleteClicked: page.edit.deleteTrade(tradeId)
        }
    }

    TagseditView { id: tagSheet }

    StockeditAliasDialog {
        id: aliasDialog
        edit: page.edit
    }

    StockeditLinkPicker {
        id: linkPicker
        edit: page.edit
    }
    // A page opened from the picker covers it; it comes back with the editor.
    StackView.onActivated: linkPicker.resume()

    StockeditTradeSheet {
        id: tradeSheet
        edit: page.edit
        cardBuilder: tradeCard
    }
}
