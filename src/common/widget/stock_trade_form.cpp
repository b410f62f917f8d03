#include "common/widget/stock_trade_form.h"

#include "common/extension/date_time_extension.h"
#include "common/extension/trade_extension.h"
#include "common/numbers.h"
#include "utils/yd_hud.h"

namespace {

// The first present value wins; an empty text is present.
std::optional<QString> firstOf(std::initializer_list<std::optional<QString>> values)
{
    for (const std::optional<QString> &v : values) {
        if (v)
            return v;
    }
    return std::nullopt;
}

QString textOf(std::initializer_list<std::optional<QString>> values)
{
    return firstOf(values).value_or(QString());
}

double distance(const std::optional<double> &current, const std::optional<double> &plan)
{
    if (!current || *current == 0 || !plan)
        return 0;
    return (*plan - *current) / *current;
}

} // namespace

StockTradeForm::StockTradeForm(const QString &currentPrice, const std::optional<StockTrade> &existingTrade,
                               SaveCallback onSave, const StockTradeDefaults &defaults, Clock clock,
                               QObject *parent)
    : QObject(parent)
    , m_currentPrice(currentPrice)
    , m_existing(existingTrade)
    , m_onSave(std::move(onSave))
{
    const StockTrade *t = m_existing ? &*m_existing : nullptr;
    // Every stored type but 0 is shown as sell first; an unchanged type is handed back as stored.
    m_storedType = t ? t->tradeType : defaults.defaultTradeType.value_or(0);
    m_tradeType = StockTradeExt::isBuyFirst(m_storedType) ? 0 : 1;

    // An undated trade keeps the day it was recorded (what its card shows), not today.
    if (t && t->tradeDate && t->tradeDate->isValid())
        m_tradeDate = t->tradeDate->toLocalTime();
    else if (t && t->createdAt.isValid())
        m_tradeDate = t->createdAt.toLocalTime();
    else
        m_tradeDate = clock ? clock() : QDateTime::currentDateTime();

    m_openPrice = t ? textOf({StockTradeExt::openPriceOf(*t), defaults.defaultOpenPrice})
                    : textOf({defaults.defaultOpenPrice});
    m_openShares = t ? textOf({StockTradeExt::openSharesOf(*t), defaults.defaultOpenShares})
                     : textOf({defaults.defaultOpenShares});
    m_closePrice = t ? textOf({t->closePrice}) : QString();
    m_closeShares = t ? textOf({t->closeShares}) : QString();
    m_planBuyPrice = t ? textOf({t->planBuyPrice}) : QString();
    m_planSalePrice = t ? textOf({t->planSalePrice}) : QString();
    m_remark = t ? textOf({t->remark, defaults.defaultRemark}) : textOf({defaults.defaultRemark});
    updatePlanPricePoints();
}

QString StockTradeForm::titleKey() const
{
    return m_existing ? QStringLiteral("xiugai") : QStringLiteral("xinzengjiaoyi");
}

QString StockTradeForm::tradeDateText() const
{
    return DateTimeExtension::toDateString(m_tradeDate);
}

void StockTradeForm::setOpenPrice(const QString &text) { setText(m_openPrice, text, false); }
void StockTradeForm::setOpenShares(const QString &text) { setText(m_openShares, text, false); }
void StockTradeForm::setClosePrice(const QString &text) { setText(m_closePrice, text, false); }
void StockTradeForm::setCloseShares(const QString &text) { setText(m_closeShares, text, false); }
void StockTradeForm::setPlanBuyPrice(const QString &text) { setText(m_planBuyPrice, text, true); }
void StockTradeForm::setPlanSalePrice(const QString &text) { setText(m_planSalePrice, text, true); }
void StockTradeForm::setRemark(const QString &text) { setText(m_remark, text, false); }

void StockTradeForm::setText(QString &field, const QString &text, bool plan)
{
    if (field == text)
        return;
    field = text;
    Q_EMIT fieldsChanged();
    if (plan)
        updatePlanPricePoints();
}

void StockTradeForm::updatePlanPricePoints()
{
    const std::optional<double> c = Numbers::parse(m_currentPrice);
    const double buy = distance(c, Numbers::parse(m_planBuyPrice));
    const double sale = distance(c, Numbers::parse(m_planSalePrice));
    if (buy == m_planBuyPoints && sale == m_planSalePoints)
        return;
    m_planBuyPoints = buy;
    m_planSalePoints = sale;
    Q_EMIT pointsChanged();
}

QString StockTradeForm::planBuyLabelKey() const
{
    return m_tradeType == 0 ? QStringLiteral("zhisunjia") : QStringLiteral("zhiyingjia_maihui");
}

QString StockTradeForm::planSaleLabelKey() const
{
    return m_tradeType == 0 ? QStringLiteral("zhiyingjia") : QStringLiteral("zhisunjia");
}

QString StockTradeForm::percentOf(double points)
{
    if (points == 0)
        return {};
    // Rounded to the nearest tenth; a distance just below 0 reads "-0.0%", so it is told from none.
    return QString::number(points * 100, 'f', 1) + QStringLiteral("%");
}

void StockTradeForm::selectType(int tradeType)
{
    const qint64 type = tradeType == 0 ? 0 : 1;
    if (type == m_tradeType)
        return;
    m_tradeType = type;
    Q_EMIT tradeTypeChanged();
}

void StockTradeForm::pickDate(QDate date)
{
    if (!date.isValid() || date < firstDate() || date > lastDate())
        return;
    const QDateTime midnight = date.startOfDay();
    if (midnight == m_tradeDate)
        return;
    m_tradeDate = midnight;
    Q_EMIT tradeDateChanged();
}

StockTradesCompanion StockTradeForm::companion() const
{
    StockTradesCompanion row;
    if (m_existing) {
        row.id = m_existing->id;
        row.stockId = m_existing->stockId;
    } else {
        row.stockId = qint64(0);
    }
    const bool changed = m_tradeType != (StockTradeExt::isBuyFirst(m_storedType) ? 0 : 1);
    row.tradeType = changed ? m_tradeType : m_storedType;
    row.tradeDate = std::optional<QDateTime>(m_tradeDate);
    row.openPrice = std::optional<QString>(m_openPrice);
    row.openShares = std::optional<QString>(m_openShares);
    row.closePrice = std::optional<QString>(m_closePrice);
    row.closeShares = std::optional<QString>(m_closeShares);
    row.planBuyPrice = std::optional<QString>(m_planBuyPrice);
    row.planSalePrice = std::optional<QString>(m_planSalePrice);
    row.remark = std::optional<QString>(m_remark);
    return row;
}

void StockTradeForm::confirm()
{
    if (m_busy || !m_onSave)
        return;
    // Busy while the callback runs too, so a press delivered from inside it hands nothing over.
    m_busy = true;
    Q_EMIT busyChanged();
    if (!m_onSave(companion(), this))
        release();
}

void StockTradeForm::release()
{
    if (!m_busy)
        return;
    m_busy = false;
    Q_EMIT busyChanged();
}

void StockTradeForm::close()
{
    if (m_dialogId != 0)
        YdHud::closeDialog(m_dialogId);
}
