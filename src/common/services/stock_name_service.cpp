/*
 * Keeps the list of stock codes and names and answers questions from it. refreshStockMap downloads
 * the list page by page through NamePager and stores a non-empty result in the persistent cache
 * and in memory. search and detectStockCode read it through cachedStockMap, or take a map from the
 * caller. The address, the time limits and the memory copy are shared in one State object in the
 * registry, so a change to them applies to every later call.
 */
#include "common/services/stock_name_service.h"

#include "common/global_service.h"
#include "common/https/gbk_text.h"
#include "common/https/reply_limit.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>
#include <memory>

namespace {

// An empty baseUrl means none was set, and an empty memoryCopy means that no usable list has been
// read yet.
struct State
{
    QString baseUrl;
    int timeoutMs = StockNameService::kDefaultTimeoutMs;
    int deadlineMs = ReplyLimit::kListingDeadlineMs;
    std::optional<StockNameMap> memoryCopy;
};

// Kept in the application's registry, so that it goes with the run and tests can reset it.
State &state()
{
    return *Registry::global().findOrPut<State>([] { return new State; });
}

// A JSON value as text: strings as they are, whole numbers without a fraction; null gives nothing.
std::optional<QString> jsonText(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // The limit is 2^53, below which a double holds every whole number exactly. A code sent as
        // the number 600519 thus becomes "600519", not "600519.0".
        if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0)
            return QString::number(qint64(d));
        // 17 significant digits are enough to tell any two doubles apart.
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return std::nullopt;
}

// A bare A-share code: six ASCII digits. Codes come back from search and detection as the stock editor's
// argument, so nothing else is kept, from the service or from the cache.
bool isStockCode(QStringView code)
{
    if (code.size() != 6)
        return false;
    for (const QChar c : code) {
        // Compared with the ASCII digits directly, since QChar::isDigit would also accept digits
        // of other scripts.
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

StockNameMap onlyStockCodes(const StockNameMap &map)
{
    StockNameMap out;
    for (const auto &[code, name] : map.entries()) {
        if (isStockCode(code) && !name.isEmpty())
            out.insert(code, name);
    }
    return out;
}

// The body as text by its declared charset: GBK family strictly, anything else as strict UTF-8.
std::optional<QString> bodyText(const QByteArray &body, const QByteArray &contentType)
{
    // Lower case makes the comparisons below independent of spelling: "text/html; charset=GBK"
    // gives "gbk". Without a charset the name is empty and the body is read as UTF-8.
    const QByteArray ct = contentType.toLower();
    const qsizetype at = ct.indexOf("charset=");
    QByteArray charset = at >= 0 ? ct.mid(at + 8) : QByteArray();
    // Cuts off further parameters first, then blanks, then a pair of quotes, so that
    // "charset="gb2312"; x=1" also gives gb2312.
    if (const qsizetype end = charset.indexOf(';'); end >= 0)
        charset.truncate(end);
    charset = charset.trimmed();
    if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
        charset = charset.mid(1, charset.size() - 2);
    if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "cp936")
        return GbkText::decode(body);
    // Stateless makes a character cut off at the end of the body an error instead of keeping it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(body);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// One refresh's paging: one client, one page at a time, deleted when done.
class NamePager : public QObject
{
public:
    explicit NamePager(StockNameService::Progress progress)
        : m_network(new QNetworkAccessManager(this))
        , m_progress(std::move(progress))
    {
        // Started at once, so the future handed out before the first request is already a running
        // one.
        m_promise.start();
    }

    QFuture<StockNameMap> future() { return m_promise.future(); }

    void requestPage()
    {
        QNetworkRequest request{QUrl(StockNameService::pageUrl(m_page))};
        request.setTransferTimeout(StockNameService::timeoutMs());
        QNetworkReply *reply = m_network->get(request);
        ReplyLimit::apply(reply, ReplyLimit::kListingPageBytes, StockNameService::deadlineMs());
        connect(reply, &QNetworkReply::finished, this, [this, reply] { onPage(reply); });
    }

private:
    // Handles one page and either asks for the next or finishes. Failures finish too: the future
    // then carries the names gathered so far, not an exception, and an empty map when the first
    // page fails.
    void onPage(QNetworkReply *reply)
    {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status < 200 || status >= 300)
            return finish();
        const std::optional<QString> text =
            bodyText(ReplyLimit::body(reply), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
        if (!text)
            return finish();
        // Counts all elements of the page, also those parsePage skips. Judging by the kept rows
        // would take a full page with one bad row for the last one.
        qsizetype elements = 0;
        const std::optional<QList<StockNameService::Suggestion>> rows = StockNameService::parsePage(*text, &elements);
        if (!rows || elements == 0)
            return finish();
        for (const auto &r : *rows)
            m_map.insert(r.first, r.second);
        if (m_progress)
            m_progress(m_page, int(m_map.size()));
        // A short page is the last one; kMaxPages stops the paging even if the service keeps
        // sending full pages.
        if (elements < StockNameService::kPageSize || m_page >= StockNameService::kMaxPages)
            return finish();
        ++m_page;
        requestPage();
    }

    void finish()
    {
        // The result is stored before finish, which lets the continuations run. deleteLater leaves
        // the pager alive until the reply handler that called this has returned.
        m_promise.addResult(m_map);
        m_promise.finish();
        deleteLater();
    }

    // A child of the pager, so it goes when the pager is deleted.
    QNetworkAccessManager *m_network;
    StockNameService::Progress m_progress;
    QPromise<StockNameMap> m_promise;
    StockNameMap m_map;
    int m_page = 1;
};

// Holds a complete bracketed class, so that patterns can put it in for %1 and add "?" or "*"
// directly behind it.
const QString &spaceClass()
{
    // JavaScript's \s: ASCII white space and the Unicode space separators.
    static const QString s = QStringLiteral(R"([\t\n\v\f\r \x{00A0}\x{1680}\x{2000}-\x{200A})")
                             + QStringLiteral(R"(\x{2028}\x{2029}\x{202F}\x{205F}\x{3000}\x{FEFF}])");
    return s;
}

} // namespace

QString StockNameService::defaultBaseUrl()
{
    return QStringLiteral("https://vip.stock.finance.sina.com.cn");
}

// The address set by setBaseUrl wins, then the one from the settings, then the default. Trailing
// slashes are cut because pageUrl appends a path that starts with one.
QString StockNameService::baseUrl()
{
    if (!state().baseUrl.isEmpty())
        return state().baseUrl;
    const GlobalService *settings = GlobalService::to();
    QString stored = settings ? settings->listingServiceUrl() : QString();
    while (stored.endsWith(u'/'))
        stored.chop(1);
    return stored.isEmpty() ? defaultBaseUrl() : stored;
}

// Setting an empty or blank address goes back to the settings' address.
void StockNameService::setBaseUrl(const QString &url)
{
    QString u = url.trimmed();
    while (u.endsWith(u'/'))
        u.chop(1);
    state().baseUrl = u;
}

int StockNameService::timeoutMs()
{
    return state().timeoutMs;
}

void StockNameService::setTimeoutMs(int ms)
{
    state().timeoutMs = ms;
}

int StockNameService::deadlineMs()
{
    return state().deadlineMs;
}

void StockNameService::setDeadlineMs(int ms)
{
    state().deadlineMs = ms;
}

QString StockNameService::pageUrl(int page)
{
    return baseUrl() + QStringLiteral("/quotes_service/api/json_v2.php/Market_Center.getHQNodeData?page=")
           + QString::number(page) + QStringLiteral("&num=") + QString::number(kPageSize)
           + QStringLiteral("&sort=symbol&asc=1&node=hs_a&_s_r_a=page");
}

// Tells three cases apart: nullopt for a body that is no JSON list, an empty list with a count of
// 0 for an empty body or "null", and otherwise the usable rows. elementCount must point to a
// number, as it is written in every case.
std::optional<QList<StockNameService::Suggestion>> StockNameService::parsePage(const QString &body,
                                                                               qsizetype *elementCount)
{
    *elementCount = 0;
    const QString trimmed = body.trimmed();
    if (trimmed.isEmpty() || trimmed == u"null")
        return QList<Suggestion>();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    const QJsonArray array = doc.array();
    *elementCount = array.size();
    QList<Suggestion> rows;
    rows.reserve(array.size());
    for (const QJsonValue &element : array) {
        // An element without a proper code and name is skipped and does not spoil the page.
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        const std::optional<QString> code = jsonText(o.value(u"code"));
        const std::optional<QString> name = jsonText(o.value(u"name"));
        if (code && name && isStockCode(*code) && !name->isEmpty())
            rows.append({*code, *name});
    }
    return rows;
}

// The future is taken before the first request. It stays valid after the pager has deleted itself,
// since promise and future share the result.
QFuture<StockNameMap> StockNameService::fetchAllAShareStocks(Progress onProgress)
{
    auto *pager = new NamePager(std::move(onProgress));
    QFuture<StockNameMap> f = pager->future();
    pager->requestPage();
    return f;
}

QList<StockNameService::Suggestion> StockNameService::search(const QString &query)
{
    return search(cachedStockMap(), query);
}

QList<StockNameService::Suggestion> StockNameService::search(const StockNameMap &map, const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || map.isEmpty())
        return {};
    // One list for each rank: code starts with the query, name starts with it, code contains it,
    // name contains it. The else-if chain puts an entry into its best rank only, so none appears
    // twice, and inside a rank the map's order stays.
    QList<Suggestion> buckets[4];
    for (const auto &[code, name] : map.entries()) {
        const QString c = code.toLower();
        const QString n = name.toLower();
        if (c.startsWith(q))
            buckets[0].append({code, name});
        else if (n.startsWith(q))
            buckets[1].append({code, name});
        else if (c.contains(q))
            buckets[2].append({code, name});
        else if (n.contains(q))
            buckets[3].append({code, name});
        if (buckets[0].size() >= kMaxSuggestions)
            break; // nothing later can come before these
    }
    QList<Suggestion> out;
    for (const auto &b : buckets) {
        for (const Suggestion &s : b) {
            // The limit holds across all ranks: lower ones only fill the places left over.
            if (out.size() >= kMaxSuggestions)
                return out;
            out.append(s);
        }
    }
    return out;
}

std::optional<QString> StockNameService::detectStockCode(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return detectStockCode(cachedStockMap(), text);
}

// Goes from the surest sign to the weakest and returns at the first hit: a number marked "hk", a
// run of six digits, a five-digit number in brackets, then a stock name. A later step can't
// overrule an earlier one.
std::optional<QString> StockNameService::detectStockCode(const StockNameMap &map, const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;

    // Matches "HK00700" as well as "0700.HK", giving "00700" and "0700": the digits are returned
    // as written. The look-arounds keep it from taking part of a longer number or word.
    static const QRegularExpression hk(
        QStringLiteral(R"re((?<![\da-z])hk%1?(\d{4,5})(?!\d)|(?<!\d)(\d{4,5})%1*[.．]%1*hk(?![a-z]))re")
            .arg(spaceClass()),
        QRegularExpression::CaseInsensitiveOption);
    // Only one of the two alternatives takes part in a match, so the digits are in group 1 or in
    // group 2.
    if (const QRegularExpressionMatch m = hk.match(text); m.hasMatch())
        return m.hasCaptured(1) ? m.captured(1) : m.captured(2);

    // Exactly six digits: a run of seven, such as part of a phone number, gives no match.
    static const QRegularExpression sixDigits(QStringLiteral(R"re((?<!\d)\d{6}(?!\d))re"));
    static const QRegularExpression aSharePrefix(QStringLiteral("^(60|68|00|30|4|8|15|51|56|58)"));
    QStringList runs;
    for (auto it = sixDigits.globalMatch(text); it.hasNext();)
        runs.append(it.next().captured(0));
    // All runs are looked up in the map before any is judged by its first digits. With "600999
    // 000001" and only 000001 in the map, the result is 000001, although 600999 comes first and
    // has a fitting prefix.
    for (const QString &r : runs) {
        if (map.contains(r))
            return r;
    }
    for (const QString &r : runs) {
        if (aSharePrefix.match(r).hasMatch())
            return r;
    }

    // The brackets and the leading 0 are both required, so "(00700)" gives "00700" while "(12345)"
    // gives nothing.
    static const QRegularExpression bracketed(
        QStringLiteral(R"re([(（]%1*(0\d{4})%1*[)）])re").arg(spaceClass()));
    if (const QRegularExpressionMatch m = bracketed.match(text); m.hasMatch())
        return m.captured(1);

    if (map.isEmpty())
        return std::nullopt;
    // The one step that costs per entry: it looks at the head of the text only.
    const QStringView head = QStringView(text).left(kMaxNameScanText);
    // Points into the map's own entries, which stay unchanged during the scan.
    const QString *best = nullptr;
    qsizetype bestLength = 0;
    for (const auto &[code, name] : map.entries()) {
        // The longest name wins, so a name that contains a shorter one is preferred; of equal
        // lengths the first in the map stays. Names of one character are passed over, as they
        // would turn up in unrelated text.
        if (name.size() >= 2 && name.size() > bestLength && head.contains(name)) {
            best = &code;
            bestLength = name.size();
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

QFuture<StockNameMap> StockNameService::refreshStockMap(Progress onProgress)
{
    return fetchAllAShareStocks(std::move(onProgress)).then([](const StockNameMap &map) {
        // An empty result leaves the stored list, its time and the memory copy as they were; the
        // caller still receives the empty map.
        if (!map.isEmpty()) {
            YdCache::set(QString(CacheKeys::all_ashare_stock_map), QVariant::fromValue(map.toCbor()));
            YdCache::set(QString(CacheKeys::all_ashare_stock_last_update),
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
            // Needs no onlyStockCodes, since parsePage has already kept only proper codes with a
            // name.
            state().memoryCopy = map;
        }
        return map;
    });
}

StockNameMap StockNameService::cachedStockMap()
{
    State &s = state();
    if (s.memoryCopy)
        return *s.memoryCopy;
    StockNameMap map;
    // The stored list is filtered again on reading, so that entries which would not pass today's
    // rule don't come back.
    if (const std::optional<QCborMap> stored = YdCache::get<QCborMap>(QString(CacheKeys::all_ashare_stock_map)))
        map = onlyStockCodes(StockNameMap::fromCbor(*stored));
    // An empty list is not remembered, so the next call looks into the cache again.
    if (!map.isEmpty())
        s.memoryCopy = map;
    return map;
}

std::optional<QDateTime> StockNameService::lastUpdateTime()
{
    const std::optional<QString> text = YdCache::get<QString>(QString(CacheKeys::all_ashare_stock_last_update));
    if (!text)
        return std::nullopt;
    return parseTime(*text);
}

// Always answers in local time. Text without a zone is taken as local, which fits the time
// refreshStockMap stores.
std::optional<QDateTime> StockNameService::parseTime(const QString &text)
{
    // ISO 8601 with or without fraction (of any length) and zone; a space may stand for the "T".
    static const QRegularExpression iso(
        QStringLiteral(R"re(^\s*([+-]?\d{4,6})-?(\d\d)-?(\d\d))re") // date
            + QStringLiteral(R"re((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)re") // time
            + QStringLiteral(R"re(\s*(Z|[+-]\d\d(?::?\d\d)?)?)?\s*$)re"), // zone
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks only the number of digits; whether month, day and hour exist is checked
    // by isValid below.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Brings the fraction to milliseconds: "5" becomes "500" and "123456" is cut to "123". With no
    // fraction it is "000", and other missing time parts read as 0.
    QString fraction = m.captured(7).left(3);
    while (fraction.size() < 3)
        fraction.append(u'0');
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), fraction.toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time);
    int offset = 0;
    if (zone.compare(u"z", Qt::CaseInsensitive) != 0) {
        // Without the colon "+05:30" and "+0530" are alike: 5 * 3600 + 30 * 60 = 19800 seconds.
        // For "+05" the minutes are empty and count as 0.
        const QString digits = QString(zone.mid(1)).remove(u':');
        offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
        if (zone.startsWith(u'-'))
            offset = -offset;
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset).toLocalTime();
}

// The next cachedStockMap call reads the persistent cache again, which is not touched here.
void StockNameService::resetMemoryCopy()
{
    state().memoryCopy.reset();
}
