/*
 * Supplies the note side of a shared tag sheet: the base class's reads and writes become queries
 * on the database, with links read and stored for the one note the sheet was opened for. A sheet
 * starts in show(), which closes a registered one, registers the new one and then starts its
 * loading. Stored links are passed on through the registry to the notes list and the open editor;
 * a deleted tag reloads the list only.
 */
#include "app/modules/notetagsedit/controllers/notetagsedit_controller.h"

#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/noteedit/controllers/noteedit_controller.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/database/note_item_ext.h"
#include "utils/registry.h"

#include <QJSEngine>

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcNoteTagsedit, "pelomar.notetagsedit")

namespace {

// Throws without a registered manager, but passes on a null db(); the constructor checks for that.
std::shared_ptr<AppDatabase> databaseOf(Registry &registry)
{
    auto *manager = registry.isRegistered<DatabaseManager>() ? registry.find<DatabaseManager>() : nullptr;
    if (!manager)
        throw std::runtime_error("Database not initialized");
    return manager->db();
}

} // namespace

NoteTagseditController::NoteTagseditController(Registry &registry, NoteItem note, QObject *parent)
    : TagSheetController(registry, &lcNoteTagsedit, parent)
    , m_db(databaseOf(registry))
    , m_note(std::move(note))
{
    if (!m_db)
        throw std::runtime_error("Database not initialized");
}

NoteTagseditController::~NoteTagseditController() = default;

NoteTagseditController *NoteTagseditController::show(Registry &registry, const NoteItem &note)
{
    // The registry is asked by type alone, so the earlier sheet is closed before the new one is
    // put in.
    if (registry.isRegistered<NoteTagseditController>()) {
        if (NoteTagseditController *open = registry.find<NoteTagseditController>())
            open->close();
    }
    NoteTagseditController *made = nullptr;
    // Either throw during construction ends here as a null result, so callers must check it; the
    // earlier sheet is already closed by then.
    try {
        made = new NoteTagseditController(registry, note);
    } catch (const std::exception &e) {
        qCWarning(lcNoteTagsedit) << "cannot open the tag sheet:" << e.what();
        return nullptr;
    }
    // The sheet has no parent, so QML could garbage-collect it once it reaches script; its
    // lifetime belongs to C++.
    QJSEngine::setObjectOwnership(made, QJSEngine::CppOwnership);
    registry.put(made);
    made->getData();
    return made;
}

QFuture<QList<TagSheetTag>> NoteTagseditController::readTags()
{
    return m_db->getNoteItemTags().then(QtFuture::Launch::Sync, &toSheetTags<NoteItemTag>);
}

QFuture<QSet<qint64>> NoteTagseditController::readLinkedTagIds()
{
    // A Sync continuation may run in the thread that finishes the query, so it uses its argument
    // alone and not the sheet.
    return m_db->getNoteTagsByNoteItemId(m_note.id).then(QtFuture::Launch::Sync, [](const QList<NoteTag> &links) {
        QSet<qint64> ids;
        for (const NoteTag &l : links)
            ids.insert(l.tagId);
        return ids;
    });
}

QFuture<bool> NoteTagseditController::readNameTaken(const QString &name)
{
    return m_db->getNoteItemTag(name).then(QtFuture::Launch::Sync,
                                           [](const std::optional<NoteItemTag> &found) { return found.has_value(); });
}

QFuture<void> NoteTagseditController::insertTag(const QString &name)
{
    // Drops the returned number to give a QFuture<void>; an exception still reaches the caller.
    return m_db->addNoteItemTag(NoteItemTagsCompanion::insert(name)).then(QtFuture::Launch::Sync, [](qint64) {});
}

QFuture<void> NoteTagseditController::renameTag(const TagSheetTag &tag, const QString &name)
{
    // The companion carries the tag's existing id: renaming tag 7 writes id 7 again, so links
    // holding that tagId still match.
    return m_db->addNoteItemTagOnConflictUpdate(NoteItemTagsCompanion{.id = tag.id, .name = name});
}

QFuture<void> NoteTagseditController::deleteTag(const TagSheetTag &tag)
{
    return m_db->deleteNoteItemTag(fromSheetTags<NoteItemTag>({tag}).first()).then(QtFuture::Launch::Sync, [](int) {});
}

QFuture<void> NoteTagseditController::storeLinks(const QList<TagSheetTag> &chosen)
{
    return m_db->updateNoteTagsByNoteItemId(m_note.id, fromSheetTags<NoteItemTag>(chosen));
}

void NoteTagseditController::linksStored(const QList<TagSheetTag> &chosen)
{
    // The sheet's own copy is updated first, because the list is handed this copy below.
    NoteItemExt::setTagList(m_note, fromSheetTags<NoteItemTag>(chosen));
    if (registry().isRegistered<HomenoteController>()) {
        if (HomenoteController *list = registry().find<HomenoteController>())
            list->refreshItemTags(m_note);
    }
    if (registry().isRegistered<NoteeditController>()) {
        if (NoteeditController *editor = registry().find<NoteeditController>())
            editor->refreshTags();
    }
}

void NoteTagseditController::tagDeleted()
{
    // The notes list loads again: its filter lets the tag go, and its rows no longer show it.
    if (registry().isRegistered<HomenoteController>()) {
        if (HomenoteController *list = registry().find<HomenoteController>())
            list->getDatas();
    }
}

std::shared_ptr<void> NoteTagseditController::leaveRegistry()
{
    // A newer sheet may hold the registration by now; without the identity check, this one would
    // take that sheet out instead of itself.
    if (registry().isRegistered<NoteTagseditController>() && registry().find<NoteTagseditController>() == this)
        return registry().take<NoteTagseditController>();
    return {};
}
