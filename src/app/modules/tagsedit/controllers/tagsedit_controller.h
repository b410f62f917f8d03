#pragma once

#include "common/database/tables.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AppDatabase;
class Registry;

Q_DECLARE_LOGGING_CATEGORY(lcTagsedit)

// The stock tag sheet of one stock: choose the stock's tags and store its links; create, rename and delete
// tags (written at once). Lives exactly as long as its sheet: show() makes and registers it, close()
// removes it. Answers that arrive after close() are dropped.
class TagseditController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by TagseditController::show")
    Q_PROPERTY(QVariantList chips READ chips NOTIFY tagsChanged)
    Q_PROPERTY(QStringList menuOptions READ menuOptions CONSTANT)
    Q_PROPERTY(QString stockName READ stockName CONSTANT)
    Q_PROPERTY(QString nameText READ nameText WRITE setNameText NOTIFY nameTextChanged)
    Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool isClosed READ isClosed NOTIFY closed)

public:
    // Throws the data-source manager's error when no database is open.
    TagseditController(Registry &registry, StockItem stock, QObject *parent = nullptr);
    ~TagseditController() override;

    // A new controller for the stock, registered in place of any open one (which closes), with its data
    // loading; nullptr (and a diagnostic line) when no database is open.
    static TagseditController *show(Registry &registry, const StockItem &stock);

    // The stock editor that opened the sheet hears of stored links through refreshTags while it lives.
    void setEditor(QObject *editor, std::function<void()> refreshTags);

    const StockItem &stockItem() const { return m_stock; }
    const QList<StockItemTag> &allTags() const { return m_allTags; }
    const QList<StockItemTag> &selectedTags() const { return m_selectedTags; }
    // One entry per tag of allTags, in order: id, name, selected.
    QVariantList chips() const;
    QStringList menuOptions() const;
    QString stockName() const { return m_stock.name; }
    QString nameText() const { return m_nameText; }
    void setNameText(const QString &text);
    bool dialogOpen() const { return m_dialogOpen; }
    QString dialogTitle() const;
    bool busy() const { return m_busy; }
    bool isClosed() const { return m_closed; }
    // The tag the name dialog renames; -1 while it creates.
    qint64 dialogItemId() const { return m_dialogItemId; }

    // Every tag, and the chosen ones from the stored links (replacing choices not stored).
    QFuture<void> getData();
    Q_INVOKABLE void onTapSelTag(qint64 tagId);
    // A choice of menuOptions on a chip.
    Q_INVOKABLE void onTapOp(const QString &choice, qint64 tagId);
    // Opens the name dialog: to create (no id) or to rename the tag.
    Q_INVOKABLE void updateTag(qint64 tagId = -1);
    Q_INVOKABLE void closeDialog();
    // "baochun" of the name dialog: true once the name is stored and the dialog closed.
    Q_INVOKABLE QFuture<bool> updateTagToDb();
    // Whether a tag has exactly this name (with the toast when it has).
    QFuture<bool> isHasItem(const QString &name);
    // "queren": stores the chosen tags as the stock's links; true once stored and the sheet closed.
    Q_INVOKABLE QFuture<bool> save();
    // The sheet closes (also without storing): leaves the registry and is deleted soon after.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void tagsChanged();
    void nameTextChanged();
    void dialogChanged();
    void busyChanged();
    void nameFocusRequested();
    void closed();

private:
    const StockItemTag *tagOf(qint64 id) const;
    void setBusy(bool busy);
    void setDialogOpen(bool open, qint64 itemId);
    void notifyRefresh();

    Registry &m_registry;
    std::shared_ptr<AppDatabase> m_db;
    StockItem m_stock;
    QList<StockItemTag> m_allTags;
    QList<StockItemTag> m_selectedTags;
    QString m_nameText;
    bool m_dialogOpen = false;
    qint64 m_dialogItemId = -1;
    bool m_busy = false;
    bool m_closed = false;
    quint64 m_loadSeq = 0;
    QPointer<QObject> m_editor;
    std::function<void()> m_editorRefresh;
};
