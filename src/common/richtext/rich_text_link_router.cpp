#include "common/richtext/rich_text_link_router.h"
#include "utils/future_utils.h"

#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/richtext/rich_text_document.h"
#include "common/richtext/rich_text_links.h"
#include "utils/registry.h"
#include "utils/stock_link_utils.h"
#include "utils/yd_hud.h"

#include <exception>

namespace {

QFuture<std::optional<StockItem>> lookUpInOpenDatabase(const QString &code)
{
    try {
        auto *manager = Registry::global().find<DatabaseManager>();
        if (!manager)
            throw std::runtime_error("Database not initialized");
        return manager->db()->getStockItemWithTagsByCode(code);
    } catch (const std::exception &) {
        return QtFuture::makeExceptionalFuture<std::optional<StockItem>>(std::current_exception());
    }
}

void openInStockEditor(const StockItem &stock)
{
    auto *page = Registry::global().find<RichTextStockPage>();
    if (!page || !page->open) {
        qCWarning(lcRichText, "no stock page to open a stock link in");
        return;
    }
    page->open(stock);
}

} // namespace

RichTextLinkRouter::RichTextLinkRouter(QObject *parent)
    : QObject(parent)
    , m_lookup(lookUpInOpenDatabase)
    , m_opener(openInStockEditor)
{
}

RichTextLinkRouter::Outcome RichTextLinkRouter::handleLinkTap(const QString &link)
{
    switch (RichTextLinks::kindOf(link)) {
    case RichTextLinks::LinkKind::Web:
        if (!RichTextLinks::openWebLink(link))
            return Outcome::Ignored;
        Q_EMIT webLinkOpened(link);
        return Outcome::Web;
    case RichTextLinks::LinkKind::Stock:
        lookUp(*StockLinkUtils::parseStockCodeFromLink(link), false);
        return Outcome::Stock;
    case RichTextLinks::LinkKind::None:
        break;
    }
    return Outcome::Ignored;
}

void RichTextLinkRouter::lookUp(const QString &code, bool lowerCaseTried)
{
    const QString key = lowerCaseTried ? code : code.toLower();
    FutureUtils::then(m_lookup(key), this,
              [this, code, lowerCaseTried](const std::optional<StockItem> &stock) {
                  if (stock) {
                      m_opener(*stock);
                      Q_EMIT stockLinkHandled(code, true);
                  } else if (!lowerCaseTried && code != code.toLower()) {
                      lookUp(code, true);
                  } else {
                      YdHud::showToast(QStringLiteral("未找到该股票记录"));
                      Q_EMIT stockLinkHandled(code, false);
                  }
              })
        .onFailed(this, [](const std::exception &e) {
            qCWarning(lcRichText, "stock link not opened: %s", e.what());
        });
}
