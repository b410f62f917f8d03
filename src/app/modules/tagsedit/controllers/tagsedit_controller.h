#pragma once

#include "app/modules/tagsedit/controllers/tag_sheet_controller.h"
#include "common/database/tables.h"

#include <QPointer>

#include <functional>
#include <memory>

class AppDatabase;

Q_DECLARE_LOGGING_CATEGORY(lcTagsedit)

// The stock tag sheet of one stock: choose the stock's tags and store its links; create, rename and delete
// tags (written at once). Lives exactly as long as its sheet: show() makes and registers it, close()
// removes it. Answers that arrive after close() are dropped.
class TagseditController : public TagSheetController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by TagseditController::show")
    Q_PROPERTY(QString stockName READ stockName CONSTANT)

public:
    // Throws the data-source manager's error when no database is open.
    TagseditController(Registry &registry, qint64 stockId, QString stockName, QObject *parent = nullptr);
    ~TagseditController() override;

    // A new controller for the stock, registered in place of any open one (which closes), with its data
    // loading; nullptr (and a diagnostic line) when no database is open.
    static TagseditController *show(Registry &registry, qint64 stockId, const QString &stockName);
    static TagseditController *show(Registry &registry, const StockItem &stock)
    {
        return show(registry, stock.id, stock.name);
    }

    // The stock editor that opened the sheet hears of stored links through refreshTags while it lives.
    void setEditor(QObject *editor, std::function<void()> refreshTags);

    qint64 stockId() const { return m_stockId; }
    QList<StockItemTag> allTags() const { return fromSheetTags<StockItemTag>(sheetTags()); }
    QList<StockItemTag> selectedTags() const { return fromSheetTags<StockItemTag>(sheetSelected()); }
    QString stockName() const { return m_stockName; }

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
    qint64 m_stockId = 0;
    QString m_stockName;
    QPointer<QObject> m_editor;
    std::function<void()> m_editorRefresh;
};
