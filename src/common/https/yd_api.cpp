/*
 * Turns stock codes into one GET to the quote service and its answer into StockTxModel values.
 * requestStockData builds the address through stockSymbol and baseUrl, bounds the reply with
 * ReplyLimit, and hands the finished body to modelsFromAnswer, which decodes GBK and cuts the text
 * into records. quoteOf then reads fields by position, with the ratio positions picked by market.
 * Throughout, a missing optional means failure or absence, while an empty list means an answer
 * that holds no quotes. parseTencentStockData runs the same record parser on text that is already
 * decoded and returns maps.
 */
#include "common/https/yd_api.h"

#include "common/global_service.h"
#include "common/https/gbk_text.h"
#include "common/https/reply_limit.h"
#include "common/numbers.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QUrl>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Compares with '0' to '9' rather than using QChar::isDigit, which also accepts the digits of
// other scripts. An empty text is refused.
bool isAsciiDigits(QStringView t)
{
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return !t.isEmpty();
}

bool isAsciiLettersAndDots(QStringView t)
{
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '.'))
            return false;
    }
    return !t.isEmpty();
}

// Record keys later reach pages, addresses and file names: letters, digits, "." and "_" only.
bool isPlausibleSymbol(QStringView key)
{
    if (key.size() > 32)
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_'))
            return false;
    }
    return !key.isEmpty();
}

// P/E TTM, market value and P/B: integral numbers without decimals, others with two.
std::optional<QString> formatRatio(const QList<QStringView> &fields, int index)
{
    // The index is -1 for a market without known positions, and a short record may end before it;
    // both give an absent value, not an error.
    if (index < 0 || index >= fields.size())
        return std::nullopt;
    const QStringView field = fields.at(index);
    if (field.isEmpty())
        return std::nullopt;
    const std::optional<double> v = Numbers::parse(field);
    if (!v)
        return std::nullopt;
    // 12.00 becomes "12" and 12.345 keeps two decimals. Zero is replaced by a plain 0.0 because
    // -0.0 also compares equal to 0 and could otherwise keep its minus sign.
    if (*v == std::trunc(*v))
        return Numbers::toFixed(*v == 0 ? 0.0 : *v, 0);
    return Numbers::toFixed(*v, 2);
}

// Positions in a record split at "~", counted from 0; -1 marks a value that the market has no
// position for, which formatRatio turns into an absent one.
struct FieldIndexes
{
    int peTtm = -1;
    int marketCap = -1;
    int pb = -1;
};

FieldIndexes indexesFor(QStringView market)
{
    if (market == u"sh" || market == u"sz" || market == u"bj")
        return {39, 45, 46};
    if (market == u"us")
        return {39, 45, 51};
    if (market == u"hk")
        return {57, 45, 58};
    // An unknown market leaves the three ratios absent; name and price are still read, since
    // quoteOf takes them from fixed positions.
    return {};
}

// The test is case-sensitive and looks at the first two characters alone: "usAAPL" gives "us",
// "USAAPL" gives "unknown".
QString marketOf(QStringView key)
{
    const QStringView p = key.left(2);
    for (const char16_t *m : {u"sh", u"sz", u"bj", u"hk", u"us"}) {
        if (p == QStringView(m))
            return p.toString();
    }
    return QStringLiteral("unknown");
}

// Calls f(key, body) for each record `v_KEY="BODY"` of the text, in order, as the pattern
// v_([^=]+)="([^"]+)" finds them: KEY is everything up to the next "=", BODY everything up to the next
// quote, neither empty; after a record the search goes on behind its closing quote. A start that is none
// fails at its "=", and so does every start before that "=": the search goes on behind it (linear time).
template<class F>
void forEachRecord(QStringView text, F &&f)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype start = text.indexOf(u"v_", from);
        if (start < 0)
            return;
        const qsizetype eq = text.indexOf(u'=', start + 2);
        if (eq < 0)
            return; // no later start has an "=" either
        // Moved on before the checks below, so that each "continue" resumes behind this "=" and
        // the loop cannot stall on the same start.
        from = eq + 1;
        if (eq == start + 2 || eq + 1 >= text.size() || text.at(eq + 1) != u'"')
            continue;
        const qsizetype close = text.indexOf(u'"', eq + 2);
        if (close < 0)
            return; // nor a closing quote
        if (close == eq + 2)
            continue;
        // For v_sh600519="1~N" at position 0, eq is 10: the key is the 8 characters from 2, the
        // body starts at 12. Both are views into text, so f must copy what it keeps.
        f(text.sliced(start + 2, eq - start - 2), text.sliced(eq + 2, close - eq - 2));
        from = close + 1;
    }
}

// The quote of one record, or nothing when it is none (a key that is no symbol, fewer than four fields).
std::optional<StockTxModel> quoteOf(QStringView key, QStringView body)
{
    if (!isPlausibleSymbol(key))
        return std::nullopt;
    // "1~Name~600519~10.50" splits into four fields, the fewest that make at(1) and at(3) below
    // valid. The ratio positions may lie beyond the end; formatRatio checks them itself.
    const QList<QStringView> fields = body.split(u'~');
    if (fields.size() < 4)
        return std::nullopt;
    StockTxModel m;
    const QString market = marketOf(key);
    QString price = fields.at(3).toString();
    // Hong Kong prices are cut to two decimals, "320.400" to "320.40"; a price that does not parse
    // stays as it was sent.
    if (key.startsWith(u"hk")) {
        if (const std::optional<double> v = Numbers::parse(price))
            price = Numbers::toFixed(*v, 2);
    }
    const FieldIndexes idx = indexesFor(market);
    m.marketType = market;
    m.name = fields.at(1).toString();
    m.code = key.toString();
    m.currentPrice = std::move(price);
    m.peRatioTtm = formatRatio(fields, idx.peTtm);
    m.pbRatio = formatRatio(fields, idx.pb);
    m.totalMarketCap = formatRatio(fields, idx.marketCap);
    return m;
}

QList<StockTxModel> quotesOf(QStringView text)
{
    QList<StockTxModel> out;
    forEachRecord(text, [&out](QStringView key, QStringView body) {
        if (std::optional<StockTxModel> m = quoteOf(key, body))
            out.append(std::move(*m));
    });
    return out;
}

} // namespace

QString YdApi::defaultBaseUrl()
{
    return QStringLiteral("https://qt.gtimg.cn");
}

YdApi &YdApi::instance()
{
    return *Registry::global().findOrPut<YdApi>([] { return new YdApi; });
}

YdApi::YdApi(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
}

YdApi::~YdApi() = default;

// The setting is read at each call, so a changed one takes effect with the next request. Trailing
// slashes go because buildStockUrl adds its own; a setting of nothing but slashes ends up empty
// and gives the default.
QString YdApi::baseUrl() const
{
    if (!m_baseUrl.isEmpty())
        return m_baseUrl;
    const GlobalService *settings = GlobalService::to();
    QString stored = settings ? settings->quoteServiceUrl() : QString();
    while (stored.endsWith(u'/'))
        stored.chop(1);
    return stored.isEmpty() ? defaultBaseUrl() : stored;
}

// An empty or blank address, or one of slashes alone, removes the override, and baseUrl() turns to
// the setting again.
void YdApi::setBaseUrl(const QString &url)
{
    m_baseUrl = url.trimmed();
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
}

QString YdApi::stockSymbol(const QString &code)
{
    const QString t = code.trimmed();
    // For six digits the leading ones choose the exchange: 600519 gives sh600519, 000001 gives
    // sz000001, 920002 gives bj920002. Other six-digit codes match no later rule either and come
    // back without a prefix.
    if (t.size() == 6 && isAsciiDigits(t)) {
        const QChar first = t.at(0);
        if (first == u'6' || first == u'5')
            return QLatin1String("sh") + t;
        if (first == u'0' || first == u'3' || first == u'1')
            return QLatin1String("sz") + t;
        if (t.startsWith(u"92"))
            return QLatin1String("bj") + t;
    }
    if (t.size() >= 1 && t.size() <= 5 && isAsciiDigits(t))
        return QLatin1String("hk") + t.rightJustified(5, u'0');
    const QString lower = t.toLower();
    if (lower.startsWith(u"us"))
        return QLatin1String("us") + t.mid(2).toUpper();
    if (isAsciiLettersAndDots(t))
        return QLatin1String("us") + t.toUpper();
    // Reached by codes that already carry a market prefix and digits, such as "SH600519", which
    // becomes "sh600519".
    return lower;
}

QString YdApi::buildStockUrl(const QStringList &codes) const
{
    QStringList symbols;
    symbols.reserve(codes.size());
    // Each symbol is encoded before joining, so a comma inside a code becomes %2C and cannot pass
    // for a separator.
    for (const QString &code : codes)
        symbols.append(QString::fromLatin1(QUrl::toPercentEncoding(stockSymbol(code))));
    return baseUrl() + QLatin1String("/q=") + symbols.join(u',');
}

YdApi::Records YdApi::parseTencentStockData(const QString &text)
{
    Records out;
    for (const StockTxModel &m : quotesOf(text)) {
        QVariantMap map;
        // Kept in a named map because both iterators of the loop must come from the same object.
        const QVariantMap all = m.toJson();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (!it->isNull())
                map.insert(it.key(), *it);
        }
        out.append(map);
    }
    return out;
}

std::optional<QList<StockTxModel>> YdApi::modelsFromAnswer(const QByteArray &body)
{
    // A body that decodes to nothing (empty, or white space only) holds no record: an empty list.
    if (body.trimmed().isEmpty())
        return QList<StockTxModel>();
    const std::optional<QString> text = GbkText::decode(body);
    if (!text)
        return std::nullopt;
    return quotesOf(*text);
}

QFuture<std::optional<QList<StockTxModel>>> YdApi::requestStockData(const QStringList &stockCodes)
{
    // QPromise cannot be copied, so a shared pointer lets the slot keep it alive after this
    // function returns. If the client is destroyed first, the slot goes with it and the future
    // ends cancelled, without a result.
    auto promise = std::make_shared<QPromise<std::optional<QList<StockTxModel>>>>();
    QFuture<std::optional<QList<StockTxModel>>> future = promise->future();
    promise->start();
    if (stockCodes.isEmpty()) {
        // Nothing to ask for: no request, an empty list.
        promise->addResult(QList<StockTxModel>());
        promise->finish();
        return future;
    }

    const QString address = buildStockUrl(stockCodes);
    std::fprintf(stdout, "%s\n", address.toUtf8().constData());
    std::fflush(stdout);

    QNetworkRequest request{QUrl(address)};
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_network->get(request);
    // Applied right after get(), before control returns to the event loop, so that no part of the
    // body arrives unwatched. The slot must then fetch the body through ReplyLimit::body, as the
    // reply itself has been drained.
    ReplyLimit::apply(reply, ReplyLimit::kQuoteBytes, m_deadlineMs);
    connect(reply, &QNetworkReply::finished, this, [reply, promise] {
        // Deferred, because the reply is still emitting its signal here.
        reply->deleteLater();
        std::optional<QList<StockTxModel>> result;
        // Without an HTTP answer the attribute is invalid and toInt() gives 0, which fails the
        // range test below.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            result = modelsFromAnswer(ReplyLimit::body(reply));
        }
        // Still unset after a transport error, a status outside 200 to 299 or a body that does not
        // decode, so one toast covers the three cases.
        if (!result)
            YdHud::showToastSerTXError();
        promise->addResult(result);
        promise->finish();
    });
    return future;
}
