#pragma once

#include "common/database/tables.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// Where a stock link opens its stock (the stock editor): the app layer puts one into the application's
// registry, so that this layer knows nothing of the routes.
struct RichTextStockPage
{
    std::function<void(const StockItem &stock)> open;
};

// What a tapped link of a rich text does (the pages' handleLinkTap): an http or https address opens in
// the web view; a stock link opens the stored stock in the stock editor, looked up by its code in lower
// case first and then as written, with the toast "未找到该股票记录" when there is none; every other link
// does nothing.
class RichTextLinkRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    enum class Outcome { Ignored, Web, Stock };
    Q_ENUM(Outcome)

    using StockLookup = std::function<QFuture<std::optional<StockItem>>(const QString &code)>;
    using StockOpener = std::function<void(const StockItem &stock)>;

    // Over the open database and the registry's RichTextStockPage, unless replaced.
    explicit RichTextLinkRouter(QObject *parent = nullptr);

    void setStockLookup(StockLookup lookup) { m_lookup = std::move(lookup); }
    void setStockOpener(StockOpener opener) { m_opener = std::move(opener); }

    Q_INVOKABLE Outcome handleLinkTap(const QString &link);

Q_SIGNALS:
    void webLinkOpened(const QString &link);
    // A stock link was tapped; found tells whether its stock was opened.
    void stockLinkHandled(const QString &code, bool found);

private:
    void lookUp(const QString &code, bool lowerCaseTried);

    StockLookup m_lookup;
    StockOpener m_opener;
};
