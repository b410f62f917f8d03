/*
 * Drives the editing of one stock: typed texts and a quote become condition statuses, yields and
 * labels, and save() stores them as a database row. A page starts from a stored row, from a code
 * or empty; search() brings the quote, and a stored row found for its code is then held and copied
 * into the fields. m_hasLocalData together with m_stockItem marks the stored case, while m_quote
 * supplies the code a save needs. Actions that need a stored row go through popSaveAlert(), which
 * saves first and then runs them again. Database answers arrive later, so row and trade reads
 * carry sequence numbers that drop overtaken answers.
 */
#include "app/modules/stockedit/controllers/stockedit_controller.h"

#include "app/modules/tagsedit/controllers/tagsedit_controller.h"
#include "app/routes/app_navigator.h"
#include "common/database/app_database.h"
#include "common/database/condition_status_ext.h"
#include "common/database/stock_item_ext.h"
#include "common/extension/trade_extension.h"
#include "common/global_service.h"
#include "common/https/yd_api.h"
#include "common/langs/langs.h"
#include "common/numbers.h"
#include "common/richtext/rich_text_document.h"
#include "common/services/meet_message_helper.h"
#include "common/services/stock_name_service.h"
#include "common/web/stock_ext_links.h"
#include "common/web/web_view_page.h"
#include "common/widget/stock_trade_dialog.h"
#include "utils/future_utils.h"
#include "utils/pending_work.h"
#include "utils/registry.h"
#include "utils/stock_link_utils.h"
#include "utils/yd_cache.h"
#include "utils/yd_hud.h"
#include "utils/yd_link_opener.h"

#include <QPromise>
#include <QVariantMap>

#include <cmath>
#include <exception>

Q_LOGGING_CATEGORY(lcStockedit, "pelomar.stockedit")

namespace {

using FutureUtils::onDone;

// Ties the shared helper to this page's logging category; callers just name the step that is
// logged when it fails.
template<class T>
bool succeeded(const QFuture<T> &future, const char *what)
{
    return FutureUtils::succeeded(future, lcStockedit(), what);
}

template<class T>
void logFailure(const QFuture<T> &future, QObject *context, const char *what)
{
    FutureUtils::logFailure(future, context, lcStockedit(), what);
}

QFuture<void> readyVoid()
{
    return QtFuture::makeReadyFuture();
}

QFuture<bool> readyBool(bool value)
{
    return QtFuture::makeReadyFuture(value);
}

// Missing and empty count alike here, since quotes and rows can hold either for a value that is
// not known.
bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// The way back to the database: an emptied text is stored as no value instead of as an empty one.
std::optional<QString> textOrNone(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A quote made from a stored row: each value the empty text when the row has none.
StockTxModel quoteFromRow(const StockItem &row)
{
    StockTxModel q;
    q.marketType = row.marketType;
    q.name = row.name;
    q.code = row.code;
    q.currentPrice = row.currentPrice.value_or(QString());
    q.peRatioTtm = row.peRatioTtm.value_or(QString());
    q.totalMarketCap = row.totalMarketCap.value_or(QString());
    q.pbRatio = row.pbRatio.value_or(QString());
    return q;
}

bool hasNearBit(int status)
{
    // The status is a set of bits; one bit of the near group is enough, whichever side it stands
    // for.
    return (status & ConditionStatus::anyNear) != 0;
}

bool hasMetBit(int status)
{
    return (status & ConditionStatus::anyMeet) != 0;
}

} // namespace

// Only connects the parts. What the page shows is decided by onInit(), which has to be called once
// after construction. The quote request and the share action are held as functions with defaults:
// the first asks the API, the second emits shareImageRequested.
StockeditController::StockeditController(std::shared_ptr<AppDatabase> database, Registry &registry,
                                         AppNavigator *navigator, QVariant argument, QObject *parent)
    : BaseController(parent)
    , m_db(std::move(database))
    , m_registry(registry)
    , m_navigator(navigator)
    , m_argument(std::move(argument))
    , m_quoteRequest([](const QStringList &codes) { return YdApi::instance().requestStockData(codes); })
    , m_share([this](const QString &title, const QString &fileStem) { Q_EMIT shareImageRequested(title, fileStem); })
    , m_suggestions(new StockSuggestionModel(this))
    , m_incompleteModel(new TradeCardModel(this))
    , m_filteredModel(new TradeCardModel(this))
    , m_picker(new ExtLinkPickerModel(this))
{
    Q_ASSERT(m_db);
    // Each start() of a running timer begins the interval anew, so the suggestions are looked up
    // once typing has paused for suggestionDebounceMs, not at each key.
    m_suggestionTimer.setSingleShot(true);
    m_suggestionTimer.setInterval(suggestionDebounceMs);
    connect(&m_suggestionTimer, &QTimer::timeout, this, &StockeditController::updateSearchSuggestions);
    // The texts made here follow a language switch.
    connect(Lang::instance(), &Lang::languageChanged, this, [this] {
        Q_EMIT titleChanged();
        Q_EMIT stockItemChanged();
        Q_EMIT conditionsChanged();
        Q_EMIT liveValuesChanged();
        Q_EMIT tradeListFilterChanged();
    });
}

StockeditController::~StockeditController()
{
    // The route may have closed already; a second run finds the timer stopped and the pop-up shut
    // and emits nothing.
    routeClosed();
}

void StockeditController::routeClosed()
{
    // The delayed steps of onInit() test this flag: a page closed before its timer fires neither
    // searches nor takes the focus.
    m_closed = true;
    m_suggestionTimer.stop();
    setSuggestionsOpen(false);
}

const GlobalService *StockeditController::settings() const
{
    // The page's own registry comes first and the shared instance second. Callers still test for
    // null and then use the defaults.
    if (m_registry.isRegistered<GlobalService>()) {
        if (auto *s = m_registry.find<GlobalService>())
            return s;
    }
    return GlobalService::to();
}

// ---- start and visibility ------------------------------------------------------------------------------

void StockeditController::onInit()
{
    m_selectedLinkIds = StockExtLinks::selectedIds();
    Q_EMIT selectedLinkIdsChanged();
    Q_EMIT extLinkButtonsChanged();

    // The exact type of the argument decides the mode. The flag keeps its value for the life of
    // the page, even after a row is found for the typed code, because save() uses it to bring such
    // a row back from the recycle bin.
    m_adding = m_argument.metaType() != QMetaType::fromType<StockItem>();
    if (!m_adding) {
        // Holding the row comes first: the two calls after it read m_stockItem and return at once
        // when there is none.
        holdRow(m_argument.value<StockItem>());
        dealHasLocalDataRefreshUI();
        loadTrades();
        return;
    }
    // A non-empty text is taken as a code to look up. Any other argument opens an empty page that
    // asks for the focus in the code field.
    if (m_argument.metaType() == QMetaType::fromType<QString>() && !m_argument.toString().isEmpty()) {
        setStockNum(m_argument.toString());
        QTimer::singleShot(codeSearchDelayMs, this, [this] {
            if (!m_closed)
                search();
        });
        return;
    }
    QTimer::singleShot(focusDelayMs, this, [this] {
        if (!m_closed)
            Q_EMIT stockNumFocusRequested();
    });
}

void StockeditController::onResume()
{
    BaseController::onResume();
    // The first resume is the opening itself, right after onInit(). A later one means a return
    // from another page, where the tags or the note may have changed, so the row is read again.
    if (m_firstResume) {
        m_firstResume = false;
        return;
    }
    refreshTags();
}

void StockeditController::clearFocus()
{
    // Dropping the focus here also closes the suggestions; the signal then asks the view to give
    // up the focus it really holds.
    setStockNumFocused(false);
    Q_EMIT focusClearRequested();
}

void StockeditController::leavePage()
{
    // Only this editor's own page is closed, never the page of another editor on top of it.
    if (m_navigator && m_navigator->currentController() == this) {
        // The page may stay on screen while it leaves: no further tap acts on it.
        m_leaving = true;
        m_navigator->back();
    }
}

// ---- setters -------------------------------------------------------------------------------------------

bool StockeditController::hasUnsavedInput() const
{
    return m_unsavedInput;
}

void StockeditController::keepInput()
{
    // Takes the present code and fields as the saved state that later edits are compared with. It
    // runs after a row has filled the page and after a successful save.
    m_keptStockNum = m_stockNum;
    for (int f = 0; f < FieldCount; ++f)
        m_keptFields[f] = m_fields[f];
    updateUnsavedInput();
}

void StockeditController::updateUnsavedInput()
{
    // Compares with the kept texts instead of recording that something was typed: changing "10" to
    // "12" and back to "10" clears the flag again. The alias is left out, as it is stored on its
    // own by saveAlias().
    bool unsaved = m_stockNum != m_keptStockNum;
    for (int f = 0; f < FieldCount && !unsaved; ++f)
        unsaved = m_fields[f] != m_keptFields[f];
    if (unsaved == m_unsavedInput)
        return;
    m_unsavedInput = unsaved;
    Q_EMIT unsavedInputChanged();
}

void StockeditController::setStockNum(const QString &text)
{
    if (m_stockNum == text)
        return;
    m_stockNum = text;
    Q_EMIT stockNumChanged();
    updateUnsavedInput();
    // Runs for changes made by code as well as for typing. Text equal to the present one returned
    // earlier and does not start the wait again.
    m_suggestionTimer.start();
}

void StockeditController::setStockNumFocused(bool focused)
{
    if (m_stockNumFocused == focused)
        return;
    m_stockNumFocused = focused;
    Q_EMIT stockNumFocusedChanged();
    // Gaining the focus looks the suggestions up at once, without the typing pause, so text
    // already in the field gets its list back.
    if (focused)
        updateSearchSuggestions();
    else
        setSuggestionsOpen(false);
}

void StockeditController::setSuggestionsOpen(bool open)
{
    if (m_suggestionsOpen == open)
        return;
    m_suggestionsOpen = open;
    Q_EMIT suggestionsOpenChanged();
}

void StockeditController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void StockeditController::setQuote(const StockTxModel &quote)
{
    // The condition statuses still belong to the previous quote after this. The callers in this
    // class therefore run updateBuySalePoints() next, directly or through updateYieldRate().
    m_quote = quote;
    Q_EMIT quoteChanged();
    Q_EMIT titleChanged();
    Q_EMIT extLinkButtonsChanged();
    // The trade cards carry the current price, so they are made again with each quote.
    rebuildTradeModels();
}

void StockeditController::setStockItem(const std::optional<StockItem> &item)
{
    m_stockItem = item;
    Q_EMIT stockItemChanged();
    Q_EMIT titleChanged();
    Q_EMIT extLinkButtonsChanged();
}

void StockeditController::holdRow(const StockItem &row)
{
    // The flag goes first because setStockItem() signals at once, and titleText() needs both the
    // flag and the row to show the stock's name.
    m_hasLocalData = true;
    setStockItem(row);
}

void StockeditController::setAlias(const QString &alias)
{
    if (m_alias == alias)
        return;
    m_alias = alias;
    Q_EMIT aliasChanged();
}

void StockeditController::setField(Field field, const QString &text)
{
    if (m_fields[field] == text)
        return;
    m_fields[field] = text;
    Q_EMIT fieldsChanged();
    updateUnsavedInput();
    // Recalculates just what depends on the field. A planned point changes its yield, distances
    // and conditions; cost and shares change the holding figures alone; remarks change no figure.
    switch (field) {
    case PPriceBuy:
    case PPriceSale:
    case PMarketCapBuy:
    case PMarketCapSale:
    case PPeTtmBuy:
    case PPeTtmSale:
        updateYieldRate();
        break;
    case RBuyPrice:
    case RHoldShares:
        updateBuyPriceYieldRate();
        Q_EMIT liveValuesChanged();
        break;
    default:
        break;
    }
}

// ---- code field and suggestions ------------------------------------------------------------------------

void StockeditController::updateSearchSuggestions()
{
    // A chosen suggestion fills the code field, and that change starts the timer like typing does.
    // The run that follows is spent here: it shuts the pop-up and does not search the name list.
    if (m_skipNextSuggestion) {
        m_skipNextSuggestion = false;
        setSuggestionsOpen(false);
        return;
    }
    const QString q = m_stockNum.trimmed();
    if (!q.isEmpty() && m_stockNumFocused) {
        m_suggestions->setEntries(StockNameService::search(q));
        if (m_suggestions->count() > 0) {
            setSuggestionsOpen(true);
            return;
        }
    }
    // With text and focus but no match the model has just received an empty result, so it is
    // emptied here for the other cases only.
    if (q.isEmpty() || !m_stockNumFocused)
        m_suggestions->setEntries({});
    setSuggestionsOpen(false);
}

void StockeditController::selectSearchSuggestion(const QString &code)
{
    m_skipNextSuggestion = true;
    // The code has to be in the field before search() runs, as the lookup reads m_stockNum and
    // takes no argument.
    setStockNum(code);
    m_suggestions->setEntries({});
    setSuggestionsOpen(false);
    search();
}

void StockeditController::clearStockNum()
{
    setStockNum(QString());
    m_suggestions->setEntries({});
    setSuggestionsOpen(false);
}

void StockeditController::dismissSuggestions()
{
    // A change still waiting for its pause would open the pop-up again; the next change asks afresh.
    m_suggestionTimer.stop();
    setSuggestionsOpen(false);
}

// ---- lookup --------------------------------------------------------------------------------------------

QFuture<void> StockeditController::search()
{
    // Asks for the quote first and for the stored row second, by the code the quote gives and not
    // by the typed text. The returned future finishes after the last step on each path, also when
    // nothing is found or a step fails.
    setSuggestionsOpen(false);
    // A code of blanks asks for nothing.
    if (m_stockNum.trimmed().isEmpty()) {
        YdHud::showToast(Langs::text(u"shurugupiaotishi"));
        return readyVoid();
    }
    clearFocus();
    // Shared with the answer's callback, which keeps it alive while the request runs. It is closed
    // as soon as the quote is there, before the row lookup.
    auto loading = std::make_shared<YdHud::LoadingScope>(this);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();

    QFuture<Quotes> request;
    // A request that throws before it returns a future becomes an answer without quotes, so it
    // takes the same path as an empty one and the promise still finishes.
    try {
        request = m_quoteRequest({m_stockNum});
    } catch (const std::exception &e) {
        qCWarning(lcStockedit) << "quote request failed:" << e.what();
        request = QtFuture::makeReadyFuture<Quotes>(std::nullopt);
    }
    onDone(request, this, [this, loading, promise](const QFuture<Quotes> &answer) {
        loading->close();
        Quotes quotes;
        if (succeeded(answer, "the quote request"))
            quotes = answer.result();
        // A failed request, no list and an empty list all end in a default quote, and the one test
        // for a code below covers the three.
        const StockTxModel found = quotes && !quotes->isEmpty() ? quotes->first() : StockTxModel();
        if (!found.hasCode()) {
            // A stored stock keeps the quote it shows, so that its edits can still be saved offline.
            if (!m_hasLocalData) {
                // The code-less quote has no statuses: the head drops the previous code's letters.
                setQuote(found);
                updateBuySalePoints();
            }
            promise->finish();
            return;
        }
        setQuote(found);
        updateBuySalePoints();
        Q_EMIT liveValuesChanged();
        // A page that holds a row keeps it and writes the new market values into it. The stored
        // row is looked up only for a stock not yet known here.
        if (m_hasLocalData) {
            updateDbStockBasicInfo();
            promise->finish();
            return;
        }
        // Row reads share this counter with refreshTags(). If one read takes 1 and a later one
        // takes 2, the answer to the first compares 1 with 2 and is dropped.
        const quint64 seq = ++m_rowReadSeq;
        onDone(m_db->getStockItem(*found.code), this,
               [this, promise, seq](const QFuture<std::optional<StockItem>> &row) {
                   // The flag is tested again because a save may have found and held the row while
                   // this read was under way; filling the page now would overwrite the typed
                   // values.
                   if (seq == m_rowReadSeq && !m_hasLocalData && succeeded(row, "looking the stock up")
                       && row.result()) {
                       holdRow(*row.result());
                       dealHasLocalDataRefreshUI();
                       loadTrades();
                   }
                   promise->finish();
               });
    });
    return done;
}

void StockeditController::updateDbStockBasicInfo()
{
    if (!m_stockItem)
        return;
    StockItem &held = *m_stockItem;
    // Sets the id and the values a quote supplies, and no planned point or remark, so edits not
    // yet saved stay out of this write.
    StockItemsCompanion row;
    row.id = held.id;
    // Market type and code fall back to the held ones when the quote has none, so that a sparse
    // record does not blank what identifies the row.
    row.marketType = m_quote.marketType.value_or(held.marketType);
    row.code = m_quote.code.value_or(held.code);
    // A stock's name is required: a record without one keeps the stored name.
    row.name = hasText(m_quote.name) ? *m_quote.name : held.name;
    row.currentPrice = m_quote.currentPrice;
    row.totalMarketCap = m_quote.totalMarketCap;
    row.peRatioTtm = m_quote.peRatioTtm;
    // The write is not waited for and a failure is only logged: the page goes on showing the fresh
    // quote either way.
    logFailure(m_db->addStockOnConflictUpdateWithNoUpdateTime(row), this, "writing the quote values");
    // The held row takes what was written, so a later full write never carries older values back.
    held = held.copyWith(row);
    Q_EMIT stockItemChanged();
    Q_EMIT titleChanged();
}

void StockeditController::dealHasLocalDataRefreshUI()
{
    if (!m_stockItem)
        return;
    // Works on a copy: the setters below emit signals, and a handler that replaced m_stockItem
    // would otherwise change the values halfway through.
    const StockItem row = *m_stockItem;
    setStockNum(row.code);
    // Entry number f goes into m_fields[f], so the order must be that of the Field enum. A new
    // field has to be added at the same place in both.
    const std::optional<QString> values[FieldCount] = {
        row.pPriceBuy,     row.pPriceSale, row.pPriceRemark, row.pMarketCapBuy, row.pMarketCapSale,
        row.pMarketRemark, row.pPeTtmBuy,  row.pPeTtmSale,   row.pPeTtmRemark,  row.rBuyPrice,
        row.rHoldShares,   row.rAllRemark, row.rEventRemark,
    };
    bool changed = false;
    // The texts are written directly and not through setField(), which would recalculate the live
    // values for a half-filled page. One signal follows when at least one text differs.
    for (int f = 0; f < FieldCount; ++f) {
        const QString text = values[f].value_or(QString());
        if (m_fields[f] != text) {
            m_fields[f] = text;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT fieldsChanged();
    // Comes after the code and the fields are filled, so a page that just showed its row has no
    // unsaved input.
    keepInput();
    setAlias(row.alias.value_or(QString()));
    // A fetched quote is kept, as it is newer than the values in the row. Only without one do the
    // stored values stand in, which gives an offline page a code and lets it save.
    if (!m_quote.hasCode())
        setQuote(quoteFromRow(row));
    // Needs both the fields and the quote, so it follows them. It also brings the conditions and
    // the holding figures up to date.
    updateYieldRate();
    refreshNotePreview();
}

// ---- live values ---------------------------------------------------------------------------------------

StockTxPoints StockeditController::pointTexts() const
{
    StockTxPoints p;
    p.pPriceBuy = m_fields[PPriceBuy];
    p.pPriceSale = m_fields[PPriceSale];
    p.pMarketCapBuy = m_fields[PMarketCapBuy];
    p.pMarketCapSale = m_fields[PMarketCapSale];
    p.pPeTtmBuy = m_fields[PPeTtmBuy];
    p.pPeTtmSale = m_fields[PPeTtmSale];
    return p;
}

void StockeditController::updateYieldRate()
{
    // Index 0 is the price, 1 the market value and 2 the P/E. m_buyPoints, m_salePoints and
    // m_conditions use the same order, and the labels and save() rely on it.
    m_yieldRate[0] = StockeditRules::plannedYield(m_fields[PPriceBuy], m_fields[PPriceSale]);
    m_yieldRate[1] = StockeditRules::plannedYield(m_fields[PMarketCapBuy], m_fields[PMarketCapSale]);
    m_yieldRate[2] = StockeditRules::plannedYield(m_fields[PPeTtmBuy], m_fields[PPeTtmSale]);
    // The distances and conditions depend on the same planned points, so they follow here and
    // liveValuesChanged is emitted once for everything.
    updateBuySalePoints();
    Q_EMIT liveValuesChanged();
}

void StockeditController::updateBuySalePoints()
{
    if (m_quote.hasCode()) {
        updateBuyPriceYieldRate();
        // The three arrays run in step: each k pairs a current value with the buy and sale fields
        // measured against it. The last argument of distance() is true for the P/E alone.
        const std::optional<QString> values[3] = {m_quote.currentPrice, m_quote.totalMarketCap, m_quote.peRatioTtm};
        const Field buy[3] = {PPriceBuy, PMarketCapBuy, PPeTtmBuy};
        const Field sale[3] = {PPriceSale, PMarketCapSale, PPeTtmSale};
        for (int k = 0; k < 3; ++k) {
            m_buyPoints[k] = StockeditRules::distance(m_fields[buy[k]], values[k], k == 2);
            m_salePoints[k] = StockeditRules::distance(m_fields[sale[k]], values[k], k == 2);
        }
    }
    const GlobalService *s = settings();
    const double near = s ? s->nearBSPoint() : GlobalService::defaultNearBSPoint;
    // Writes the statuses into m_quote, from which the next three lines read them. The typed
    // points are used, not the stored ones, so the letters in the head follow the typing before a
    // save.
    StockTxModelExt::setConditions(m_quote, pointTexts(), near);
    m_conditions[0] = StockTxModelExt::priceCondition(m_quote);
    m_conditions[1] = StockTxModelExt::marketCapCondition(m_quote);
    m_conditions[2] = StockTxModelExt::peTtmCondition(m_quote);
    Q_EMIT conditionsChanged();
}

void StockeditController::updateBuyPriceYieldRate()
{
    const std::optional<double> c = Numbers::parse(m_fields[RBuyPrice]);
    const std::optional<double> n = Numbers::parse(m_fields[RHoldShares]);
    // Set before the test for a quote, because cost and shares are known from the fields alone.
    // save() passes m_hasHoldShares on as the sign that the stock is held.
    m_hasCostPrice = c && *c > 0;
    m_hasHoldShares = n && *n > 0;
    // Profit and market value start from zero, so an early return below leaves no figure from an
    // earlier price or share count.
    m_holdProfit = 0;
    m_holdMarketValue = 0;
    if (!m_quote.hasCode())
        return;
    const std::optional<double> p = Numbers::parse(m_quote.currentPrice);
    // A cost of 10 and a price of 12 give 0.2, shown as "20.0%". A missing cost, a cost of zero or
    // a missing price gives noHoldYield, which also avoids dividing by zero.
    m_holdYieldRate = (!c || *c == 0 || !p) ? noHoldYield : (*p - *c) / *c;
    if (!p || !m_hasHoldShares)
        return;
    // 100 shares at 12 are worth 1200, and with a cost of 10 the profit is 200. With a cost of 0
    // the profit equals the whole 1200, though the yield is then noHoldYield.
    m_holdMarketValue = *p * *n;
    if (c)
        m_holdProfit = (*p - *c) * *n;
}

// ---- texts ---------------------------------------------------------------------------------------------

QString StockeditController::cardName() const { return StockeditRules::cardText(m_quote.name); }
QString StockeditController::cardCode() const { return StockeditRules::cardText(m_quote.code); }
QString StockeditController::cardCurrentPrice() const { return StockeditRules::cardText(m_quote.currentPrice); }
QString StockeditController::cardTotalMarketCap() const { return StockeditRules::cardText(m_quote.totalMarketCap); }
QString StockeditController::cardPeRatioTtm() const { return StockeditRules::cardText(m_quote.peRatioTtm); }
QString StockeditController::cardPbRatio() const { return StockeditRules::cardText(m_quote.pbRatio); }

bool StockeditController::showPeRow() const
{
    // Before a quote the row shows with its placeholder. With a quote it goes when the P/E is
    // missing, not a number, zero or negative.
    if (!m_quote.hasCode())
        return true;
    const std::optional<double> pe = Numbers::parse(m_quote.peRatioTtm);
    return pe && *pe > 0;
}

QString StockeditController::conditionText() const
{
    return ConditionStatusExt::cellConditionInfo(m_conditions[0], m_conditions[1], m_conditions[2]);
}

QVariantList StockeditController::conditionLines() const
{
    return StockeditRules::conditionLines(conditionText());
}

QString StockeditController::tagNames() const
{
    return m_stockItem ? StockItemExt::homeCellShowTagNames(*m_stockItem) : QString();
}

bool StockeditController::hasTags() const
{
    return m_stockItem && !StockItemExt::tagList(*m_stockItem).isEmpty();
}

QString StockeditController::titleText() const
{
    // The stored name, not the quote's: updateDbStockBasicInfo() copies a new quote name into the
    // held row, so the two meet there.
    return m_hasLocalData && m_stockItem ? m_stockItem->name : Langs::text(u"gupiao");
}

QString StockeditController::titlePrice() const
{
    return m_hasLocalData ? m_quote.currentPrice.value_or(QString()) : QString();
}

QVariantList StockeditController::holdStatusSegments() const
{
    // The key for value v stands at v - 1. The value 0 has no segment: it means that none is
    // chosen, and then none is marked as selected.
    static const char *const keys[3] = {"suocang", "tingmai", "tingmaichu"};
    QVariantList out;
    for (int v = 1; v <= 3; ++v)
        out.append(QVariantMap{{QStringLiteral("value"), v},
                               {QStringLiteral("text"), Langs::text(QString::fromLatin1(keys[v - 1]))},
                               {QStringLiteral("selected"), rHoldStatus() == v}});
    return out;
}

QString StockeditController::priceBuyLabel() const { return StockeditRules::pointLabel(Langs::text(u"buy"), m_buyPoints[0]); }
QString StockeditController::priceSaleLabel() const { return StockeditRules::pointLabel(Langs::text(u"sale"), m_salePoints[0]); }
QString StockeditController::marketCapBuyLabel() const { return StockeditRules::pointLabel(Langs::text(u"buy"), m_buyPoints[1]); }
QString StockeditController::marketCapSaleLabel() const { return StockeditRules::pointLabel(Langs::text(u"sale"), m_salePoints[1]); }
QString StockeditController::peTtmBuyLabel() const { return StockeditRules::pointLabel(Langs::text(u"buy"), m_buyPoints[2]); }
QString StockeditController::peTtmSaleLabel() const { return StockeditRules::pointLabel(Langs::text(u"sale"), m_salePoints[2]); }
QString StockeditController::priceYieldText() const { return StockeditRules::plannedYieldLine(Langs::text(u"shouyilv"), m_yieldRate[0]); }
QString StockeditController::marketCapYieldText() const { return StockeditRules::plannedYieldLine(Langs::text(u"shouyilv"), m_yieldRate[1]); }
QString StockeditController::peTtmYieldText() const { return StockeditRules::plannedYieldLine(Langs::text(u"shouyilv"), m_yieldRate[2]); }

int StockeditController::holdYieldSign() const
{
    return m_holdYieldRate > 0 ? 1 : (m_holdYieldRate < 0 ? -1 : 0);
}

QString StockeditController::holdYieldText() const
{
    // The yield is held as a fraction, so 0.1234 becomes "12.3%".
    return Numbers::toFixed(m_holdYieldRate * 100, 1) + u'%';
}

QString StockeditController::holdProfitText() const
{
    return Numbers::toFixed(m_holdProfit, 2);
}

QString StockeditController::holdMarketValueText() const
{
    return Numbers::toFixed(m_holdMarketValue, 2);
}

// ---- saving --------------------------------------------------------------------------------------------

StockItemsCompanion StockeditController::savedRow(const QDateTime &meetAt, const QDateTime &nearAt) const
{
    // Collects the row from the quote, the typed fields and the last calculated conditions. The
    // id, the note and the flags are not set here; save() adds the id when the row is stored
    // already.
    StockItemsCompanion row;
    row.marketType = m_quote.marketType.value_or(QString());
    row.code = m_quote.code.value_or(QString());
    row.name = m_quote.name.value_or(QString());
    row.currentPrice = m_quote.currentPrice;
    row.totalMarketCap = m_quote.totalMarketCap;
    row.peRatioTtm = m_quote.peRatioTtm;
    // An empty alias is stored as no value, while the fields below are stored as they are, empty
    // texts included.
    row.alias = textOrNone(m_alias);
    row.pPriceBuy = std::optional<QString>(m_fields[PPriceBuy]);
    row.pPriceSale = std::optional<QString>(m_fields[PPriceSale]);
    row.pPriceRemark = std::optional<QString>(m_fields[PPriceRemark]);
    row.pMarketCapBuy = std::optional<QString>(m_fields[PMarketCapBuy]);
    row.pMarketCapSale = std::optional<QString>(m_fields[PMarketCapSale]);
    row.pMarketRemark = std::optional<QString>(m_fields[PMarketRemark]);
    row.pPeTtmBuy = std::optional<QString>(m_fields[PPeTtmBuy]);
    row.pPeTtmSale = std::optional<QString>(m_fields[PPeTtmSale]);
    row.pPeTtmRemark = std::optional<QString>(m_fields[PPeTtmRemark]);
    row.rBuyPrice = std::optional<QString>(m_fields[RBuyPrice]);
    row.rHoldShares = std::optional<QString>(m_fields[RHoldShares]);
    row.rAllRemark = std::optional<QString>(m_fields[RAllRemark]);
    row.rEventRemark = std::optional<QString>(m_fields[REventRemark]);
    row.cMeetUpdateAt = meetAt;
    row.cNearUpdateAt = nearAt;
    // These are the statuses of the last updateBuySalePoints(). The next save compares them with
    // the then current ones to see what is new.
    row.cPriceCondition = qint64(m_conditions[0]);
    row.cMarketCapCondition = qint64(m_conditions[1]);
    row.cPeTtmCondition = qint64(m_conditions[2]);
    return row;
}

QFuture<bool> StockeditController::save(bool isBack)
{
    // A second tap while a save runs, or after the page began to leave, writes nothing.
    if (m_saving || m_leaving)
        return readyBool(false);
    clearFocus();
    // The typed code is not enough, since code and name are saved from the quote. A new stock
    // therefore needs a successful search() first.
    if (!m_quote.hasCode()) {
        YdHud::showToast(Langs::text(u"shurugupiaotishi"));
        return readyBool(false);
    }
    setSaving(true);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> done = promise->future();
    // Its later steps are issued one by one: the app does not close the file before the last one.
    PendingWork::of(m_registry)->track(done);
    // Each path below ends in one call of this. The saving flag falls before the result is given,
    // so whatever waits on the result can start another save.
    auto finish = [this, promise](bool ok) {
        setSaving(false);
        promise->addResult(ok);
        promise->finish();
    };

    // Step 1: a new stock first looks for a stored row of its code, so that one code keeps one row.
    QFuture<std::optional<StockItem>> existing = m_hasLocalData
        ? QtFuture::makeReadyFuture(std::optional<StockItem>())
        : m_db->getStockItem(*m_quote.code);
    // For a stored stock the ready, empty answer only leads into the same chain, and its result is
    // not looked at.
    onDone(existing, this, [this, isBack, finish](const QFuture<std::optional<StockItem>> &found) {
        // Tested again, because the lookup of a running search() may have held the row since the
        // save began. In that case the answer here is not needed.
        if (!m_hasLocalData) {
            // Going on without this answer could add a second row for a code that is stored
            // already, so the save stops and the page keeps its input.
            if (!succeeded(found, "looking the stock up before saving")) {
                YdHud::showToast(Langs::text(u"fails"));
                finish(false);
                return;
            }
            if (found.result()) {
                // The typed values stay: they are what gets saved over the stored row. A new stock has
                // no alias yet, so the stored one is kept; the stored note is shown.
                holdRow(*found.result());
                if (m_alias.isEmpty())
                    setAlias(found.result()->alias.value_or(QString()));
                refreshNotePreview();
                loadTrades();
            }
        }

        // Step 2: the condition times.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A new stock starts with both times set to now, whether or not a condition holds.
        QDateTime meetAt = now;
        QDateTime nearAt = now;
        // Read after step 1, so a row that was just found counts as stored and keeps its own
        // times.
        const std::optional<StockItem> held = m_hasLocalData ? m_stockItem : std::nullopt;
        if (held) {
            meetAt = held->cMeetUpdateAt;
            nearAt = held->cNearUpdateAt;
            const int stored[3] = {int(held->cPriceCondition), int(held->cMarketCapCondition),
                                   int(held->cPeTtmCondition)};
            bool newlyNear = false;
            bool newlyMet = false;
            for (int k = 0; k < 3; ++k) {
                // Each value is compared with its own stored status. If the price was near before
                // and now the P/E gets near too, that counts as new and moves the near time; a
                // value that just stays near does not.
                newlyNear = newlyNear || (hasNearBit(m_conditions[k]) && !hasNearBit(stored[k]));
                newlyMet = newlyMet || (hasMetBit(m_conditions[k]) && !hasMetBit(stored[k]));
            }
            if (newlyNear)
                nearAt = now;
            if (newlyMet)
                meetAt = now;
        }

        // Step 3: the condition messages, price, market value, P/E, in that order.
        const GlobalService *s = settings();
        // Without the settings service the filter counts as on.
        const bool holdFilter = s ? s->msgHoldFilterEnabled() : true;
        const std::optional<QString> buy[3] = {m_fields[PPriceBuy], m_fields[PMarketCapBuy], m_fields[PPeTtmBuy]};
        const std::optional<QString> sell[3] = {m_fields[PPriceSale], m_fields[PMarketCapSale], m_fields[PPeTtmSale]};
        const std::optional<QString> current[3] = {m_quote.currentPrice, m_quote.totalMarketCap, m_quote.peRatioTtm};
        QFuture<int> last;
        for (int k = 0; k < 3; ++k) {
            // Whether the stock is held comes from the shares typed now, while the hold status
            // comes from the stored row and is 0 for a new stock. condKind is 1 for price, 2 for
            // market value and 3 for P/E.
            MeetMessageHelper::Input in;
            in.buyPoint = buy[k];
            in.condKind = k + 1;
            in.currentValue = current[k];
            in.holdFilterEnabled = holdFilter;
            in.isHeld = m_hasHoldShares;
            in.conditionStatus = m_conditions[k];
            in.holdStatus = held ? int(held->rHoldStatus) : 0;
            in.sellPoint = sell[k];
            in.stockCode = m_quote.code.value_or(QString());
            in.stockName = m_quote.name.value_or(QString());
            // The loop leaves the future of the third message in last. As statements run in the
            // order issued, its end means the first two are through as well; those are only
            // watched for logging.
            last = MeetMessageHelper::addMeetMessageIfNeeded(*m_db, in);
            if (k < 2)
                logFailure(last, this, "writing a condition message");
        }

        // Step 4: the row, once the messages are written (statements run in the order issued).
        onDone(last, this, [this, isBack, finish, meetAt, nearAt](const QFuture<int> &messages) {
            // The returned value is ignored on purpose: a lost message is logged but must not keep
            // the stock from being saved.
            succeeded(messages, "writing a condition message");
            StockItemsCompanion row = savedRow(meetAt, nearAt);
            // Kept for the callback, which has to know how the row was written and not what the
            // page holds by the time the answer comes.
            const bool stored = m_hasLocalData && m_stockItem.has_value();
            QFuture<void> write;
            if (stored) {
                row.id = m_stockItem->id;
                // A code typed to add a stock that lies in the recycle bin brings that row back: the stock
                // just added shows in the list.
                if (m_adding && m_stockItem->opDelete)
                    row.opDelete = false;
                write = m_db->addStockOnConflictUpdate(row);
            } else {
                // The new id is dropped so that both branches give the same future type. When the
                // page stays open, firstSaveDbAndRefreshUI() gets the id by reading the row back.
                write = m_db->addStock(row).then([](qint64) {});
            }
            onDone(write, this, [this, isBack, finish, row, stored](const QFuture<void> &written) {
                if (!succeeded(written, "saving the stock")) {
                    // Nothing typed is lost: the page stays with its fields.
                    YdHud::showToast(Langs::text(u"fails"));
                    finish(false);
                    return;
                }
                if (stored) {
                    // The held row takes what was written.
                    StockItem held = m_stockItem->copyWith(row);
                    // savedRow() sets no update time, so the held row gets one here, cut to whole
                    // seconds: 12:00:05.900 is kept as 12:00:05.
                    held.updateAt = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
                    setStockItem(held);
                }
                keepInput();
                auto after = [this, isBack, finish] {
                    YdHud::showToast(Langs::joined({Langs::text(u"baochun"), Langs::text(u"success")}));
                    finish(true);
                    // Last: leaving may delete this controller.
                    if (isBack)
                        leavePage();
                };
                // A new stock that stays on the page needs its row, with the id, before the save
                // counts as done: an action waiting in popSaveAlert() runs right then and looks
                // for it. A page that closes has no use for the read.
                if (!stored && !isBack) {
                    onDone(firstSaveDbAndRefreshUI(), this, [after](const QFuture<void> &) { after(); });
                    return;
                }
                after();
            });
        });
    });
    return done;
}

QFuture<void> StockeditController::firstSaveDbAndRefreshUI()
{
    clearFocus();
    if (!m_quote.hasCode() || m_hasLocalData)
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    onDone(m_db->getStockItem(*m_quote.code), this, [this, promise](const QFuture<std::optional<StockItem>> &row) {
        // The flag is tested again after the wait. If the row cannot be read the page stays in the
        // new state, and the future finishes all the same, so save() is not held up.
        if (!m_hasLocalData && succeeded(row, "reading the new stock back") && row.result()) {
            holdRow(*row.result());
            dealHasLocalDataRefreshUI();
        }
        promise->finish();
    });
    return done;
}

void StockeditController::popSaveAlert(std::function<void()> action, const QString &titleKey)
{
    // Asks before saving, then runs the action that found no stored row. The action is the caller
    // itself, which passes its own test the second time.
    clearFocus();
    YdHud::showConfirmDialog(
        this, Langs::text(u"cicaozuoxubaocun"),
        [this, action] {
            // A lookup may have brought the stored row while the question was open; then nothing
            // needs saving and the action runs directly.
            if (m_hasLocalData) {
                action();
                return;
            }
            // The action runs after a failed save too. It then finds no row, comes back here and
            // asks again.
            onDone(save(false), this, [action](const QFuture<bool> &) { action(); });
        },
        Langs::text(titleKey), HudModel::defaultCancelText(), Langs::text(u"baocunbingcaozu"));
}

// ---- flags ---------------------------------------------------------------------------------------------

void StockeditController::writeHeldRow(const StockItem &row)
{
    // The page shows the new flags at once and does not wait for the write. The row is then read
    // again by its id, after the write in statement order, so the page ends with what is really
    // stored.
    logFailure(m_db->updateStockWithOp(row), this, "writing the stock's flags");
    setStockItem(row);
    dbAllDataRefreshUI();
}

void StockeditController::dbAllDataRefreshUI()
{
    refreshTags();
}

void StockeditController::clickOpCollect()
{
    // Both are needed: the flag says that the page works on a stored row, and the row supplies the
    // values to change. The other row actions open with the same test.
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this] { clickOpCollect(); }, QStringLiteral("collect"));
        return;
    }
    // The flag is turned on a copy, and writeHeldRow() then puts that copy in place of the held
    // row.
    StockItem row = *m_stockItem;
    row.opCollect = !row.opCollect;
    writeHeldRow(row);
}

void StockeditController::clickOpBuy()
{
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this] { clickOpBuy(); }, QStringLiteral("chiyou"));
        return;
    }
    StockItem row = *m_stockItem;
    row.opBuy = !row.opBuy;
    writeHeldRow(row);
}

void StockeditController::clickHoldStatus(int value)
{
    // A value without a segment is ignored, so only 1 to 3, or 0 through the toggle below, get
    // into the row.
    if (value < 1 || value > 3)
        return;
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this, value] { clickHoldStatus(value); }, QStringLiteral("jilu"));
        return;
    }
    StockItem row = *m_stockItem;
    // Tapping the chosen status clears it: with 2 stored, a tap on 2 gives 0 and a tap on 3 gives
    // 3.
    row.rHoldStatus = row.rHoldStatus == value ? 0 : value;
    writeHeldRow(row);
}

void StockeditController::clickOpRestore()
{
    // The row alone is needed here. Nothing is asked or saved first, as a stock in the recycle bin
    // is stored by nature.
    if (!m_stockItem)
        return;
    StockItem row = *m_stockItem;
    row.opDelete = false;
    m_hasLocalData = true;
    writeHeldRow(row);
}

void StockeditController::clickOpDelete()
{
    // A second tap while the page leaves must not delete for good what the first moved to the recycle bin.
    if (!m_hasLocalData || !m_stockItem || m_leaving)
        return;
    StockItem row = *m_stockItem;
    // Deleting has two stages: a stock in the list goes to the recycle bin, and one that lies
    // there already is removed from the database. The stored flag picks the stage, so the same
    // button serves both.
    if (row.opDelete) {
        logFailure(m_db->deleteStock(row), this, "deleting the stock");
        YdHud::showToast(Langs::joined({Langs::text(u"delete"), Langs::text(u"success")}));
    } else {
        row.opDelete = true;
        logFailure(m_db->updateStockWithOp(row), this, "moving the stock to the recycle bin");
        setStockItem(row);
        YdHud::showToast(Langs::text(u"yidaoshanchuliebiao"));
    }
    // Both stages leave the page, which sets m_leaving when this editor is the page on top.
    leavePage();
}

// ---- tags ----------------------------------------------------------------------------------------------

void StockeditController::clickPushTag()
{
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this] { clickPushTag(); }, QStringLiteral("biaoqian"));
        return;
    }
    clearFocus();
    Q_EMIT tagSheetRequested();
}

TagseditController *StockeditController::openTagSheet()
{
    if (!m_stockItem)
        return nullptr;
    // The sheet works on the row as held now. Without an open database there is no sheet, and the
    // null result is handed on to the caller.
    TagseditController *sheet = TagseditController::show(m_registry, *m_stockItem);
    if (sheet)
        sheet->setEditor(this, [self = QPointer<StockeditController>(this)] {
            if (self)
                self->refreshTags();
        });
    return sheet;
}

QFuture<void> StockeditController::refreshTags()
{
    if (!m_hasLocalData || !m_stockItem)
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    // Takes a number from the counter that search() uses too, so of all row reads under way only
    // the newest may replace the held row.
    const quint64 seq = ++m_rowReadSeq;
    // By id: a code that legacy files hold twice must not swap the held row for another.
    onDone(m_db->getStockItemsByIds({m_stockItem->id}), this,
           [this, promise, seq](const QFuture<QList<StockItem>> &rows) {
               // No row means it was deleted in the meantime. The held one then stays as it is,
               // and the future still finishes for saveAlias() and other waiting callers.
               if (seq != m_rowReadSeq || !succeeded(rows, "reading the stock again") || rows.result().isEmpty()) {
                   promise->finish();
                   return;
               }
               // The second query fills the tags into the row just read. The number is compared
               // again after it, because a newer read may have begun between the two.
               onDone(m_db->getStockItemsWithTagsByStockItems(rows.result()), this,
                      [this, promise, seq](const QFuture<QList<StockItem>> &tagged) {
                          if (seq == m_rowReadSeq && succeeded(tagged, "reading the stock's tags")
                              && !tagged.result().isEmpty()) {
                              // Only the held row and the note preview are renewed. The typed
                              // fields are left alone, so coming back from another page does not
                              // cost unsaved input.
                              setStockItem(tagged.result().first());
                              refreshNotePreview();
                          }
                          promise->finish();
                      });
           });
    return done;
}

// ---- alias ---------------------------------------------------------------------------------------------

void StockeditController::showAliasDialog()
{
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this] { showAliasDialog(); }, QStringLiteral("bianjibieming"));
        return;
    }
    clearFocus();
    Q_EMIT aliasDialogRequested();
}

bool StockeditController::confirmAlias(const QString &text)
{
    // Blanks at the ends are removed before the length is judged, so they do not count against the
    // limit.
    const QString t = text.trimmed();
    if (!StockeditRules::aliasFits(t)) {
        YdHud::showToast(Langs::text(u"biemingbuchaoguo10zi"));
        return false;
    }
    // True is returned once the write has started, not when it is stored; a failure shows up later
    // as a toast from saveAlias().
    saveAlias(t);
    return true;
}

QFuture<void> StockeditController::saveAlias(const QString &text)
{
    if (!m_stockItem)
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    // Writes the alias alone, by id, so that the typed fields of the page stay unsaved. An empty
    // text clears the stored alias.
    onDone(m_db->updateStockAlias(m_stockItem->id, textOrNone(text)), this,
           [this, promise, text](const QFuture<int> &written) {
               if (!succeeded(written, "storing the alias")) {
                   YdHud::showToast(Langs::text(u"fails"));
                   promise->finish();
                   return;
               }
               // The page's alias changes after the write succeeded, so a failure leaves the old
               // one on display. The read that follows brings the new alias into the held row as
               // well.
               setAlias(text);
               onDone(refreshTags(), this, [promise](const QFuture<void> &) { promise->finish(); });
               YdHud::showToast(Langs::joined({Langs::text(u"baochun"), Langs::text(u"success")}));
           });
    return done;
}

// ---- note ----------------------------------------------------------------------------------------------

void StockeditController::refreshNotePreview()
{
    const std::optional<QString> j = m_stockItem ? m_stockItem->rNote : std::nullopt;
    bool has = false;
    // A note of blanks is no note, though it reads as the empty document.
    if (j && !j->trimmed().isEmpty() && RichText::parse(*j)) {
        // Replaced only by a note that can be read. When the note is missing or broken the last
        // good text stays, and m_hasNote tells whether it applies.
        if (*j != m_lastNoteJson)
            m_lastNoteJson = *j;
        has = true;
    }
    m_hasNote = has;
    Q_EMIT noteChanged();
}

void StockeditController::clickPushNote()
{
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this] { clickPushNote(); }, QStringLiteral("biji"));
        return;
    }
    clearFocus();
    // The note page gets a copy with the price shown here, falling back to the stored price when
    // the quote has none. The held row itself is not changed.
    StockItem copy = *m_stockItem;
    copy.currentPrice = hasText(m_quote.currentPrice) ? m_quote.currentPrice : m_stockItem->currentPrice;
    if (m_navigator)
        m_navigator->toNamed(QStringLiteral("/stocknote"), QVariant::fromValue(copy));
}

void StockeditController::handleLinkTap(const QString &link)
{
    // Lower case serves the comparison only; the link is opened as it came, since the path of an
    // address can depend on case.
    const QString l = link.trimmed().toLower();
    if (l.startsWith(u"http://") || l.startsWith(u"https://")) {
        clearFocus();
        openLinkInAppWebView(link, m_navigator);
        return;
    }
    const std::optional<QString> code = StockLinkUtils::parseStockCodeFromLink(link);
    if (!code)
        return;
    const QString s = *code;
    // The stored row goes along as the argument, so the new editor starts in its stored mode and
    // needs no search.
    auto open = [this](const StockItem &row) {
        if (m_navigator)
            m_navigator->toNamed(QStringLiteral("/stockedit"), QVariant::fromValue(row));
    };
    // Tries the code in lower case first and then as written. For SH1 that asks for sh1 and, if
    // there is none, for SH1.
    onDone(m_db->getStockItemWithTagsByCode(s.toLower()), this,
           [this, s, open](const QFuture<std::optional<StockItem>> &lower) {
               if (!succeeded(lower, "looking the linked stock up"))
                   return;
               if (lower.result()) {
                   open(*lower.result());
                   return;
               }
               // The code was in lower case already, so a second query would only repeat the
               // first.
               if (s == s.toLower()) {
                   YdHud::showToast(QStringLiteral("未找到该股票记录"));
                   return;
               }
               onDone(m_db->getStockItemWithTagsByCode(s), this, [open](const QFuture<std::optional<StockItem>> &asIs) {
                   if (!succeeded(asIs, "looking the linked stock up"))
                       return;
                   if (asIs.result())
                       open(*asIs.result());
                   else
                       YdHud::showToast(QStringLiteral("未找到该股票记录"));
               });
           });
}

// ---- share ---------------------------------------------------------------------------------------------

QString StockeditController::shareTitle() const
{
    if (hasText(m_quote.name))
        return *m_quote.name + QStringLiteral(" (") + m_quote.code.value_or(QString()) + u')';
    return Langs::text(u"gupiao");
}

QString StockeditController::shareFileStem() const
{
    // The typed code becomes part of a file name: only letters, digits, "-" and "_" are kept as they are.
    QString code = m_stockNum;
    for (QChar &c : code) {
        // Non-ASCII letters are replaced too, though they count as letters: "a/b.1" becomes
        // "a_b_1". The length stays the same, as each character is exchanged in place.
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'-' && c != u'_')
            c = u'_';
    }
    return QStringLiteral("stock_share_") + code;
}

void StockeditController::clickShare()
{
    if (m_share)
        m_share(shareTitle(), shareFileStem());
}

// ---- outside pages -------------------------------------------------------------------------------------

QVariantList StockeditController::extLinkButtons() const
{
    // The quote's code goes before the held one. A code that is not an A-share gives no buttons,
    // whatever is selected.
    const QString c = m_quote.hasCode() ? *m_quote.code : (m_stockItem ? m_stockItem->code : QString());
    QVariantList out;
    if (!StockExtLinks::isAStock(c))
        return out;
    for (const QString &id : m_selectedLinkIds) {
        // A saved id with no link behind it is passed over, so an outdated selection costs its own
        // button and not the others, which keep the order of the selection.
        const std::optional<StockExtLink> link = StockExtLinks::byId(id);
        if (!link)
            continue;
        out.append(QVariantMap{{QStringLiteral("id"), link->id},
                               {QStringLiteral("label"), link->label},
                               {QStringLiteral("icon"), link->icon}});
    }
    return out;
}

QFuture<void> StockeditController::openExtLink(const QString &linkId)
{
    clearFocus();
    const QString c = m_quote.code.value_or(QString());
    if (c.isEmpty()) {
        YdHud::showToast(Langs::text(u"shurugupiaotishi"));
        return readyVoid();
    }
    const std::optional<StockExtLink> link = StockExtLinks::byId(linkId);
    // An id that is not known opens nothing and returns a finished future, so a caller can wait on
    // it in any case.
    if (!link)
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    onDone(StockExtLinks::buildLoadResource(*link, c), this,
           [this, promise, link](const QFuture<std::optional<QString>> &resource) {
               // Three outcomes: the build failed, the link has no page for this code, or there is
               // something to open. The promise finishes after each of them.
               if (!succeeded(resource, "building the outside page")) {
                   YdHud::showToast(Langs::text(u"jiazashibai"));
               } else if (!resource.result()) {
                   YdHud::showToast(Langs::text(u"zanshibuzhichi"));
               } else {
                   // For an asset the resource is the page's HTML text itself; otherwise it is an
                   // address to load.
                   WebViewPage::open(link->label, link->isAsset ? WebViewPage::HTMLTEXT : WebViewPage::URL,
                                     *resource.result(), m_navigator);
               }
               promise->finish();
           });
    return done;
}

void StockeditController::showExtLinkPicker()
{
    clearFocus();
    // The picker gets its own order and selection to work on. Nothing is stored until
    // confirmExtLinkPicker(), and cancelling just clears it.
    m_picker->reset(StockExtLinks::orderedIds(), m_selectedLinkIds);
    Q_EMIT extLinkPickerRequested();
}

void StockeditController::confirmExtLinkPicker()
{
    const QStringList order = m_picker->order();
    if (order.isEmpty())
        return;
    // The order of all links is stored apart from the selection, so a link that is not chosen
    // keeps its place for the next time the picker opens.
    StockExtLinks::saveOrderedIds(order);
    const QStringList selected = m_picker->chosenInOrder();
    StockExtLinks::saveSelectedIds(selected);
    m_selectedLinkIds = selected;
    Q_EMIT selectedLinkIdsChanged();
    Q_EMIT extLinkButtonsChanged();
    m_picker->clear();
}

void StockeditController::cancelExtLinkPicker()
{
    m_picker->clear();
}

// ---- trades --------------------------------------------------------------------------------------------

QList<StockTrade> StockeditController::incompleteTradeList() const
{
    QList<StockTrade> out;
    for (const StockTrade &t : m_trades) {
        if (!StockTradeExt::isCompleted(t))
            out.append(t);
    }
    return out;
}

QList<StockTrade> StockeditController::completedTradeList() const
{
    QList<StockTrade> out;
    for (const StockTrade &t : m_trades) {
        if (StockTradeExt::isCompleted(t))
            out.append(t);
    }
    return out;
}

QList<StockTrade> StockeditController::filteredTradeList() const
{
    // "All" gives every trade and "history" the completed ones; the remaining value, the trade
    // filter, gives those still open.
    const QString f = StockeditRules::tradeFilterOf(m_tradeListFilter);
    if (f == tradeFilterAll)
        return m_trades;
    if (f == tradeFilterHistory)
        return completedTradeList();
    return incompleteTradeList();
}

void StockeditController::rebuildTradeModels()
{
    // Each entry carries the quote's current price as it is now, which is why a new quote has to
    // rebuild the lists and not only a change of trades.
    auto entries = [this](const QList<StockTrade> &trades) {
        QList<TradeCardModel::Entry> out;
        out.reserve(trades.size());
        for (const StockTrade &t : trades)
            out.append({t, std::nullopt, m_quote.currentPrice});
        return out;
    };
    m_incompleteModel->setEntries(entries(incompleteTradeList()));
    m_filteredModel->setEntries(entries(filteredTradeList()));
}

QFuture<void> StockeditController::loadTrades()
{
    if (!m_stockItem)
        return readyVoid();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    // Trades have a counter of their own: a newer trade load overtakes an older one, while a row
    // or tag read in between does not discard the trades.
    const quint64 seq = ++m_tradeLoadSeq;
    onDone(m_db->getStockTradesByStockId(m_stockItem->id), this,
           [this, promise, seq](const QFuture<QList<StockTrade>> &trades) {
               if (seq == m_tradeLoadSeq && succeeded(trades, "loading the trades")) {
                   m_trades = trades.result();
                   rebuildTradeModels();
                   Q_EMIT tradesChanged();
               }
               promise->finish();
           });
    return done;
}

QVariantList StockeditController::tradeFilterOptions() const
{
    const std::pair<QString, const char *> options[3] = {
        {tradeFilterAll, "all"}, {tradeFilterTrade, "jiaoyi"}, {tradeFilterHistory, "lishi"}};
    QVariantList out;
    for (const auto &[value, key] : options)
        out.append(QVariantMap{{QStringLiteral("value"), value},
                               {QStringLiteral("text"), Langs::text(QString::fromLatin1(key))},
                               {QStringLiteral("selected"), StockeditRules::tradeFilterOf(m_tradeListFilter) == value}});
    return out;
}

QString StockeditController::savedTradeListFilter()
{
    // What the cache holds, or the empty text when it holds nothing, passes through
    // tradeFilterOf() before it is used.
    return StockeditRules::tradeFilterOf(YdCache::get<QString>(CacheKeys::stockedit_trade_list_filter).value_or(QString()));
}

void StockeditController::showAllTradesSheet()
{
    clearFocus();
    // The filter has to be set before the rebuild, because filteredTradeList() reads it. The sheet
    // is asked for last, when its list is ready.
    m_tradeListFilter = savedTradeListFilter();
    rebuildTradeModels();
    Q_EMIT tradeListFilterChanged();
    Q_EMIT tradeSheetRequested();
}

void StockeditController::setTradeListFilter(const QString &value)
{
    // Brought to a known value before it is stored, so the cache receives no arbitrary text from
    // the view.
    m_tradeListFilter = StockeditRules::tradeFilterOf(value);
    YdCache::set(CacheKeys::stockedit_trade_list_filter, m_tradeListFilter);
    rebuildTradeModels();
    Q_EMIT tradeListFilterChanged();
}

void StockeditController::showAddTradeDialog()
{
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this] { showAddTradeDialog(); }, QStringLiteral("jiaoyi"));
        return;
    }
    clearFocus();
    showTradeDialog({}, std::nullopt);
}

void StockeditController::saveHoldingToTrade()
{
    if (!m_hasLocalData || !m_stockItem) {
        popSaveAlert([this] { saveHoldingToTrade(); }, QStringLiteral("cunrutrading"));
        return;
    }
    clearFocus();
    // Takes what stands in the fields now, saved or not, without blanks at the ends. They are only
    // defaults: a trade is written when the dialog is confirmed.
    StockTradeDefaults defaults;
    defaults.defaultTradeType = 0;
    defaults.defaultOpenPrice = m_fields[RBuyPrice].trimmed();
    defaults.defaultOpenShares = m_fields[RHoldShares].trimmed();
    defaults.defaultRemark = m_fields[RAllRemark].trimmed();
    showTradeDialog(defaults, std::nullopt);
}

void StockeditController::editTrade(qint64 tradeId)
{
    // Searches the loaded list and not the database. An id that has gone from the list since the
    // tap opens nothing.
    for (const StockTrade &t : std::as_const(m_trades)) {
        if (t.id == tradeId) {
            showTradeDialog({}, t);
            return;
        }
    }
}

void StockeditController::showTradeDialog(const StockTradeDefaults &defaults, const std::optional<StockTrade> &existing)
{
    if (m_tradeForm)
        return; // a second tap while the dialog opens
    // Kept as a plain value for the callback: existing is a reference to the caller's object,
    // which may be gone when the dialog is confirmed.
    const bool editing = existing.has_value();
    m_tradeForm = StockTradeDialog::show(
        this, m_quote.currentPrice.value_or(QString()), existing,
        [this, editing](const StockTradesCompanion &row, StockTradeForm *form) {
            return editing ? doUpdateTrade(row, form) : doAddTrade(row, form);
        },
        defaults);
}

bool StockeditController::validateTradeCompanion(const StockTradesCompanion &row)
{
    // The price can fail in three ways: not set in the row, set to no value, or set to an empty
    // text.
    if (row.openPrice.present() && row.openPrice.value() && !row.openPrice.value()->isEmpty())
        return true;
    YdHud::showToast(Langs::joined({Langs::text(u"qingshuru"), Langs::text(u"kaicang"), Langs::text(u"jiage")}));
    return false;
}

bool StockeditController::doAddTrade(const StockTradesCompanion &row, StockTradeForm *form)
{
    if (!validateTradeCompanion(row) || !m_stockItem)
        return false;
    StockTradesCompanion trade = row;
    // The trade is bound to the held stock here, in the one place that adds trades, whatever the
    // dialog's row says about it.
    trade.stockId = m_stockItem->id;
    // The dialog may be closed and destroyed while the write runs. The guarded pointer is then
    // null, which finishTradeWrite() allows for.
    QPointer<StockTradeForm> dialog(form);
    onDone(m_db->addStockTrade(trade), this, [this, dialog](const QFuture<qint64> &added) {
        finishTradeWrite(succeeded(added, "adding the trade"), dialog);
    });
    return true;
}

bool StockeditController::doUpdateTrade(const StockTradesCompanion &row, StockTradeForm *form)
{
    // No stock id is added as it is for a new trade: the row goes to the database as the dialog
    // made it.
    if (!validateTradeCompanion(row))
        return false;
    QPointer<StockTradeForm> dialog(form);
    onDone(m_db->updateStockTrade(row), this, [this, dialog](const QFuture<bool> &stored) {
        finishTradeWrite(succeeded(stored, "storing the trade"), dialog);
    });
    return true;
}

void StockeditController::finishTradeWrite(bool stored, StockTradeForm *dialog)
{
    // Shared by adding and changing. The result of the write decides whether the dialog is
    // released for another try or closed.
    if (!stored) {
        // The dialog stays open with what was typed and can be confirmed again.
        YdHud::showToast(Langs::text(u"fails"));
        if (dialog)
            dialog->release();
        return;
    }
    if (dialog)
        dialog->close();
    YdHud::showToast(Langs::text(u"success"));
    // The list is read again instead of being patched in memory, so a new trade arrives with its
    // id and can be edited or deleted.
    loadTrades();
}

void StockeditController::deleteTrade(qint64 tradeId)
{
    clearFocus();
    // Copied out of the list, and once more into the question's callback, because a reload of
    // m_trades during the question would leave a reference pointing nowhere.
    std::optional<StockTrade> trade;
    for (const StockTrade &t : std::as_const(m_trades)) {
        if (t.id == tradeId)
            trade = t;
    }
    if (!trade)
        return;
    YdHud::showConfirmDialog(
        this, QString(),
        [this, t = *trade] {
            // The list loads again only after a successful delete; a failure is logged and the
            // card stays.
            onDone(m_db->deleteStockTrade(t), this, [this](const QFuture<int> &deleted) {
                if (succeeded(deleted, "deleting the trade"))
                    loadTrades();
            });
        },
        Langs::text(u"querengdelete"));
}
