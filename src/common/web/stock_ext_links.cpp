#include "common/web/stock_ext_links.h"

#include "common/global_service.h"
#include "utils/yd_cache.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QUrl>

#include <stdexcept>

namespace {

const QString kCodeMark = QStringLiteral("xxxxxx");

StockExtLink outside(const char *id, const char16_t *label, int icon, const char *path, int form = 0)
{
    StockExtLink l;
    l.id = QString::fromLatin1(id);
    l.label = QString::fromUtf16(label);
    l.icon = icon;
    l.url = QString::fromLatin1(path);
    l.upperPrefix = form == 1;
    l.lowerPrefix = form == 2;
    l.suffixMarket = form == 3;
    return l;
}

StockExtLink local(const char *id, const char16_t *label, int icon, const char *asset)
{
    StockExtLink l = outside(id, label, icon, asset);
    l.isAsset = true;
    return l;
}

QStringList textsOf(const QVariantList &list)
{
    QStringList texts;
    texts.reserve(list.size());
    for (const QVariant &v : list)
        texts << v.toString();
    return texts;
}

// The code as a JavaScript string literal that cannot end the script element it stands in.
QString scriptLiteral(const QString &code)
{
    const QByteArray json = QJsonDocument(QJsonArray{code}).toJson(QJsonDocument::Compact);
    QString literal = QString::fromUtf8(json.mid(1, json.size() - 2));
    literal.replace(u'<', QStringLiteral("\\u003c"));
    literal.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    literal.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return literal;
}

} // namespace

const QList<StockExtLink> &StockExtLinks::links()
{
    static const QList<StockExtLink> table = {
        outside("kline_baidu", u"k线百", 61099, "/pages/quote/quote?market=ab&type=stock&code=xxxxxx"),
        local("jiankuan", u"简况", 60030, "assets/html/jiankuan.html"),
        outside("saolei_ths", u"扫雷同", 61696, "/thslc/editor/view/433f6d9Ac0?code=xxxxxx"),
        outside("saolei_essence", u"扫雷安", 61516,
                "/zixun/sweep-car/index.html#/pages/sweepDetails/index?StockCode=xxxxxx"),
        local("gainian_ths", u"概念同", 60163, "assets/html/gainiantong.html"),
        outside("dashi_em", u"大事东", 60197, "/html/detail.html?fc=xxxxxx#/gsds", 1),
        outside("fenxi_stockstar", u"分析研", 60621, "/search/stock/stockanalyse/xxxxxx"),
        outside("zongping_ths", u"综评同", 60042, "/advancediagnosestock/html/xxxxxx/index.html"),
        outside("zongping_em", u"综评东", 60042, "/znzg/stockDiagnosis?stockCode=xxxxxx", 3),
        outside("zongping_sina", u"综评新", 60042, "/app/zg_detail_2023.shtml?symbol=xxxxxx&isBlackTheme=1", 2),
        outside("caiwu_ths", u"财务同", 61281, "/astockph/briefinfo/financen.html?code=xxxxxx"),
    };
    return table;
}

QStringList StockExtLinks::defaultSelection()
{
    return {QStringLiteral("kline_baidu"), QStringLiteral("jiankuan"), QStringLiteral("saolei_ths")};
}

bool StockExtLinks::isAStock(const QString &symbol)
{
    const bool market = symbol.startsWith(QLatin1String("sh")) || symbol.startsWith(QLatin1String("sz"))
        || symbol.startsWith(QLatin1String("bj"));
    return market && !symbol.startsWith(QLatin1String("sh5")) && !symbol.startsWith(QLatin1String("sz1"));
}

std::optional<StockExtLink> StockExtLinks::byId(const QString &id)
{
    for (const StockExtLink &l : links()) {
        if (l.id == id)
            return l;
    }
    return std::nullopt;
}

QStringList StockExtLinks::orderedIds()
{
    QStringList all;
    for (const StockExtLink &l : links())
        all << l.id;
    const std::optional<QVariantList> stored = YdCache::get<QVariantList>(CacheKeys::stock_ext_link_order);
    if (!stored)
        return all;
    QStringList ordered;
    for (const QString &id : textsOf(*stored)) {
        if (all.contains(id) && !ordered.contains(id))
            ordered << id;
    }
    for (const QString &id : all) {
        if (!ordered.contains(id))
            ordered << id;
    }
    return ordered;
}

QStringList StockExtLinks::selectedIds()
{
    const std::optional<QVariantList> stored = YdCache::get<QVariantList>(CacheKeys::stock_ext_link_selection);
    const QStringList chosenList = stored ? textsOf(*stored) : defaultSelection();
    const QSet<QString> chosen(chosenList.begin(), chosenList.end());
    QStringList selected;
    for (const QString &id : orderedIds()) {
        if (chosen.contains(id))
            selected << id;
    }
    return selected;
}

void StockExtLinks::saveOrderedIds(const QStringList &ids)
{
    YdCache::set(CacheKeys::stock_ext_link_order, ids);
}

void StockExtLinks::saveSelectedIds(const QStringList &ids)
{
    YdCache::set(CacheKeys::stock_ext_link_selection, ids);
}

QString StockExtLinks::hostKey(const QString &id)
{
    return QStringLiteral("stockExtLinkHost_") + id;
}

QString StockExtLinks::defaultHost(const QString &id)
{
    static const QHash<QString, QString> hosts = {
        {QStringLiteral("kline_baidu"), QStringLiteral("https://gushitong.baidu.com")},
        {QStringLiteral("saolei_ths"), QStringLiteral("https://eq.10jqka.com.cn")},
        {QStringLiteral("saolei_essence"), QStringLiteral("https://m.essence.com.cn")},
        {QStringLiteral("dashi_em"), QStringLiteral("https://emh5.eastmoney.com")},
        {QStringLiteral("fenxi_stockstar"), QStringLiteral("https://m.stockstar.com")},
        {QStringLiteral("zongping_ths"), QStringLiteral("https://vaserviece.10jqka.com.cn")},
        {QStringLiteral("zongping_em"), QStringLiteral("https://emrnweb.eastmoney.com")},
        {QStringLiteral("zongping_sina"), QStringLiteral("https://gu.sina.cn")},
        {QStringLiteral("caiwu_ths"), QStringLiteral("https://basic.10jqka.com.cn")},
    };
    return hosts.value(id);
}

QString StockExtLinks::hostOf(const StockExtLink &link)
{
    const GlobalService *settings = GlobalService::to();
    QString host = settings ? settings->storedAddress(hostKey(link.id)) : QString();
    if (host.isEmpty())
        host = defaultHost(link.id);
    while (host.endsWith(u'/'))
        host.chop(1);
    return host;
}

QString StockExtLinks::codeForm(const StockExtLink &link, const QString &symbol, bool percentEncoded)
{
    const QString market = symbol.left(2);
    const QString code = percentEncoded ? QString::fromLatin1(QUrl::toPercentEncoding(symbol.mid(2)))
                                        : symbol.mid(2);
    if (link.upperPrefix)
        return market.toUpper() + code;
    if (link.lowerPrefix)
        return market.toLower() + code;
    if (link.suffixMarket)
        return code + u'.' + market.toUpper();
    return code;
}

QString StockExtLinks::outsideAddress(const StockExtLink &link, const QString &symbol)
{
    QString path = link.url;
    path.replace(kCodeMark, codeForm(link, symbol, true));
    return hostOf(link) + path;
}

QString StockExtLinks::injectCode(const QString &html, const QString &code)
{
    const QString script =
        QStringLiteral("<script>window.APP_STOCK_CODE=") + scriptLiteral(code) + QStringLiteral(";</script>");
    const QString head = QStringLiteral("<head>");
    const qsizetype at = html.indexOf(head);
    if (at < 0)
        return script + u'\n' + html;
    QString out = html;
    out.replace(at, head.size(), head + u'\n' + script);
    return out;
}

QFuture<std::optional<QString>> StockExtLinks::buildLoadResource(const StockExtLink &link, const QString &symbol)
{
    if (!isAStock(symbol))
        return QtFuture::makeReadyFuture(std::optional<QString>());
    if (!link.isAsset)
        return QtFuture::makeReadyFuture(std::optional<QString>(outsideAddress(link, symbol)));
    QFile file(QStringLiteral(":/") + link.url);
    if (!file.open(QIODevice::ReadOnly)) {
        return QtFuture::makeExceptionalFuture<std::optional<QString>>(std::make_exception_ptr(
            std::runtime_error("cannot read the local page " + link.url.toStdString())));
    }
    const QString html = QString::fromUtf8(file.readAll());
    return QtFuture::makeReadyFuture(std::optional<QString>(injectCode(html, symbol.mid(2))));
}
