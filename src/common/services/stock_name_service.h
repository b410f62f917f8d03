#pragma once

#include "common/services/stock_name_map.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

// The list of all mainland A-share codes with their names: fetched page by page from the listing
// service, kept in the key-value cache and in memory. It serves code suggestions, finding a stock code in
// shared text, and the full refresh.
class StockNameService
{
public:
    using Progress = std::function<void(int page, int entries)>;
    using Suggestion = std::pair<QString, QString>; // code, name

    static constexpr int kPageSize = 100;
    static constexpr int kMaxPages = 100;
    static constexpr int kMaxSuggestions = 20;
    static constexpr int kDefaultTimeoutMs = 15000;
    // Code detection's name search looks at this many characters at the head of the text; the other steps
    // look at all of it.
    static constexpr qsizetype kMaxNameScanText = 4096;

    // The listing service's address (scheme, host and port): the one set here, else the setting, else the
    // default.
    static QString defaultBaseUrl();
    static QString baseUrl();
    static void setBaseUrl(const QString &url);
    // Connect and receive time-out of every page request.
    static int timeoutMs();
    static void setTimeoutMs(int ms);
    // A page's request gives up when it has run for this long, however much arrives.
    static int deadlineMs();
    static void setDeadlineMs(int ms);
    static QString pageUrl(int page);

    // Every page until a stop rule holds; entries of the pages read before a failure are kept.
    // onProgress (when given) runs after each page with the page number and the entries so far.
    static QFuture<StockNameMap> fetchAllAShareStocks(Progress onProgress = {});
    // Fetches the whole list; a result with entries replaces the cached map, its time and the memory copy.
    static QFuture<StockNameMap> refreshStockMap(Progress onProgress = {});

    // The memory copy, else the cached map (which becomes the memory copy when it has entries). Only
    // entries with a six-digit code and a name are kept, from the service and from the cache.
    static StockNameMap cachedStockMap();
    // The time of the last refresh with entries; nothing when unknown or unreadable.
    static std::optional<QDateTime> lastUpdateTime();
    // A stored time read leniently: ISO 8601 date, optional time with any fraction and optional zone.
    static std::optional<QDateTime> parseTime(const QString &text);
    // Forgets the memory copy, so that the next read goes to the cache again.
    static void resetMemoryCopy();

    // At most 20 suggestions: codes beginning with the query, names beginning with it, codes containing
    // it, names containing it; each group in map order.
    static QList<Suggestion> search(const QString &query);
    static QList<Suggestion> search(const StockNameMap &map, const QString &query);

    // A stock code found in free text (Hong Kong form, six-digit run, bracketed code, then a known name).
    static std::optional<QString> detectStockCode(const QString &text);
    static std::optional<QString> detectStockCode(const StockNameMap &map, const QString &text);

    // A listing page's elements as (code, name) pairs, or nothing when the body is not a listing;
    // elementCount receives the number of elements, counting those without a usable code and name.
    static std::optional<QList<Suggestion>> parsePage(const QString &body, qsizetype *elementCount);
};
