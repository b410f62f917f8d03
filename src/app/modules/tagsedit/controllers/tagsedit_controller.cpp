#include "app/modules/tagsedit/controllers/tagsedit_controller.h"

#include "app/modules/homestock/controllers/homestock_controller.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/stock_item_ext.h"
#include "utils/registry.h"

#include <QJSEngine>

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcTagsedit, "pelomar.tagsedit")

namespace {

std::shared_ptr<AppDatabase> databaseOf(Registry &registry)
{
    auto *manager = registry.isRegistered<DatabaseManager>() ? registry.find<DatabaseManager>() : nullptr;
    if (!manager)
        throw std::runtime_error("Database not initialized");
    return manager->db();
}

} // namespace

TagseditController::TagseditController(Registry &registry, qint64 stockId, QString stockName, QObject *parent)
    : TagSheetController(registry, &lcTagsedit, parent)
    , m_db(databaseOf(registry))
    , m_stockId(stockId)
    , m_stockName(std::move(stockName))
{
    if (!m_db)
        throw std::runtime_error("Database not initialized");
}

TagseditController::~TagseditController() = default;

TagseditController *TagseditController::show(Registry &registry, qint64 stockId, const QString &stockName)
{
    if (registry.isRegistered<TagseditController>()) {
        if (TagseditController *open = registry.find<TagseditController>())
            open->close();
    }
    TagseditController *made = nullptr;
    try {
        made = new TagseditController(registry, stockId, stockName);
    } catch (const std::exception &e) {
        qCWarning(lcTagsedit) << "cannot open the tag sheet:" << e.what();
        return nullptr;
    }
    QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
    registry.put(made);
    made->getData();
    return made;
}

void TagseditController::setEditor(QObject *editor, std::function<void()> refreshTags)
{
    m_editor = editor;
    m_editorRefresh = std::move(refreshTags);
}

QFuture<QList<TagSheetTag>> TagseditController::readTags()
{
    return m_db->getStockItemTags().then(QtFuture::Launch::Sync, &toSheetTags<StockItemTag>);
}

QFuture<QSet<qint64>> TagseditController::readLinkedTagIds()
{
    return m_db->getStockTagsByStockItemId(m_stockId).then(QtFuture::Launch::Sync, [](const QList<StockTag> &links) {
        QSet<qint64> ids;
        for (const StockTag &l : links)
            ids.insert(l.tagId);
        return ids;
    });
}

QFuture<bool> TagseditController::readNameTaken(const QString &name)
{
    return m_db->getStockItemTag(name).then(QtFuture::Launch::Sync,
                                            [](const std::optional<StockItemTag> &found) { return found.has_value(); });
}

QFuture<void> TagseditController::insertTag(const QString &name)
{
    return m_db->addStockItemTag(StockItemTagsCompanion::insert(name)).then(QtFuture::Launch::Sync, [](qint64) {});
}

QFuture<void> TagseditController::renameTag(const TagSheetTag &tag, const QString &name)
{
    return m_db->addStockItemTagOnConflictUpdate(StockItemTagsCompanion{.id = tag.id, .name = name});
}

QFuture<void> TagseditController::deleteTag(const TagSheetTag &tag)
{
    return m_db->deleteStockItemTag(fromSheetTags<StockItemTag>({tag}).first()).then(QtFuture::Launch::Sync, [](int) {});
}

QFuture<void> TagseditController::storeLinks(const QList<TagSheetTag> &chosen)
{
    return m_db->updateStockTagsByStockItemId(m_stockId, fromSheetTags<StockItemTag>(chosen));
}

void TagseditController::linksStored(const QList<TagSheetTag> &chosen)
{
    const QList<StockItemTag> tags = fromSheetTags<StockItemTag>(chosen);
    ItemExtras::updateStock(m_stockId, [&tags](StockItemExtraState &state) { state.tagList = tags; });
    if (registry().isRegistered<HomestockController>()) {
        if (HomestockController *list = registry().find<HomestockController>())
            list->refreshItemTags(m_stockId);
    }
    if (m_editor && m_editorRefresh)
        m_editorRefresh();
}

void TagseditController::tagDeleted()
{
    // As the manager's delete does: the list's filter lets the tag go, its cells no longer show it.
    if (registry().isRegistered<HomestockController>()) {
        if (HomestockController *list = registry().find<HomestockController>())
            list->getDatas();
    }
}

std::shared_ptr<void> TagseditController::leaveRegistry()
{
    if (registry().isRegistered<TagseditController>() && registry().find<TagseditController>() == this)
        return registry().take<TagseditController>();
    return {};
}
