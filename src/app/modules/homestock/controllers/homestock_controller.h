#pragma once

#include "app/modules/homestock/controllers/homestock_first_load.h"
#include "app/modules/homestock/controllers/homestock_list_model.h"
#include "app/modules/tabs/controllers/tab_list_controller.h"
#include "app/modules/tagsedit/controllers/tagsedit_controller.h"
#include "common/database/stock_list_row.h"
#include "common/database/tables.h"
#include "model/stock_tx_model.h"

#include <QFuture>
#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;
class GlobalService;
class RouteScope;
class HomedrawerVC;

Q_DECLARE_LOGGING_CATEGORY(lcHomestock)

// The stock list, first tab of the tab shell: loads the stocks of one of four list modes, narrows them by
// a search text, a condition filter and a tag filter, sorts them by one of six fields, refreshes their
// quotes (writing prices, statuses, their times and condition messages), runs the swipe actions and the
// multi-select operations of the tab shell, and keeps the unread-message count.
class HomestockController : public TabListController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(HomestockListModel *showItems READ showItems CONSTANT)
    Q_PROPERTY(QStringList orderOptions READ orderOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList sortOptions READ sortOptions NOTIFY optionsChanged)
    Q_PROPERTY(QStringList conditionOptions READ conditionOptions NOTIFY optionsChanged)
    Q_PROPERTY(QVariantList sideOptions READ sideOptions NOTIFY optionsChanged)
    Q_PROPERTY(int selectedOrderIndex READ selectedOrderIndex NOTIFY selectedOrderIndexChanged)
    Q_PROPERTY(int sortField READ sortField NOTIFY sortChanged)
    Q_PROPERTY(bool ascending READ ascending NOTIFY sortChanged)
    Q_PROPERTY(int conditionIndex READ conditionIndex NOTIFY conditionChanged)
    Q_PROPERTY(QString conditionText READ conditionText NOTIFY conditionChanged)
    Q_PROPERTY(QString conditionSide READ conditionSide NOTIFY conditionChanged)
    Q_PROPERTY(QVariantList allTags READ allTagsForView NOTIFY tagsChanged)
    Q_PROPERTY(bool allTagLit READ allTagLit NOTIFY tagsChanged)
    Q_PROPERTY(QVariantList tagBarEntries READ tagBarEntries NOTIFY tagsChanged)
    Q_PROPERTY(bool hasFilter READ hasFilter NOTIFY filterStateChanged)
    Q_PROPERTY(bool tagPopupOpen READ tagPopupOpen NOTIFY tagPopupOpenChanged)
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(bool showMessageDot READ showMessageDot NOTIFY showMessageDotChanged)
    Q_PROPERTY(QString dateSourceName READ dateSourceName NOTIFY dateSourceNameChanged)
    Q_PROPERTY(QString famousText READ famousText NOTIFY famousTextChanged)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    using Quotes = std::optional<QList<StockTxModel>>;
    // Asks the quote service for the codes; nothing when the request failed (the client showed its toast).
    using QuoteRequest = std::function<QFuture<Quotes>(const QStringList &codes)>;

    static constexpr int modeCount = 4;
    static constexpr int recycleBinMode = 3;
    static constexpr int sortFieldCount = 6;
    static constexpr int firstRefreshDelayMs = 500;
    // A load of at least this many rows hands the memory its copies freed back to the system afterwards.
    static constexpr qsizetype trimAfterRows = 1000;

    explicit HomestockController(RouteScope &scope, QObject *parent = nullptr);
    ~HomestockController() override;

    // Seams: the quote service and the delay of the first, silent refresh.
    void setQuoteRequest(QuoteRequest request) { m_quoteRequest = std::move(request); }
    void setFirstRefreshDelay(int ms) { m_firstRefreshDelayMs = ms; }

    HomestockListModel *showItems() const { return m_model; }
    QStringList orderOptions() const;
    QStringList sortOptions() const;
    QStringList conditionOptions() const;
    QVariantList sideOptions() const;
    int selectedOrderIndex() const { return m_selectedOrderIndex; }
    int sortField() const { return m_sortField; }
    bool ascending() const { return m_ascending; }
    int conditionIndex() const { return m_conditionIndex; }
    QString conditionText() const { return m_conditionText; }
    QString conditionSide() const { return m_conditionSide; }
    const QList<StockItemTag> &allTags() const { return m_allTags; }
    const QList<StockItemTag> &selectedTags() const { return m_selectedTags; }
    QVariantList allTagsForView() const;
    bool allTagLit() const;
    // The tag bar: "all" (id -1), then every tag; each with id, name, key, selected and lit.
    QVariantList tagBarEntries() const;
    bool hasFilter() const { return m_conditionIndex >= 0 || !m_selectedTags.isEmpty(); }
    bool tagPopupOpen() const { return m_tagPopupOpen; }
    QString searchText() const { return m_searchText; }
    int unreadCount() const { return m_unreadCount; }
    bool showMessageDot() const;
    QString dateSourceName() const { return m_dateSourceName; }
    QString famousText() const { return m_famousText; }
    bool refreshing() const { return m_refresh.has_value(); }
    const QList<StockListRow> &dbItems() const { return m_dbItems; }

    // After the view's first frame: the first load, the silent quote refresh 500 ms later and the
    // event-bus listeners. Runs once.
    Q_INVOKABLE void onReady();
    // Starts the first load ahead of the page's first showing and onReady, which then take it instead of
    // loading again, so that the file is read while the view is being made. Does nothing once a load ran.
    void startFirstLoad();

    // Loading and filtering.
    Q_INVOKABLE QFuture<void> getDatas();
    // Reloads the tags; a tag of the filter that is gone leaves it, and the shown rows follow.
    QFuture<void> getTagsData();
    Q_INVOKABLE void filterItems(const QString &text);
    // Sorts in place by the sort field and direction; rows that compare equal keep their order.
    static void applySortToList(QList<StockListRow> &rows, int sortField, bool ascending);
    // The same on the rows rows[order[0]], rows[order[1]], ...: reorders `order`.
    static void sortOrder(const QList<StockListRow> &rows, QList<qsizetype> &order, int sortField, bool ascending);
    // The condition selector of a condition (0 met, 1 near) and a side ("all", "bug", "sale"); 0 for none.
    static int conditionSelector(int conditionIndex, const QString &side);

    // The header.
    Q_INVOKABLE void changeSelectedOrderIndex(int index);
    Q_INVOKABLE void onSortChanged(int index);
    Q_INVOKABLE void toggleSortDirection();
    Q_INVOKABLE void clickSearchClose();
    Q_INVOKABLE void onTapSelCondition(const QString &label);
    Q_INVOKABLE void onTapSelConditionSegment(const QString &side);
    Q_INVOKABLE void clickFilterClose();
    // A tag-bar entry: -1 for "all".
    Q_INVOKABLE void onTapTagTab(qint64 tagId);
    Q_INVOKABLE QFuture<void> clickFilterPop();
    Q_INVOKABLE void closeTagPopup();
    Q_INVOKABLE void onTapSelTag(qint64 tagId);

    // Swipe actions on the row of an id.
    Q_INVOKABLE void clickOpBuy(qint64 id);
    Q_INVOKABLE void clickOpTop(qint64 id);
    Q_INVOKABLE void clickOpCollect(qint64 id);
    Q_INVOKABLE void clickOpDelete(qint64 id);
    Q_INVOKABLE void clickOpRestore(qint64 id);
    // The tag action: asks for the stock's tag sheet.
    Q_INVOKABLE void clickOpTags(qint64 id);
    Q_INVOKABLE bool isCurrentDeleteList() const { return m_selectedOrderIndex == recycleBinMode; }

    // The cell (its taps and multi-select: TabListController): the stock editor with the whole row.
    void pushDetailPage(const StockItem &stock);

    // The side drawer's controller, registered when the drawer is first built.
    Q_INVOKABLE HomedrawerVC *homedrawerController();
    Q_INVOKABLE virtual void openDrawer();
    Q_INVOKABLE virtual void closeDrawer();
    virtual void deeplinkMeetBS();
    virtual void deeplinkNearBS();
    virtual void deeplinkSearch();

    // The app bar.
    Q_INVOKABLE void clickTrade();
    Q_INVOKABLE void clickMessage();
    Q_INVOKABLE void clickRefresh();
    // The tag manager of the tag bar.
    Q_INVOKABLE void clickTagManager();
    // The quote refresh; a call while one runs joins it (showing the indicator when asked).
    QFuture<void> dbSyncSerData(bool showLoading);

    // The stock tag sheet hands over the id of a stock whose tags it replaced (in its side record).
    void refreshItemTags(qint64 id);

    // The tag manager. Names are compared exactly; the tag bar and the tag filter follow each change.
    Q_INVOKABLE QFuture<void> createNewTag(const QString &name);
    Q_INVOKABLE QFuture<void> renameTag(qint64 tagId, const QString &name);
    Q_INVOKABLE QFuture<void> deleteTag(qint64 tagId);
    Q_INVOKABLE QFuture<void> reorderTag(int oldIndex, int newIndex);
    // The tags with the one at oldIndex moved to the drop index newIndex, which counts its old place
    // (0 … size); unchanged for an index out of range.
    static QList<StockItemTag> reorderedTags(QList<StockItemTag> tags, int oldIndex, int newIndex);
    // The drop index of a tag row dragged by offset from its place (0 … count).
    Q_INVOKABLE static int tagDropIndex(int oldIndex, qreal offset, qreal rowHeight, int count);
    // A new stock tag sheet for a stock (a whole row, or the id of a loaded row as tagSheetRequested hands it),
    // registered while it is open; nullptr when there is no such stock or no data source is open.
    Q_INVOKABLE TagseditController *openTagSheet(const QVariant &stock);

    void onResume() override;
    void onPause() override;

    // The row of an id as loaded now.
    std::optional<StockListRow> loadedRow(qint64 id) const;

Q_SIGNALS:
    void optionsChanged();
    void selectedOrderIndexChanged();
    void sortChanged();
    void conditionChanged();
    void tagsChanged();
    void filterStateChanged();
    void tagPopupOpenChanged();
    void searchTextChanged();
    void unreadCountChanged();
    void showMessageDotChanged();
    void dateSourceNameChanged();
    void famousTextChanged();
    void refreshingChanged();
    // What the view does for the controller.
    void searchFieldCleared();
    void searchFocusRequested();
    void tagBarScrollRequested(const QString &key);
    void openDrawerRequested();
    void closeDrawerRequested();
    void tagSheetRequested(const QVariant &stock);
    void tagManagerRequested();
    // A load finished and showItems holds its rows.
    void loaded();

private:
    struct Refresh
    {
        QFuture<void> future;
        std::shared_ptr<QPromise<void>> promise;
        int loadingId = 0; // the indicator shown for it, if any
    };

    std::shared_ptr<AppDatabase> takeDb();
    std::shared_ptr<AppDatabase> database();
    GlobalService *settings() const;
    HomestockLoad loadQuery(AppDatabase &db) const;
public:
    // The rows of a list mode (0 all, 1 held, 2 collected, 3 recycle bin) with a condition (-1 none,
    // 0 met, 1 near), with their tags, in one read.
    static QFuture<QList<StockListRow>> modeQuery(AppDatabase &db, int mode, int conditionIndex);
    // A whole load of the list in that mode and condition.
    static HomestockLoad loadQuery(AppDatabase &db, int mode, int conditionIndex);
    // The stored list mode, within range.
    static int storedMode();

private:
    void setUnreadCount(int count);
    void updateCellContext();
    void setCondition(int index);
    void setTagPopupOpen(bool open);
    void writeFlags(const std::optional<StockListRow> &row);
    void toggleFlag(qint64 id, bool StockListRow::*flag);
    void persistSortState() const;
    void startRefresh(bool showLoading);
    void finishRefresh();
    void readDateSourceName();
    void readFamousText();
    void onDbChanged();
    void scrollTagBarTo(const QString &key);
    // After the tags were reloaded: the filter's tags take their reloaded rows; deleted ones drop out
    // (true when one did).
    bool syncSelectedTags();
    // Reloads the tags (the filter following) and then the list; finishes the promise after both.
    void reloadTagsAndList(const std::shared_ptr<QPromise<void>> &promise);

    bool isLoaded(qint64 id) const override { return loadedRow(id).has_value(); }
    QList<qint64> shownIds() const override;
    void openRow(qint64 id) override;
    void showSelection(const QSet<qint64> &ids) override;
    void operateChanged(bool on) override;
    void deleteLoadedRows(const QList<qint64> &ids) override;
    void reload() override { getDatas(); }

    HomestockListModel *m_model;
    std::shared_ptr<AppDatabase> m_db;
    QuoteRequest m_quoteRequest;
    int m_firstRefreshDelayMs = firstRefreshDelayMs;
    bool m_ready = false;
    bool m_firstLoadPending = false; // started by startFirstLoad, not yet taken by a showing

    QList<StockListRow> m_dbItems;
    qint64 m_opening = 0; // the id of a stock whose whole row is being read to open it
    QString m_searchText;
    int m_selectedOrderIndex = 0;
    int m_sortField = 0;
    bool m_ascending = false;
    int m_conditionIndex = -1;
    QString m_conditionText;
    QString m_conditionSide = QStringLiteral("all");
    QList<StockItemTag> m_allTags;
    QList<StockItemTag> m_selectedTags;
    bool m_tagPopupOpen = false;
    int m_unreadCount = 0;
    QString m_dateSourceName;
    QString m_famousText;
    bool m_loadFailed = false; // the last load could not read the file
    quint64 m_loadSeq = 0;
    QFuture<void> m_lastLoad; // the latest load issued
    std::optional<Refresh> m_refresh;
    bool m_creatingTag = false;
};
