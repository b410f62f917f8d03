#include "utils/stock_link_utils.h"

#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

const QLatin1String kInsert("insert");
const QLatin1String kAttributes("attributes");
const QLatin1String kLink("link");

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z');
}

bool isDigitAt(const QString &text, qsizetype i)
{
    return i >= 0 && i < text.size() && text[i] >= u'0' && text[i] <= u'9';
}

bool overlaps(qsizetype start, qsizetype end, qsizetype otherStart, qsizetype otherEnd)
{
    return start < otherEnd && otherStart < end;
}

} // namespace

std::optional<QString> StockLinkUtils::parseStockCodeFromLink(const QString &link)
{
    if (!link.startsWith(stockLinkPrefix, Qt::CaseSensitive))
        return std::nullopt;
    return link.mid(stockLinkPrefix.size());
}

QString StockLinkUtils::stockLink(const QString &code)
{
    return stockLinkPrefix + code;
}

QJsonArray StockLinkUtils::_clearStockCodeLinks(const QJsonArray &ops)
{
    QJsonArray out;
    for (const QJsonValue &v : ops) {
        const QJsonObject op = v.toObject();
        const QJsonValue attributes = op.value(kAttributes);
        const QJsonValue link = attributes.toObject().value(kLink);
        if (!v.isObject() || !attributes.isObject() || !link.isString()
            || !link.toString().startsWith(stockLinkPrefix)) {
            out.append(v);
            continue;
        }
        QJsonObject cleared;
        cleared.insert(kInsert, op.value(kInsert));
        QJsonObject rest = attributes.toObject();
        rest.remove(kLink);
        if (!rest.isEmpty())
            cleared.insert(kAttributes, rest);
        out.append(cleared);
    }
    return out;
}

QList<StockLinkUtils::_TextSegment> StockLinkUtils::_splitTextWithStocks(const QString &text,
                                                                          const QList<Candidate> &byCode,
                                                                          const QList<Candidate> &byName)
{
    if (byCode.isEmpty())
        return {_TextSegment{text, false, {}}};

    // Searches run on the text as written, case-insensitively where asked: a lower- or upper-cased copy can
    // differ in length ("İ") and its positions would cut the original in the wrong places.
    std::vector<_StockMatch> matches;
    std::vector<QString> codes; // by match
    auto found = [&](qsizetype start, qsizetype length, const QString &code) {
        matches.push_back({start, start + length, qsizetype(codes.size())});
        codes.push_back(code);
    };
    auto overlapsAny = [&](qsizetype start, qsizetype end) {
        return std::any_of(matches.begin(), matches.end(),
                           [&](const _StockMatch &m) { return overlaps(start, end, m.start, m.end); });
    };

    for (const Candidate &s : byName) {
        if (s.name.trimmed().isEmpty())
            continue;
        for (qsizetype at = text.indexOf(s.name, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(s.name, at + s.name.size(), Qt::CaseInsensitive))
            found(at, s.name.size(), s.code);
    }
    for (const Candidate &s : byCode) {
        if (s.code.isEmpty())
            continue;
        const QString full = s.code.toUpper();
        for (qsizetype at = text.indexOf(full, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(full, at + full.size(), Qt::CaseInsensitive)) {
            if (!overlapsAny(at, at + full.size()))
                found(at, full.size(), s.code);
        }
        const QString bare = full.size() >= 2 && isAsciiLetter(full[0]) && isAsciiLetter(full[1]) ? full.mid(2)
                                                                                                  : full;
        if (bare.size() < 5)
            continue;
        for (qsizetype at = text.indexOf(bare, 0, Qt::CaseSensitive); at >= 0;
             at = text.indexOf(bare, at + bare.size(), Qt::CaseSensitive)) {
            const qsizetype end = at + bare.size();
            if (isDigitAt(text, at - 1) || isDigitAt(text, end) || overlapsAny(at, end))
                continue;
            found(at, bare.size(), s.code);
        }
    }

    // By start; equal starts keep the order found (the longest name first).
    std::stable_sort(matches.begin(), matches.end(),
                     [](const _StockMatch &a, const _StockMatch &b) { return a.start < b.start; });
    QList<_TextSegment> segments;
    qsizetype last = 0;
    bool kept = false;
    for (const _StockMatch &m : matches) {
        if (kept && m.start < last)
            continue;
        if (m.start > last)
            segments.append({text.mid(last, m.start - last), false, {}});
        segments.append({text.mid(m.start, m.end - m.start), true, codes[size_t(m.stock)]});
        last = m.end;
        kept = true;
    }
    if (last < text.size())
        segments.append({text.mid(last), false, {}});
    if (segments.isEmpty())
        segments.append({text, false, {}});
    return segments;
}

QJsonArray StockLinkUtils::wrapStockCodesInDelta(const QJsonArray &ops, const QList<StockItem> &stocks)
{
    // The first stock of each code, compared in lower case, in the given order. A stock without a code has
    // no link to give.
    QList<Candidate> byCode;
    QSet<QString> seen;
    for (const StockItem &s : stocks) {
        if (s.code.isEmpty())
            continue;
        const QString key = s.code.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        byCode.append({s.name, s.code, s.id});
    }
    // Longest names first; of equal lengths the lowest id, so that equal names always pick the same stock.
    QList<Candidate> byName = byCode;
    std::stable_sort(byName.begin(), byName.end(), [](const Candidate &a, const Candidate &b) {
        if (a.name.size() != b.name.size())
            return a.name.size() > b.name.size();
        return a.id < b.id;
    });

    QJsonArray out;
    for (const QJsonValue &v : _clearStockCodeLinks(ops)) {
        const QJsonObject op = v.toObject();
        const QJsonValue insert = op.value(kInsert);
        if (!v.isObject() || !insert.isString()) {
            out.append(v);
            continue;
        }
        const QList<_TextSegment> segments = _splitTextWithStocks(insert.toString(), byCode, byName);
        if (segments.size() == 1 && !segments.first().isStock) {
            out.append(v);
            continue;
        }
        const QJsonObject attributes = op.value(kAttributes).toObject();
        for (const _TextSegment &seg : segments) {
            QJsonObject piece;
            piece.insert(kInsert, seg.text);
            if (seg.isStock)
                piece.insert(kAttributes, QJsonObject{{kLink, stockLink(seg.code)}});
            else if (!attributes.isEmpty())
                piece.insert(kAttributes, attributes);
            out.append(piece);
        }
    }
    return out;
}
