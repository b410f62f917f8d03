#pragma once

#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Registry;

// A tag as a tag sheet holds it: the columns that stock tags and note tags share.
struct TagSheetTag
{
    qint64 id = 0;
    QString name;
    qint64 sortOrder = 0;
    friend bool operator==(const TagSheetTag &, const TagSheetTag &) = default;
};

// The rules of a tag sheet of one row (a stock's or a note's): every tag as a chip, the row's chosen tags,
// the name dialog that creates and renames tags (written at once), deleting a tag, and "queren", which
// stores the chosen tags as the row's links. The tables are reached through the hooks of the sheet's own
// kind. Lives exactly as long as its sheet: close() ends it, and answers that arrive after it are dropped.
class TagSheetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sheets' show")
    Q_PROPERTY(QVariantList chips READ chips NOTIFY tagsChanged)
    Q_PROPERTY(QStringList menuOptions READ menuOptions CONSTANT)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY nameTextChanged)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool isClosed READ isClosed NOTIFY closed)

public:
    ~TagSheetController() override;

    // One entry per tag, in order: id, name, selected.
    QVariantList chips() const;
    QStringList menuOptions() const;
    QString nameText() const { return m_nameText; }
    void setNameText(const QString &text);
    bool dialogOpen() const { return m_dialogOpen; }
    QString dialogTitle() const;
    bool busy() const { return m_busy; }
    bool isClosed() const { return m_closed; }
    // The tag the name dialog renames; -1 while it creates.
    qint64 dialogItemId() const { return m_dialogItemId; }

    const QList<TagSheetTag> &sheetTags() const { return m_allTags; }
    const QList<TagSheetTag> &sheetSelected() const { return m_selectedTags; }

    // Every tag, and the chosen ones from the stored links (replacing choices not stored).
    QFuture<void> getData();
    Q_INVOKABLE void onTapSelTag(qint64 tagId);
    // A choice of menuOptions on a chip.
    Q_INVOKABLE void onTapOp(const QString &choice, qint64 tagId);
    // Opens the name dialog: to create (no id) or to rename the tag.
    Q_INVOKABLE void updateTag(qint64 tagId = -1);
    Q_INVOKABLE void closeDialog();
    // "baochun" of the name dialog: true once the name is stored and the dialog closed. While one runs,
    // another is ignored (false).
    Q_INVOKABLE QFuture<bool> updateTagToDb();
    // Whether a tag has exactly this name (with the toast when it has).
    QFuture<bool> isHasItem(const QString &name);
    // "queren": stores the chosen tags as the row's links; true once stored and the sheet closed. A failed
    // store shows "fails" and keeps the sheet open with its choice.
    Q_INVOKABLE QFuture<bool> save();
    // The sheet closes (also without storing): leaves the registry and is deleted soon after. While "queren"
    // stores, the close waits for it (the stored tags are handed on first).
    Q_INVOKABLE void close();

Q_SIGNALS:
    void tagsChanged();
    void nameTextChanged();
    void dialogChanged();
    void busyChanged();
    void nameFocusRequested();
    void closed();

protected:
    TagSheetController(Registry &registry, const QLoggingCategory &(*log)(), QObject *parent = nullptr);

    Registry &registry() const { return m_registry; }

    // The tables of the sheet's kind.
    virtual QFuture<QList<TagSheetTag>> readTags() = 0;
    virtual QFuture<QSet<qint64>> readLinkedTagIds() = 0;
    virtual QFuture<bool> readNameTaken(const QString &name) = 0;
    virtual QFuture<void> insertTag(const QString &name) = 0;
    virtual QFuture<void> renameTag(const TagSheetTag &tag, const QString &name) = 0;
    virtual QFuture<void> deleteTag(const TagSheetTag &tag) = 0;
    virtual QFuture<void> storeLinks(const QList<TagSheetTag> &chosen) = 0;
    // The links were stored: the row's tag list follows, and the screens that show it are told.
    virtual void linksStored(const QList<TagSheetTag> &chosen) = 0;
    // A tag is gone from the table: the list that may filter by it loads again.
    virtual void tagDeleted() {}
    // Takes the sheet out of the registry when it is the registered one; the handle keeps it alive.
    virtual std::shared_ptr<void> leaveRegistry() = 0;

private:
    const TagSheetTag *tagOf(qint64 id) const;
    void setBusy(bool busy);
    void setDialogOpen(bool open, qint64 itemId);

    Registry &m_registry;
    const QLoggingCategory &(*m_log)();
    QList<TagSheetTag> m_allTags;
    QList<TagSheetTag> m_selectedTags;
    QString m_nameText;
    bool m_dialogOpen = false;
    qint64 m_dialogItemId = -1;
    bool m_busy = false;
    bool m_storing = false;
    bool m_closeAfterStore = false;
    bool m_closed = false;
    quint64 m_loadSeq = 0;
};

// The tag rows of one kind as sheet tags and back.
template<class Row>
QList<TagSheetTag> toSheetTags(const QList<Row> &rows)
{
    QList<TagSheetTag> out;
    out.reserve(rows.size());
    for (const Row &r : rows)
        out.append({r.id, r.name, r.sortOrder});
    return out;
}

template<class Row>
QList<Row> fromSheetTags(const QList<TagSheetTag> &tags)
{
    QList<Row> out;
    out.reserve(tags.size());
    for (const TagSheetTag &t : tags) {
        Row r;
        r.id = t.id;
        r.name = t.name;
        r.sortOrder = t.sortOrder;
        out.append(r);
    }
    return out;
}
