#pragma once

#include "app/modules/base/base_controller.h"
#include "app/modules/stockedit/controllers/stockedit_models.h"
#include "common/database/tables.h"
#include "common/widget/stock_trade_card.h"
#include "common/widget/stock_trade_form.h"
#include "model/stock_tx_model.h"
#include "model/stock_tx_model_ext.h"

#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class AppNavigator;
class GlobalService;
class Registry;
class TagseditController;

Q_DECLARE_LOGGING_CATEGORY(lcStockedit)

// The stock editor of one open page: looks a code up (with suggestions from the A-share name list),
// shows its quote, keeps the buy and sell points of the three value kinds with their live distances and
// statuses, the holding record and its yield, and saves the stock, its flags, hold status, alias, tags and
// trades. The view lays out what it offers and reports what the user types and taps; dialogs that hold no
// rule of their own (confirmations, the trade dialog) are opened here through YdHud, the others are asked
// for by signals.
class StockeditController : public BaseController, public RouteClosing
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

    // ---- code field and suggestions ----
    // The code field's text; the view writes every edit (the suggestions follow 200 ms later).
    Q_PROPERTY(QString stockNum READ stockNum WRITE setStockNum NOTIFY stockNumChanged)
    // The view reports whether the code field holds the keyboard focus.
    Q_PROPERTY(bool stockNumFocused READ stockNumFocused WRITE setStockNumFocused NOTIFY stockNumFocusedChanged)
    // The entries of the suggestion pop-up (roles code, name, isLast).
    Q_PROPERTY(StockSuggestionModel *suggestions READ suggestions CONSTANT)
    // Whether the suggestion pop-up is open (it shows the entries while there are any).
    Q_PROPERTY(bool suggestionsOpen READ suggestionsOpen NOTIFY suggestionsOpenChanged)

    // ---- quote ----
    // Whether the quote has a code (otherwise the card shows the text of "no").
    Q_PROPERTY(bool quoteHasCode READ quoteHasCode NOTIFY quoteChanged)
    // The quote's values as it holds them (empty when absent): the plan rows show these.
    Q_PROPERTY(QString quoteName READ quoteName NOTIFY quoteChanged)
    Q_PROPERTY(QString quoteCode READ quoteCode NOTIFY quoteChanged)
    Q_PROPERTY(QString quoteCurrentPrice READ quoteCurrentPrice NOTIFY quoteChanged)
    Q_PROPERTY(QString quoteTotalMarketCap READ quoteTotalMarketCap NOTIFY quoteChanged)
    Q_PROPERTY(QString quotePeRatioTtm READ quotePeRatioTtm NOTIFY quoteChanged)
    Q_PROPERTY(QString quotePbRatio READ quotePbRatio NOTIFY quoteChanged)
    // The quote card's texts: absent, "", "0" and "0.0" show "--".
    Q_PROPERTY(QString cardName READ cardName NOTIFY quoteChanged)
    Q_PROPERTY(QString cardCode READ cardCode NOTIFY quoteChanged)
    Q_PROPERTY(QString cardCurrentPrice READ cardCurrentPrice NOTIFY quoteChanged)
    Q_PROPERTY(QString cardTotalMarketCap READ cardTotalMarketCap NOTIFY quoteChanged)
    Q_PROPERTY(QString cardPeRatioTtm READ cardPeRatioTtm NOTIFY quoteChanged)
    Q_PROPERTY(QString cardPbRatio READ cardPbRatio NOTIFY quoteChanged)
    // Whether the plan shows the P/E row: no code yet, or a P/E TTM that reads as a number above 0.
    Q_PROPERTY(bool showPeRow READ showPeRow NOTIFY quoteChanged)
    // The quote's condition text of the plan head, and the same cut into characters: a list of
    // {text, letter} where letter is "B", "S" or "" (plain).
    Q_PROPERTY(QString conditionText READ conditionText NOTIFY conditionsChanged)
    Q_PROPERTY(QVariantList conditionLines READ conditionLines NOTIFY conditionsChanged)

    // ---- held row ----
    // True once the editor holds a stored row.
    Q_PROPERTY(bool hasLocalData READ hasLocalData NOTIFY stockItemChanged)
    // The held row's id (0 without one).
    Q_PROPERTY(qint64 stockId READ stockId NOTIFY stockItemChanged)
    // The held row's name and code (empty without one).
    Q_PROPERTY(QString stockName READ stockName NOTIFY stockItemChanged)
    Q_PROPERTY(QString stockCode READ stockCode NOTIFY stockItemChanged)
    // The held row's flags and hold status (false / 0 without one).
    Q_PROPERTY(bool opBuy READ opBuy NOTIFY stockItemChanged)
    Q_PROPERTY(bool opCollect READ opCollect NOTIFY stockItemChanged)
    Q_PROPERTY(bool opDelete READ opDelete NOTIFY stockItemChanged)
    Q_PROPERTY(int rHoldStatus READ rHoldStatus NOTIFY stockItemChanged)
    // The held row's tag names joined by " · ", and whether it has any tag.
    Q_PROPERTY(QString tagNames READ tagNames NOTIFY stockItemChanged)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY stockItemChanged)
    // The app bar: the held row's name (else the text of "gupiao"), and below it the quote's current price
    // (empty when not stored or absent).
    Q_PROPERTY(QString titleText READ titleText NOTIFY titleChanged)
    Q_PROPERTY(QString titlePrice READ titlePrice NOTIFY titleChanged)
    // The hold status segments: a list of {value, text, selected} for 1, 2, 3.
    Q_PROPERTY(QVariantList holdStatusSegments READ holdStatusSegments NOTIFY stockItemChanged)
    // The stock's alias as shown and saved.
    Q_PROPERTY(QString alias READ alias NOTIFY aliasChanged)

    // ---- the thirteen typed fields (text exactly as typed) ----
    Q_PROPERTY(QString pPriceBuy READ pPriceBuy WRITE setPPriceBuy NOTIFY fieldsChanged)
    Q_PROPERTY(QString pPriceSale READ pPriceSale WRITE setPPriceSale NOTIFY fieldsChanged)
    Q_PROPERTY(QString pPriceRemark READ pPriceRemark WRITE setPPriceRemark NOTIFY fieldsChanged)
    Q_PROPERTY(QString pMarketCapBuy READ pMarketCapBuy WRITE setPMarketCapBuy NOTIFY fieldsChanged)
    Q_PROPERTY(QString pMarketCapSale READ pMarketCapSale WRITE setPMarketCapSale NOTIFY fieldsChanged)
    Q_PROPERTY(QString pMarketRemark READ pMarketRemark WRITE setPMarketRemark NOTIFY fieldsChanged)
    Q_PROPERTY(QString pPeTtmBuy READ pPeTtmBuy WRITE setPPeTtmBuy NOTIFY fieldsChanged)
    Q_PROPERTY(QString pPeTtmSale READ pPeTtmSale WRITE setPPeTtmSale NOTIFY fieldsChanged)
    Q_PROPERTY(QString pPeTtmRemark READ pPeTtmRemark WRITE setPPeTtmRemark NOTIFY fieldsChanged)
    Q_PROPERTY(QString rBuyPrice READ rBuyPrice WRITE setRBuyPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString rHoldShares READ rHoldShares WRITE setRHoldShares NOTIFY fieldsChanged)
    Q_PROPERTY(QString rAllRemark READ rAllRemark WRITE setRAllRemark NOTIFY fieldsChanged)
    Q_PROPERTY(QString rEventRemark READ rEventRemark WRITE setREventRemark NOTIFY fieldsChanged)

    // ---- live values ----
    // Planned yield of each kind: (sell - buy) / buy, else 0.
    Q_PROPERTY(double priceYieldRate READ priceYieldRate NOTIFY liveValuesChanged)
    Q_PROPERTY(double marketCapYieldRate READ marketCapYieldRate NOTIFY liveValuesChanged)
    Q_PROPERTY(double peTtmYieldRate READ peTtmYieldRate NOTIFY liveValuesChanged)
    // Distance of each point from the quote's value (may be non-finite against a value of 0).
    Q_PROPERTY(double priceBuyPoints READ priceBuyPoints NOTIFY liveValuesChanged)
    Q_PROPERTY(double priceSalePoints READ priceSalePoints NOTIFY liveValuesChanged)
    Q_PROPERTY(double marketCapBuyPoints READ marketCapBuyPoints NOTIFY liveValuesChanged)
    Q_PROPERTY(double marketCapSalePoints READ marketCapSalePoints NOTIFY liveValuesChanged)
    Q_PROPERTY(double peTtmBuyPoints READ peTtmBuyPoints NOTIFY liveValuesChanged)
    Q_PROPERTY(double peTtmSalePoints READ peTtmSalePoints NOTIFY liveValuesChanged)
    // The point fields' labels: "buy" / "sale", with ": x.x%" when the distance is finite and not 0.
    Q_PROPERTY(QString priceBuyLabel READ priceBuyLabel NOTIFY liveValuesChanged)
    Q_PROPERTY(QString priceSaleLabel READ priceSaleLabel NOTIFY liveValuesChanged)
    Q_PROPERTY(QString marketCapBuyLabel READ marketCapBuyLabel NOTIFY liveValuesChanged)
    Q_PROPERTY(QString marketCapSaleLabel READ marketCapSaleLabel NOTIFY liveValuesChanged)
    Q_PROPERTY(QString peTtmBuyLabel READ peTtmBuyLabel NOTIFY liveValuesChanged)
    Q_PROPERTY(QString peTtmSaleLabel READ peTtmSaleLabel NOTIFY liveValuesChanged)
    // The planned yield line of each kind ("shouyilv: x.x%"), empty while the yield is not above 0.
    Q_PROPERTY(QString priceYieldText READ priceYieldText NOTIFY liveValuesChanged)
    Q_PROPERTY(QString marketCapYieldText READ marketCapYieldText NOTIFY liveValuesChanged)
    Q_PROPERTY(QString peTtmYieldText READ peTtmYieldText NOTIFY liveValuesChanged)
    // Holding: yield (exactly 0.00001 means none), profit and market value.
    Q_PROPERTY(double holdYieldRate READ holdYieldRate NOTIFY liveValuesChanged)
    Q_PROPERTY(double holdProfit READ holdProfit NOTIFY liveValuesChanged)
    Q_PROPERTY(double holdMarketValue READ holdMarketValue NOTIFY liveValuesChanged)
    // The cost price and the held shares read as numbers above 0.
    Q_PROPERTY(bool hasCostPrice READ hasCostPrice NOTIFY liveValuesChanged)
    Q_PROPERTY(bool hasHoldShares READ hasHoldShares NOTIFY liveValuesChanged)
    // Whether the yield block shows (holdYieldRate is not the 0.00001 sentinel).
    Q_PROPERTY(bool hasHoldYield READ hasHoldYield NOTIFY liveValuesChanged)
    // 1 above 0 (red), -1 below (green), 0 otherwise (grey).
    Q_PROPERTY(int holdYieldSign READ holdYieldSign NOTIFY liveValuesChanged)
    // The yield block's value texts: "x.x%", profit and market value with two decimals; each line's label
    // is the text of "shouyilv", "shouyie", "zongshizhi" + ": ".
    Q_PROPERTY(QString holdYieldText READ holdYieldText NOTIFY liveValuesChanged)
    Q_PROPERTY(QString holdProfitText READ holdProfitText NOTIFY liveValuesChanged)
    Q_PROPERTY(QString holdMarketValueText READ holdMarketValueText NOTIFY liveValuesChanged)

    // ---- trades ----
    // The number of the stock's trades (the list button shows while above 0).
    Q_PROPERTY(int tradeCount READ tradeCount NOTIFY tradesChanged)
    // The open trades (cards of the trades section).
    Q_PROPERTY(TradeCardModel *incompleteTrades READ incompleteTrades CONSTANT)
    // The trades of the trade sheet, by tradeListFilter.
    Q_PROPERTY(TradeCardModel *filteredTrades READ filteredTrades CONSTANT)
    // The trade sheet's filter: "all", "trade" or "history".
    Q_PROPERTY(QString tradeListFilter READ tradeListFilter NOTIFY tradeListFilterChanged)
    // The sheet's filter buttons: a list of {value, text, selected}.
    Q_PROPERTY(QVariantList tradeFilterOptions READ tradeFilterOptions NOTIFY tradeListFilterChanged)

    // ---- note preview ----
    // Whether the held row has a note that reads as a document.
    Q_PROPERTY(bool hasNote READ hasNote NOTIFY noteChanged)
    // The note text loaded into the preview (changes only when the note text changed).
    Q_PROPERTY(QString noteJson READ noteJson NOTIFY noteChanged)

    // ---- outside pages ----
    // Ids of the outside pages offered on this screen, in the user's order.
    Q_PROPERTY(QStringList selectedLinkIds READ selectedLinkIds NOTIFY selectedLinkIdsChanged)
    // The outside page buttons: a list of {id, label, icon} (icon: a code point of the "remix" font);
    // empty when the code is not an A-share.
    Q_PROPERTY(QVariantList extLinkButtons READ extLinkButtons NOTIFY extLinkButtonsChanged)
    // The outside page picker's rows while it is open (roles linkId, label, icon, checked, known).
    Q_PROPERTY(ExtLinkPickerModel *extLinkPicker READ extLinkPicker CONSTANT)

    // ---- busy ----
    // A save is running: the save and check-mark icons do nothing until it ends.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The code or a typed field differs from what was last loaded or saved (Escape does not leave then).
    Q_PROPERTY(bool hasUnsavedInput READ hasUnsavedInput NOTIFY unsavedInputChanged)

public:
    using Quotes = std::optional<QList<StockTxModel>>;
    // Asks the quote service for the codes; nothing when the request failed (the client showed its toast).
    using QuoteRequest = std::function<QFuture<Quotes>(const QStringList &codes)>;
    // Shares the captured screen content as a picture under the title and file-name stem.
    using ShareHandler = std::function<void(const QString &title, const QString &fileStem)>;

    static constexpr int suggestionDebounceMs = 200;
    static constexpr int codeSearchDelayMs = 300;
    static constexpr int focusDelayMs = 500;
    static constexpr double noHoldYield = 0.00001;
    static inline const QString tradeFilterAll = QStringLiteral("all");
    static inline const QString tradeFilterTrade = QStringLiteral("trade");
    static inline const QString tradeFilterHistory = QStringLiteral("history");

    // `database` must not be null. `argument` is the route's: a StockItem, a code text or nothing. Nothing
    // starts before onInit.
    StockeditController(std::shared_ptr<AppDatabase> database, Registry &registry, AppNavigator *navigator,
                        QVariant argument, QObject *parent = nullptr);
    ~StockeditController() override;

    // Seams: the quote service and the share of the screen picture.
    void setQuoteRequest(QuoteRequest request) { m_quoteRequest = std::move(request); }
    void setShareHandler(ShareHandler handler) { m_share = std::move(handler); }

    // Reads the route argument and starts the editor.
    void onInit();
    void onResume() override;
    // The page closes: the pop-up goes and no timer fires any more.
    void routeClosed() override;

    // ---- state readers ----
    QString stockNum() const { return m_stockNum; }
    void setStockNum(const QString &text);
    bool stockNumFocused() const { return m_stockNumFocused; }
    void setStockNumFocused(bool focused);
    StockSuggestionModel *suggestions() const { return m_suggestions; }
    bool suggestionsOpen() const { return m_suggestionsOpen; }

    const StockTxModel &quote() const { return m_quote; }
    bool quoteHasCode() const { return m_quote.hasCode(); }
    QString quoteName() const { return m_quote.name.value_or(QString()); }
    QString quoteCode() const { return m_quote.code.value_or(QString()); }
    QString quoteCurrentPrice() const { return m_quote.currentPrice.value_or(QString()); }
    QString quoteTotalMarketCap() const { return m_quote.totalMarketCap.value_or(QString()); }
    QString quotePeRatioTtm() const { return m_quote.peRatioTtm.value_or(QString()); }
    QString quotePbRatio() const { return m_quote.pbRatio.value_or(QString()); }
    QString cardName() const;
    QString cardCode() const;
    QString cardCurrentPrice() const;
    QString cardTotalMarketCap() const;
    QString cardPeRatioTtm() const;
    QString cardPbRatio() const;
    bool showPeRow() const;
    QString conditionText() const;
    QVariantList conditionLines() const;

    const std::optional<StockItem> &stockItem() const { return m_stockItem; }
    bool hasLocalData() const { return m_hasLocalData; }
    qint64 stockId() const { return m_stockItem ? m_stockItem->id : 0; }
    QString stockName() const { return m_stockItem ? m_stockItem->name : QString(); }
    QString stockCode() const { return m_stockItem ? m_stockItem->code : QString(); }
    bool opBuy() const { return m_stockItem && m_stockItem->opBuy; }
    bool opCollect() const { return m_stockItem && m_stockItem->opCollect; }
    bool opDelete() const { return m_stockItem && m_stockItem->opDelete; }
    int rHoldStatus() const { return m_stockItem ? int(m_stockItem->rHoldStatus) : 0; }
    QString tagNames() const;
    bool hasTags() const;
    QString titleText() const;
    QString titlePrice() const;
    QVariantList holdStatusSegments() const;
    QString alias() const { return m_alias; }

    QString pPriceBuy() const { return m_fields[PPriceBuy]; }
    QString pPriceSale() const { return m_fields[PPriceSale]; }
    QString pPriceRemark() const { return m_fields[PPriceRemark]; }
    QString pMarketCapBuy() const { return m_fields[PMarketCapBuy]; }
    QString pMarketCapSale() const { return m_fields[PMarketCapSale]; }
    QString pMarketRemark() const { return m_fields[PMarketRemark]; }
    QString pPeTtmBuy() const { return m_fields[PPeTtmBuy]; }
    QString pPeTtmSale() const { return m_fields[PPeTtmSale]; }
    QString pPeTtmRemark() const { return m_fields[PPeTtmRemark]; }
    QString rBuyPrice() const { return m_fields[RBuyPrice]; }
    QString rHoldShares() const { return m_fields[RHoldShares]; }
    QString rAllRemark() const { return m_fields[RAllRemark]; }
    QString rEventRemark() const { return m_fields[REventRemark]; }
    void setPPriceBuy(const QString &t) { setField(PPriceBuy, t); }
    void setPPriceSale(const QString &t) { setField(PPriceSale, t); }
    void setPPriceRemark(const QString &t) { setField(PPriceRemark, t); }
    void setPMarketCapBuy(const QString &t) { setField(PMarketCapBuy, t); }
    void setPMarketCapSale(const QString &t) { setField(PMarketCapSale, t); }
    void setPMarketRemark(const QString &t) { setField(PMarketRemark, t); }
    void setPPeTtmBuy(const QString &t) { setField(PPeTtmBuy, t); }
    void setPPeTtmSale(const QString &t) { setField(PPeTtmSale, t); }
    void setPPeTtmRemark(const QString &t) { setField(PPeTtmRemark, t); }
    void setRBuyPrice(const QString &t) { setField(RBuyPrice, t); }
    void setRHoldShares(const QString &t) { setField(RHoldShares, t); }
    void setRAllRemark(const QString &t) { setField(RAllRemark, t); }
    void setREventRemark(const QString &t) { setField(REventRemark, t); }

    double priceYieldRate() const { return m_yieldRate[0]; }
    double marketCapYieldRate() const { return m_yieldRate[1]; }
    double peTtmYieldRate() const { return m_yieldRate[2]; }
    double priceBuyPoints() const { return m_buyPoints[0]; }
    double priceSalePoints() const { return m_salePoints[0]; }
    double marketCapBuyPoints() const { return m_buyPoints[1]; }
    double marketCapSalePoints() const { return m_salePoints[1]; }
    double peTtmBuyPoints() const { return m_buyPoints[2]; }
    double peTtmSalePoints() const { return m_salePoints[2]; }
    QString priceBuyLabel() const;
    QString priceSaleLabel() const;
    QString marketCapBuyLabel() const;
    QString marketCapSaleLabel() const;
    QString peTtmBuyLabel() const;
    QString peTtmSaleLabel() const;
    QString priceYieldText() const;
    QString marketCapYieldText() const;
    QString peTtmYieldText() const;
    double holdYieldRate() const { return m_holdYieldRate; }
    double holdProfit() const { return m_holdProfit; }
    double holdMarketValue() const { return m_holdMarketValue; }
    bool hasCostPrice() const { return m_hasCostPrice; }
    bool hasHoldShares() const { return m_hasHoldShares; }
    bool hasHoldYield() const { return m_holdYieldRate != noHoldYield; }
    int holdYieldSign() const;
    QString holdYieldText() const;
    QString holdProfitText() const;
    QString holdMarketValueText() const;

    const QList<StockTrade> &trades() const { return m_trades; }
    QList<StockTrade> incompleteTradeList() const;
    QList<StockTrade> completedTradeList() const;
    QList<StockTrade> filteredTradeList() const;
    int tradeCount() const { return int(m_trades.size()); }
    TradeCardModel *incompleteTrades() const { return m_incompleteModel; }
    TradeCardModel *filteredTrades() const { return m_filteredModel; }
    QString tradeListFilter() const { return m_tradeListFilter; }
    QVariantList tradeFilterOptions() const;

    bool hasNote() const { return m_hasNote; }
    QString noteJson() const { return m_lastNoteJson; }

    QStringList selectedLinkIds() const { return m_selectedLinkIds; }
    QVariantList extLinkButtons() const;
    ExtLinkPickerModel *extLinkPicker() const { return m_picker; }

    bool saving() const { return m_saving; }
    bool hasUnsavedInput() const;

    // ---- code field (Algorithms of the lookup) ----
    // Looks the code text up; the future ends when the lookup and its stored-row read are done.
    Q_INVOKABLE QFuture<void> search();
    Q_INVOKABLE void selectSearchSuggestion(const QString &code);
    Q_INVOKABLE void clearStockNum();
    // The pop-up was closed by the view (it found nothing to show).
    Q_INVOKABLE void dismissSuggestions();

    // ---- saving ----
    // Saves the stock (new or stored); with isBack it then leaves the page. True when it was written
    // (for a first save that stays: and read back). A save while one runs does nothing (false).
    Q_INVOKABLE QFuture<bool> save(bool isBack = true);
    // Reads a first save back: the editor then holds the new row.
    QFuture<void> firstSaveDbAndRefreshUI();

    // ---- flags, hold status, delete ----
    Q_INVOKABLE void clickOpBuy();
    Q_INVOKABLE void clickOpCollect();
    Q_INVOKABLE void clickHoldStatus(int value);
    Q_INVOKABLE void clickOpRestore();
    Q_INVOKABLE void clickOpDelete();

    // ---- tags ----
    // Asks the view for the tag sheet (tagSheetRequested), after the save-first question for a new stock.
    Q_INVOKABLE void clickPushTag();
    // The tag sheet's controller for the held row, for the view to show; it calls refreshTags after saving.
    Q_INVOKABLE TagseditController *openTagSheet();
    // Reads the held row again with its tags (and refreshes the note preview).
    QFuture<void> refreshTags();

    // ---- alias ----
    // Asks the view for the alias dialog (aliasDialogRequested), after the save-first question.
    Q_INVOKABLE void showAliasDialog();
    // "queding" of the alias dialog: true when the text is accepted (the dialog closes and the alias is
    // stored), false after the toast "biemingbuchaoguo10zi" (the dialog stays).
    Q_INVOKABLE bool confirmAlias(const QString &text);
    // Stores the alias (the empty text stores none), then reads the row again.
    QFuture<void> saveAlias(const QString &text);

    // ---- note ----
    Q_INVOKABLE void clickPushNote();
    // A link tapped in the note preview.
    Q_INVOKABLE void handleLinkTap(const QString &link);

    // ---- share ----
    Q_INVOKABLE void clickShare();
    // The share's title and file-name stem as clickShare computes them.
    QString shareTitle() const;
    QString shareFileStem() const;

    // ---- outside pages ----
    // Opens the outside page of the id for the quote's code.
    Q_INVOKABLE QFuture<void> openExtLink(const QString &linkId);
    // Fills the picker's working order and set and asks the view to show it (extLinkPickerRequested).
    Q_INVOKABLE void showExtLinkPicker();
    // "queding" of the picker: stores the order and the selection; the view then closes it.
    Q_INVOKABLE void confirmExtLinkPicker();
    // "quxiao" or any other close: the working order and set are dropped.
    Q_INVOKABLE void cancelExtLinkPicker();

    // ---- trades ----
    QFuture<void> loadTrades();
    // Opens the trade sheet (tradeSheetRequested) with the stored filter.
    Q_INVOKABLE void showAllTradesSheet();
    // A filter button of the trade sheet; stored at once.
    Q_INVOKABLE void setTradeListFilter(const QString &value);
    // The filter stored in the cache ("trade" for none or an unknown text).
    static QString savedTradeListFilter();
    Q_INVOKABLE void showAddTradeDialog();
    Q_INVOKABLE void saveHoldingToTrade();
    // A trade card's edit icon (by trade id).
    Q_INVOKABLE void editTrade(qint64 tradeId);
    // A trade card's delete icon (by trade id): asks "querengdelete" first.
    Q_INVOKABLE void deleteTrade(qint64 tradeId);
    // The trade dialog of the last add or edit while it is open.
    StockTradeForm *tradeForm() const { return m_tradeForm; }

Q_SIGNALS:
    // The view captures its share block and shares it as a picture (ShareImageUtil).
    void shareImageRequested(const QString &title, const QString &fileStem);
    void stockNumChanged();
    void stockNumFocusedChanged();
    void suggestionsOpenChanged();
    void quoteChanged();
    void conditionsChanged();
    void stockItemChanged();
    void titleChanged();
    void aliasChanged();
    void fieldsChanged();
    void liveValuesChanged();
    void tradesChanged();
    void tradeListFilterChanged();
    void noteChanged();
    void selectedLinkIdsChanged();
    void extLinkButtonsChanged();
    void savingChanged();
    void unsavedInputChanged();

    // The view gives the code field the keyboard focus.
    void stockNumFocusRequested();
    // The view takes the keyboard focus away from every field.
    void focusClearRequested();
    // The view opens the stock tag sheet with openTagSheet().
    void tagSheetRequested();
    // The view opens the alias dialog, starting with `alias`.
    void aliasDialogRequested();
    // The view opens the outside page picker over extLinkPicker.
    void extLinkPickerRequested();
    // The view opens the trade sheet over filteredTrades.
    void tradeSheetRequested();

private:
    enum Field {
        PPriceBuy,
        PPriceSale,
        PPriceRemark,
        PMarketCapBuy,
        PMarketCapSale,
        PMarketRemark,
        PPeTtmBuy,
        PPeTtmSale,
        PPeTtmRemark,
        RBuyPrice,
        RHoldShares,
        RAllRemark,
        REventRemark,
        FieldCount
    };

    void setField(Field field, const QString &text);
    void setQuote(const StockTxModel &quote);
    void setStockItem(const std::optional<StockItem> &item);
    // The editor becomes (or stays) a stored one holding the row.
    void holdRow(const StockItem &row);
    void setAlias(const QString &alias);
    void setSuggestionsOpen(bool open);
    void setSaving(bool saving);

    void updateSearchSuggestions();
    void dealHasLocalDataRefreshUI();
    void updateYieldRate();
    void updateBuySalePoints();
    void updateBuyPriceYieldRate();
    void updateDbStockBasicInfo();
    void refreshNotePreview();
    void dbAllDataRefreshUI();
    void rebuildTradeModels();
    void popSaveAlert(std::function<void()> action, const QString &titleKey);
    void writeHeldRow(const StockItem &row);
    void showTradeDialog(const StockTradeDefaults &defaults, const std::optional<StockTrade> &existing);
    bool validateTradeCompanion(const StockTradesCompanion &row);
    bool doAddTrade(const StockTradesCompanion &row, StockTradeForm *form);
    bool doUpdateTrade(const StockTradesCompanion &row, StockTradeForm *form);
    // Ends a trade write: closes the dialog and reloads, or keeps it open for another try.
    void finishTradeWrite(bool stored, StockTradeForm *dialog);
    void leavePage();
    void clearFocus();
    StockItemsCompanion savedRow(const QDateTime &meetAt, const QDateTime &nearAt) const;
    StockTxPoints pointTexts() const;
    const GlobalService *settings() const;

    std::shared_ptr<AppDatabase> m_db;
    Registry &m_registry;
    QPointer<AppNavigator> m_navigator;
    QVariant m_argument;
    QuoteRequest m_quoteRequest;
    ShareHandler m_share;

    QString m_stockNum;
    bool m_stockNumFocused = false;
    bool m_skipNextSuggestion = false;
    bool m_firstResume = true;
    bool m_suggestionsOpen = false;
    StockSuggestionModel *m_suggestions = nullptr;
    QTimer m_suggestionTimer;

    StockTxModel m_quote;
    std::optional<StockItem> m_stockItem;
    bool m_hasLocalData = false;
    // Opened to add a stock (with a code or nothing), not with a stored row.
    bool m_adding = false;
    QString m_alias;
    QString m_fields[FieldCount];
    // What the code and the fields held when last loaded or saved.
    QString m_keptStockNum;
    QString m_keptFields[FieldCount];
    bool m_unsavedInput = false;
    void keepInput();
    void updateUnsavedInput();

    double m_yieldRate[3] = {0, 0, 0};
    double m_buyPoints[3] = {0, 0, 0};
    double m_salePoints[3] = {0, 0, 0};
    double m_holdYieldRate = noHoldYield;
    double m_holdProfit = 0;
    double m_holdMarketValue = 0;
    bool m_hasCostPrice = false;
    bool m_hasHoldShares = false;
    // The quote's condition statuses of price, market value and P/E as last computed.
    int m_conditions[3] = {0, 0, 0};

    QList<StockTrade> m_trades;
    TradeCardModel *m_incompleteModel = nullptr;
    TradeCardModel *m_filteredModel = nullptr;
    QString m_tradeListFilter = tradeFilterTrade;
    quint64 m_tradeLoadSeq = 0;
    QPointer<StockTradeForm> m_tradeForm;

    bool m_hasNote = false;
    QString m_lastNoteJson;

    QStringList m_selectedLinkIds;
    ExtLinkPickerModel *m_picker = nullptr;

    bool m_saving = false;
    bool m_leaving = false;
    quint64 m_rowReadSeq = 0;
    bool m_closed = false;
};
