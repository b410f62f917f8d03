#pragma once

#include "common/database/tables.h"

#include <QJsonArray>
#include <QLatin1String>
#include <QList>
#include <QString>

#include <optional>

// Stock links in rich texts: the "link" attribute "pelomar://stock/" + the stock's code.
class StockLinkUtils
{
public:
    static constexpr QLatin1String stockLinkPrefix{"pelomar://stock/"};

    // The code of a stock link: the text after the prefix when `link` begins with it (exactly, in its case).
    static std::optional<QString> parseStockCodeFromLink(const QString &link);
    static QString stockLink(const QString &code);

    // A new operation list in which every mention of a stock of `stocks` (by name or code) is a stock link
    // and no other stock link remains. `stocks` is every stored stock; the first of each code (in any case)
    // is used, and of equal names the one with the lowest id.
    static QJsonArray wrapStockCodesInDelta(const QJsonArray &ops, const QList<StockItem> &stocks);

private:
    struct _StockMatch
    {
        qsizetype start = 0;
        qsizetype end = 0; // exclusive
        qsizetype stock = 0; // index into the stock list
    };
    struct _TextSegment
    {
        QString text;
        bool isStock = false;
        QString code;
    };
    struct Candidate
    {
        QString name;
        QString code;
        qint64 id = 0;
    };

    static QJsonArray _clearStockCodeLinks(const QJsonArray &ops);
    static QList<_TextSegment> _splitTextWithStocks(const QString &text, const QList<Candidate> &byCode,
                                                    const QList<Candidate> &byName);
};
