#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One information page about a stock: an outside page whose address carries the code, or a local HTML
// page that receives it.
struct StockExtLink
{
    QString id;       // the key in the cache
    QString label;    // fixed Chinese label: the button's tooltip and the web page's title
    int icon = 0;     // code point in the line-icon font
    QString url;      // outside page: the template from its path on ("xxxxxx" stands for the code);
                      // local page: the asset path of its HTML file
    bool isAsset = false;
    bool upperPrefix = false;  // SH600000
    bool lowerPrefix = false;  // sh600000
    bool suffixMarket = false; // 600000.SH; none set: 600000
};

// The fixed table of outside stock pages, which stocks they apply to, building one page for one stock,
// and the user's order and choice of pages (kept in the cache box).
class StockExtLinks
{
public:
    // The table in its default order.
    static const QList<StockExtLink> &links();
    static QStringList defaultSelection();

    // "sh", "sz" and "bj" symbols but the funds ("sh5", "sz1"); case-sensitive.
    static bool isAStock(const QString &symbol);
    static std::optional<StockExtLink> byId(const QString &id);

    // Every id, in the user's order: the stored ids that name a page, then the missing ones in table order.
    static QStringList orderedIds();
    // The chosen ids (the default choice when none is stored) in the order of orderedIds().
    static QStringList selectedIds();
    static void saveOrderedIds(const QStringList &ids);
    static void saveSelectedIds(const QStringList &ids);

    // The scheme and host of an outside page: the setting "stockExtLinkHost_" + id, else the default.
    static QString hostKey(const QString &id);
    static QString defaultHost(const QString &id);
    static QString hostOf(const StockExtLink &link);

    // The code form that the page's template takes (SH600000, sh600000, 600000.SH or 600000), with the
    // code percent-encoded when asked; the market prefix of an A-share needs no encoding.
    static QString codeForm(const StockExtLink &link, const QString &symbol, bool percentEncoded = false);
    // The full address of an outside page for the symbol.
    static QString outsideAddress(const StockExtLink &link, const QString &symbol);
    // The HTML text with the script that gives the page window.APP_STOCK_CODE (a JSON string literal,
    // "<" escaped), after the first "<head>" or, without one, as the first line.
    static QString injectCode(const QString &html, const QString &code);

    // The address of an outside page or the HTML text of a local page for the symbol; none when the symbol
    // is not an A-share. A local page that cannot be read fails the future.
    static QFuture<std::optional<QString>> buildLoadResource(const StockExtLink &link, const QString &symbol);
};
