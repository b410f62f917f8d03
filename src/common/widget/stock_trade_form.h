#pragma once

#include "common/database/tables.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// Values a caller may give a new trade.
struct StockTradeDefaults
{
    std::optional<QString> defaultOpenPrice;
    std::optional<QString> defaultOpenShares;
    std::optional<QString> defaultRemark;
    std::optional<qint64> defaultTradeType;
};

// The values of the trade dialog: every field as the text the user typed, the trade type and date, and how
// far each plan price lies from the current price. Confirming hands a partial trade row to the caller's
// callback; checking, storing and closing are the caller's.
class StockTradeForm : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by StockTradeDialog")
    Q_PROPERTY(QString currentPrice READ currentPrice CONSTANT)
    Q_PROPERTY(bool editing READ editing CONSTANT)
    Q_PROPERTY(QString titleKey READ titleKey CONSTANT)
    Q_PROPERTY(int tradeType READ tradeType NOTIFY tradeTypeChanged)
    Q_PROPERTY(QDateTime tradeDate READ tradeDate NOTIFY tradeDateChanged)
    Q_PROPERTY(QDate tradeDay READ tradeDay NOTIFY tradeDateChanged)
    Q_PROPERTY(QString tradeDateText READ tradeDateText NOTIFY tradeDateChanged)
    Q_PROPERTY(int tradeYear READ tradeYear NOTIFY tradeDateChanged)
    Q_PROPERTY(int tradeMonth READ tradeMonth NOTIFY tradeDateChanged)
    Q_PROPERTY(int tradeDayOfMonth READ tradeDayOfMonth NOTIFY tradeDateChanged)
    Q_PROPERTY(QDate firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDate lastDate READ lastDate CONSTANT)
    Q_PROPERTY(QString openPrice READ openPrice WRITE setOpenPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString openShares READ openShares WRITE setOpenShares NOTIFY fieldsChanged)
    Q_PROPERTY(QString closePrice READ closePrice WRITE setClosePrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString closeShares READ closeShares WRITE setCloseShares NOTIFY fieldsChanged)
    Q_PROPERTY(QString planBuyPrice READ planBuyPrice WRITE setPlanBuyPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString planSalePrice READ planSalePrice WRITE setPlanSalePrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString remark READ remark WRITE setRemark NOTIFY fieldsChanged)
    Q_PROPERTY(double planBuyPoints READ planBuyPoints NOTIFY pointsChanged)
    Q_PROPERTY(double planSalePoints READ planSalePoints NOTIFY pointsChanged)
    Q_PROPERTY(QString planBuyLabelKey READ planBuyLabelKey NOTIFY tradeTypeChanged)
    Q_PROPERTY(QString planSaleLabelKey READ planSaleLabelKey NOTIFY tradeTypeChanged)
    Q_PROPERTY(QString planBuyPercent READ planBuyPercent NOTIFY pointsChanged)
    Q_PROPERTY(QString planSalePercent READ planSalePercent NOTIFY pointsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    // True when the caller took the row (it stores it and closes the dialog with form->close()): further
    // confirms are ignored until form->release(). False leaves the dialog as it is (for example after a
    // toast about a missing value).
    using SaveCallback = std::function<bool(const StockTradesCompanion &row, StockTradeForm *form)>;

    // The present moment for a new trade; tests put their own clock.
    using Clock = std::function<QDateTime()>;

    explicit StockTradeForm(const QString &currentPrice, const std::optional<StockTrade> &existingTrade,
                            SaveCallback onSave, const StockTradeDefaults &defaults = {}, Clock clock = {},
                            QObject *parent = nullptr);

    QString currentPrice() const { return m_currentPrice; }
    bool editing() const { return m_existing.has_value(); }
    QString titleKey() const;
    int tradeType() const { return int(m_tradeType); }
    // The trade date as a local date-time.
    QDateTime tradeDate() const { return m_tradeDate; }
    QDate tradeDay() const { return m_tradeDate.date(); }
    QString tradeDateText() const;
    int tradeYear() const { return m_tradeDate.date().year(); }
    int tradeMonth() const { return m_tradeDate.date().month(); }
    int tradeDayOfMonth() const { return m_tradeDate.date().day(); }
    // The range the date picker offers.
    static QDate firstDate() { return QDate(2000, 1, 1); }
    static QDate lastDate() { return QDate(2100, 1, 1); }

    QString openPrice() const { return m_openPrice; }
    QString openShares() const { return m_openShares; }
    QString closePrice() const { return m_closePrice; }
    QString closeShares() const { return m_closeShares; }
    QString planBuyPrice() const { return m_planBuyPrice; }
    QString planSalePrice() const { return m_planSalePrice; }
    QString remark() const { return m_remark; }
    void setOpenPrice(const QString &text);
    void setOpenShares(const QString &text);
    void setClosePrice(const QString &text);
    void setCloseShares(const QString &text);
    void setPlanBuyPrice(const QString &text);
    void setPlanSalePrice(const QString &text);
    void setRemark(const QString &text);

    // (plan − current) / current, 0 without both numbers or with a current price of 0.
    double planBuyPoints() const { return m_planBuyPoints; }
    double planSalePoints() const { return m_planSalePoints; }
    QString planBuyLabelKey() const;
    QString planSaleLabelKey() const;
    // The distance × 100 with one decimal and "%", empty when the distance is 0.
    QString planBuyPercent() const { return percentOf(m_planBuyPoints); }
    QString planSalePercent() const { return percentOf(m_planSalePoints); }
    static QString percentOf(double points);

    bool busy() const { return m_busy; }

    // "buy" sets type 0, "sale" type 1.
    Q_INVOKABLE void selectType(int tradeType);
    // A date chosen in the picker: its midnight replaces the trade date. Dates outside the picker's range
    // are refused.
    Q_INVOKABLE void pickDate(QDate date);
    // The same by year, month (1 to 12) and day.
    Q_INVOKABLE void pickDay(int year, int month, int day) { pickDate(QDate(year, month, day)); }

    // The partial row of the present values.
    StockTradesCompanion companion() const;
    // The confirm button: hands the row to the callback unless an earlier row is still being stored.
    Q_INVOKABLE void confirm();
    // Lets confirm hand over a row again (the caller could not store the last one).
    Q_INVOKABLE void release();
    // The dialog that shows the form (0 when none); closing it hands nothing over.
    int dialogId() const { return m_dialogId; }
    void setDialogId(int id) { m_dialogId = id; }
    Q_INVOKABLE void close();

Q_SIGNALS:
    void tradeTypeChanged();
    void tradeDateChanged();
    void fieldsChanged();
    void pointsChanged();
    void busyChanged();

private:
    void setText(QString &field, const QString &text, bool plan);
    void updatePlanPricePoints();

    QString m_currentPrice;
    std::optional<StockTrade> m_existing;
    SaveCallback m_onSave;
    qint64 m_tradeType = 0; // 0 or 1, as the chips show it
    qint64 m_storedType = 0; // the trade's own (or the default) type
    QDateTime m_tradeDate;
    QString m_openPrice;
    QString m_openShares;
    QString m_closePrice;
    QString m_closeShares;
    QString m_planBuyPrice;
    QString m_planSalePrice;
    QString m_remark;
    double m_planBuyPoints = 0;
    double m_planSalePoints = 0;
    bool m_busy = false;
    int m_dialogId = 0;
};
