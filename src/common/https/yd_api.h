#pragma once

#include "common/https/reply_limit.h"
#include "model/stock_tx_model.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QNetworkAccessManager;

// The client of the real-time quote service: one GET for all codes, the GBK answer cut into one record
// per symbol.
class YdApi : public QObject
{
    Q_OBJECT
public:
    using Records = QList<QVariantMap>;

    static constexpr int kDefaultTimeoutMs = 15000;
    static QString defaultBaseUrl();

    // The instance of the run, made on first use.
    static YdApi &instance();

    explicit YdApi(QObject *parent = nullptr);
    ~YdApi() override;

    // The quote service's address (scheme, host and port): the one set here, else the setting, else the
    // default.
    QString baseUrl() const;
    void setBaseUrl(const QString &url);
    // The request gives up when nothing arrived for this long.
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The request gives up when it has run for this long, however much arrives.
    int deadlineMs() const { return m_deadlineMs; }
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }

    // The market symbol of a code as typed or stored (600519 → sh600519, 700 → hk00700, aapl → usAAPL).
    static QString stockSymbol(const QString &code);
    // The address for the codes: base, "/q=", the percent-encoded symbols joined by ",".
    QString buildStockUrl(const QStringList &codes) const;
    // The record maps of an answer, in answer order; absent values are left out of a map.
    static Records parseTencentStockData(const QString &text);

    // The quotes of an answer body (GBK): an empty list when the body holds no record (an empty body too),
    // nothing when it is damaged.
    static std::optional<QList<StockTxModel>> modelsFromAnswer(const QByteArray &body);

    // One quote per answer record, in answer order, or nothing when the request failed (after the one
    // toast "Tx" + "sererror": transport failure, bad status, stall, damaged text, an answer past its size
    // cap). An answer without records gives an empty list and no toast; no codes send no request.
    QFuture<std::optional<QList<StockTxModel>>> requestStockData(const QStringList &stockCodes);

private:
    QNetworkAccessManager *m_network = nullptr;
    QString m_baseUrl;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_deadlineMs = ReplyLimit::kQuoteDeadlineMs;
};
