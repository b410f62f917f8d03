#include "app/modules/tagsedit/controllers/tagsedit_controller.h"

#include "app/modules/homestock/controllers/homestock_controller.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/stock_item_ext.h"
#include "common/langs/langs.h"
#include "utils/future_utils.h"
#include "utils/pending_work.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPromise>
#include <QTimer>
#include <QVariantMap>

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcTagsedit, "pelomar.tagsedit")

using FutureUtils::onDone;
using FutureUtils::succeeded;

namespace {

std::shared_ptr<AppDatabase> databaseOf(Registry &registry)
{
    auto *manager = registry.isRegistered<DatabaseManager>() ? registry.find<DatabaseManager>() : nullptr;
    if (!manager)
        throw std::runtime_error("Database not initialized");
    return manager->db();
}

QFuture<bool> readyBool(bool value)
{
    return QtFuture::makeReadyFuture(value);
}

} // namespace

TagseditController::TagseditController(Registry &registry, StockItem stock, QObject *parent)
    : QObject(parent)
    , m_registry(registry)
    , m_db(databaseOf(registry))
    , m_stock(std::move(stock))
{
    if (!m_db)
        throw std::runtime_error("Database not initialized");
}

TagseditController::~TagseditController() = default;

TagseditController *TagseditController::show(Registry &registry, const StockItem &stock)
{
    if (registry.isRegistered<TagseditController>()) {
        if (TagseditController *open = registry.find<TagseditController>())
            open->close();
    }
    TagseditController *made = nullptr;
    try {
        made = new TagseditController(registry, stock);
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

const StockItemTag *TagseditController::tagOf(qint64 id) const
{
    for (const StockItemTag &t : m_allTags) {
        if (t.id == id)
            return &t;
    }
    return nullptr;
}

QVariantList TagseditController::chips() const
{
    QVariantList out;
    out.reserve(m_allTags.size());
    for (const StockItemTag &t : m_allTags)
        out.append(QVariantMap{{QStringLiteral("id"), t.id},
                               {QStringLiteral("name"), t.name},
                               {QStringLiteral("selected"), m_selectedTags.contains(t)}});
    return out;
}

QStringList TagseditController::menuOptions() const
{
    return {Langs::text(u"edit"), Langs::text(u"delete")};
}

void TagseditController::setNameText(const QString &text)
{
    if (m_nameText == text)
        return;
    m_nameText = text;
    Q_EMIT nameTextChanged();
}

QString TagseditController::dialogTitle() const
{
    return Langs::text(m_dialogItemId < 0 ? u"xingjianbiaoqian" : u"xugaibiaoqian");
}

void TagseditController::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void TagseditController::setDialogOpen(bool open, qint64 itemId)
{
    m_dialogOpen = open;
    m_dialogItemId = itemId;
    Q_EMIT dialogChanged();
}

QFuture<void> TagseditController::getData()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    if (m_closed) {
        promise->finish();
        return promise->future();
    }
    const quint64 seq = ++m_loadSeq;
    // One worker runs both in this order: when the links are read, the tags are too.
    const QFuture<QList<StockItemTag>> tags = m_db->getStockItemTags();
    onDone(m_db->getStockTagsByStockItemId(m_stock.id), this,
           [this, seq, promise, tags](const QFuture<QList<StockTag>> &links) {
               // Only the latest load is shown, and nothing once the sheet closed.
               if (!m_closed && seq == m_loadSeq && succeeded(tags, lcTagsedit(), "loading the tags")
                   && succeeded(links, lcTagsedit(), "loading the stock's links")) {
                   m_allTags = tags.result();
                   QSet<qint64> linked;
                   for (const StockTag &l : links.result())
                       linked.insert(l.tagId);
                   m_selectedTags.clear();
                   for (const StockItemTag &t : std::as_const(m_allTags)) {
                       if (linked.contains(t.id))
                           m_selectedTags << t;
                   }
                   Q_EMIT tagsChanged();
               }
               promise->finish();
           });
    return promise->future();
}

void TagseditController::onTapSelTag(qint64 tagId)
{
    const StockItemTag *tag = tagOf(tagId);
    if (m_closed || !tag)
        return;
    if (m_selectedTags.contains(*tag))
        m_selectedTags.removeAll(*tag);
    else
        m_selectedTags.append(*tag);
    Q_EMIT tagsChanged();
}

void TagseditController::onTapOp(const QString &choice, qint64 tagId)
{
    const StockItemTag *tag = tagOf(tagId);
    if (m_closed || !tag)
        return;
    if (choice == Langs::text(u"edit")) {
        updateTag(tagId);
    } else if (choice == Langs::text(u"delete")) {
        const StockItemTag doomed = *tag;
        YdHud::showConfirmDialog(this, QString(), [this, doomed] {
            if (m_closed)
                return;
            onDone(m_db->deleteStockItemTag(doomed), this, [this](const QFuture<int> &deleted) {
                if (m_closed)
                    return;
                if (!succeeded(deleted, lcTagsedit(), "deleting a tag")) {
                    YdHud::showToast(Langs::text(u"fails"));
                } else if (m_registry.isRegistered<HomestockController>()) {
                    // As the manager's delete does: the list's filter lets the tag go, its cells no longer
                    // show it.
                    if (HomestockController *list = m_registry.find<HomestockController>())
                        list->getDatas();
                }
                getData();
            });
        }, Langs::text(u"querengdelete"));
    }
}

void TagseditController::updateTag(qint64 tagId)
{
    if (m_closed)
        return;
    const StockItemTag *tag = tagId < 0 ? nullptr : tagOf(tagId);
    if (tagId >= 0 && !tag)
        return;
    setNameText(tag ? tag->name : QString());
    setDialogOpen(true, tag ? tag->id : -1);
    Q_EMIT nameFocusRequested();
}

void TagseditController::closeDialog()
{
    if (m_dialogOpen)
        setDialogOpen(false, -1);
}

QFuture<bool> TagseditController::isHasItem(const QString &name)
{
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    onDone(m_db->getStockItemTag(name), this, [promise](const QFuture<std::optional<StockItemTag>> &found) {
        // A failed look-up counts as taken: nothing is written on an answer we do not have.
        const bool answered = succeeded(found, lcTagsedit(), "looking a tag up");
        const bool taken = !answered || found.result().has_value();
        if (taken)
            YdHud::showToast(Langs::text(answered ? u"biaoqianmingyicunzai" : u"fails"));
        promise->addResult(taken);
        promise->finish();
    });
    return promise->future();
}

QFuture<bool> TagseditController::updateTagToDb()
{
    if (m_closed || !m_dialogOpen || m_busy)
        return readyBool(false);
    const QString name = m_nameText;
    // Blank names are refused; others are stored as typed.
    if (name.trimmed().isEmpty())
        return readyBool(false);
    const StockItemTag *item = m_dialogItemId < 0 ? nullptr : tagOf(m_dialogItemId);
    if (m_dialogItemId >= 0 && !item)
        return readyBool(false);
    if (item && item->name == name) {
        closeDialog();
        return readyBool(true);
    }
    const std::optional<StockItemTag> renamed = item ? std::optional<StockItemTag>(*item) : std::nullopt;
    setBusy(true);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    // The look-up comes first and the write after it: the app does not close the file in between.
    PendingWork::of(m_registry)->track(promise->future());
    const auto finish = [this, promise](bool stored) {
        setBusy(false);
        promise->addResult(stored);
        promise->finish();
    };
    onDone(isHasItem(name), this, [this, name, renamed, finish](const QFuture<bool> &taken) {
               if (m_closed || taken.result())
                   return finish(false);
               const auto written = [this, finish](bool ok) {
                   if (m_closed)
                       return finish(false);
                   if (!ok) {
                       YdHud::showToast(Langs::text(u"fails"));
                       return finish(false);
                   }
                   closeDialog();
                   getData();
                   finish(true);
               };
               if (renamed) {
                   const StockItemTagsCompanion row{.id = renamed->id, .name = name};
                   onDone(m_db->addStockItemTagOnConflictUpdate(row), this, [written](const QFuture<void> &f) {
                       written(succeeded(f, lcTagsedit(), "renaming a tag"));
                   });
               } else {
                   onDone(m_db->addStockItemTag(StockItemTagsCompanion::insert(name)), this,
                          [written](const QFuture<qint64> &f) {
                              written(succeeded(f, lcTagsedit(), "creating a tag"));
                          });
               }
           });
    return promise->future();
}

QFuture<bool> TagseditController::save()
{
    if (m_closed || m_busy)
        return readyBool(false);
    setBusy(true);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const QList<StockItemTag> chosen = m_selectedTags;
    onDone(m_db->updateStockTagsByStockItemId(m_stock.id, chosen), this,
           [this, promise, chosen](const QFuture<void> &stored) {
               setBusy(false);
               const bool ok = !m_closed && succeeded(stored, lcTagsedit(), "storing the stock's tags");
               if (!m_closed && !ok)
                   YdHud::showToast(Langs::text(u"fails"));
               if (ok) {
                   StockItemExt::setTagList(m_stock, chosen);
                   notifyRefresh();
                   close();
               }
               promise->addResult(ok);
               promise->finish();
           });
    return promise->future();
}

void TagseditController::notifyRefresh()
{
    if (m_registry.isRegistered<HomestockController>()) {
        if (HomestockController *list = m_registry.find<HomestockController>())
            list->refreshItemTags(m_stock);
    }
    if (m_editor && m_editorRefresh)
        m_editorRefresh();
}

void TagseditController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    ++m_loadSeq;
    closeDialog();
    Q_EMIT closed();
    if (m_registry.isRegistered<TagseditController>() && m_registry.find<TagseditController>() == this) {
        // Deleted after the sheet that called this has returned.
        std::shared_ptr<void> held = m_registry.take<TagseditController>();
        QTimer::singleShot(0, QCoreApplication::instance(), [held] {});
    }
}
