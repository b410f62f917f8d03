#pragma once

#include "app/modules/homenote/controllers/homenote_list_model.h"
#include "app/modules/notetagsedit/controllers/notetagsedit_controller.h"
#include "app/modules/tabs/controllers/tab_list_controller.h"
#include "common/database/tables.h"

#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
#include <optional>

class AppDatabase;
class RouteScope;

Q_DECLARE_LOGGING_CATEGORY(lcHomenote)

// The notes list, second tab of the tab shell: loads the notes of one of three modes (all, collected, recycle
// bin) with their tags and asset lines, narrows them by a title search and a tag filter, runs the swipe actions
// and the multi-select operations of the tab shell, and opens a note in the note editor. Rows are named by id.
class HomenoteController : public TabListController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(HomenoteListModel *showItems READ showItems CONSTANT)
    Q_PROPERTY(QStringList modeLabels READ modeLabels NOTIFY modeLabelsChanged)
    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(QVariantList allTags READ allTagsForView NOTIFY tagsChanged)
    Q_PROPERTY(bool hasTagFilter READ hasTagFilter NOTIFY tagsChanged)
    Q_PROPERTY(bool tagPopupOpen READ tagPopupOpen NOTIFY tagPopupOpenChanged)

public:
    static constexpr int modeCount = 3;
    static constexpr int recycleBinMode = 2;

    explicit HomenoteController(RouteScope &scope, QObject *parent = nullptr);

    HomenoteListModel *showItems() const { return m_model; }
    QStringList modeLabels() const { return m_modeLabels; }
    int mode() const { return m_mode; }
    QString searchText() const { return m_searchText; }
    const QList<NoteItem> &allItems() const { return m_allItems; }
    const QList<NoteItemTag> &allTags() const { return m_allTags; }
    const QList<NoteItemTag> &selectedTags() const { return m_selectedTags; }
    // Every tag as {id, name, selected} for the tag pop-up.
    QVariantList allTagsForView() const;
    bool hasTagFilter() const { return !m_selectedTags.isEmpty(); }
    bool tagPopupOpen() const { return m_tagPopupOpen; }
    Q_INVOKABLE bool isCurrentDeleteList() const { return m_mode == recycleBinMode; }

    // The stored list mode: 0 when absent or not an integer, else within range.
    static int storedMode();

    // Loading and filtering.
    Q_INVOKABLE QFuture<void> getDatas();
    Q_INVOKABLE void filterItems(const QString &text);

    // The header.
    Q_INVOKABLE void changeSelectedOrderIndex(int mode);
    Q_INVOKABLE void clickSearchClose();
    Q_INVOKABLE QFuture<void> clickFilterPop();
    Q_INVOKABLE void closeTagPopup();
    Q_INVOKABLE void onTapSelTag(qint64 tagId);
    Q_INVOKABLE void clickFilterClose();

    // Swipe actions on the row of an id (none while multi-select is on).
    Q_INVOKABLE void clickOpTop(qint64 id);
    Q_INVOKABLE void clickOpCollect(qint64 id);
    Q_INVOKABLE void clickOpRestore(qint64 id);
    Q_INVOKABLE void clickOpDelete(qint64 id);
    // The tag action: asks for the note tag sheet of the row.
    Q_INVOKABLE void clickOpTags(qint64 id);

    // The cell (its taps and multi-select: TabListController).
    void pushDetailPage(const NoteItem &note);

    // The note tag sheet hands over a note whose tags it replaced.
    void refreshItemTags(const NoteItem &note);
    // A new note tag sheet for the note that tagSheetRequested handed over (nullptr without a database).
    Q_INVOKABLE NoteTagseditController *openTagSheet(const QVariant &note);

    void onResume() override;
    void onPause() override;

    // The row of an id as loaded now.
    std::optional<NoteItem> loadedRow(qint64 id) const;

Q_SIGNALS:
    void modeLabelsChanged();
    void modeChanged();
    void searchTextChanged();
    void tagsChanged();
    void tagPopupOpenChanged();
    // What the view does for the controller.
    void searchFieldCleared();
    void tagSheetRequested(const QVariant &note);
    // A load finished and showItems holds its rows.
    void loaded();

private:
    std::shared_ptr<AppDatabase> takeDb();
    std::shared_ptr<AppDatabase> database();
    void onDbChanged();
    void updateCellContext();
    void setTagPopupOpen(bool open);
    void writeFlags(const std::optional<NoteItem> &row);
    // The filter's tags take their rows as read now; tags no longer stored drop out.
    void syncSelectedTags();

    bool isLoaded(qint64 id) const override { return loadedRow(id).has_value(); }
    QList<qint64> shownIds() const override;
    void openRow(qint64 id) override;
    void showSelection(const QSet<qint64> &ids) override;
    void operateChanged(bool on) override;
    void deleteLoadedRows(const QList<qint64> &ids) override;
    void reload() override { getDatas(); }

    HomenoteListModel *m_model;
    std::shared_ptr<AppDatabase> m_db;
    QStringList m_modeLabels;
    int m_mode = 0;
    QList<NoteItem> m_allItems;
    QString m_searchText;
    QList<NoteItemTag> m_allTags;
    QList<NoteItemTag> m_selectedTags;
    bool m_tagPopupOpen = false;
    quint64 m_loadSeq = 0;
    // The load issued on creation is what the first showing would load again.
    bool m_firstLoadPending = false;
};
