#pragma once

#include "app/modules/tagsedit/controllers/tag_sheet_controller.h"
#include "common/database/tables.h"

#include <memory>

class AppDatabase;

Q_DECLARE_LOGGING_CATEGORY(lcNoteTagsedit)

// The note tag sheet of one note: the rules of the stock sheet on the note tables. Note tags come in the
// order the table gives them. After "queren" the notes list and the note editor are told, each while it is
// registered; after a delete the notes list loads again.
class NoteTagseditController : public TagSheetController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by NoteTagseditController::show")

public:
    // Throws the data-source manager's error when no database is open.
    NoteTagseditController(Registry &registry, NoteItem note, QObject *parent = nullptr);
    ~NoteTagseditController() override;

    // A new controller for the note, registered in place of any open one (which closes), with its data
    // loading; nullptr (and a diagnostic line) when no database is open.
    static NoteTagseditController *show(Registry &registry, const NoteItem &note);

    const NoteItem &item() const { return m_note; }
    QList<NoteItemTag> allTags() const { return fromSheetTags<NoteItemTag>(sheetTags()); }
    QList<NoteItemTag> selectedTags() const { return fromSheetTags<NoteItemTag>(sheetSelected()); }

protected:
    QFuture<QList<TagSheetTag>> readTags() override;
    QFuture<QSet<qint64>> readLinkedTagIds() override;
    QFuture<bool> readNameTaken(const QString &name) override;
    QFuture<void> insertTag(const QString &name) override;
    QFuture<void> renameTag(const TagSheetTag &tag, const QString &name) override;
    QFuture<void> deleteTag(const TagSheetTag &tag) override;
    QFuture<void> storeLinks(const QList<TagSheetTag> &chosen) override;
    void linksStored(const QList<TagSheetTag> &chosen) override;
    void tagDeleted() override;
    std::shared_ptr<void> leaveRegistry() override;

private:
    std::shared_ptr<AppDatabase> m_db;
    NoteItem m_note;
};
