#pragma once

#include "app/routes/route_hooks.h"
#include "common/database/tables.h"
#include "common/langs/langs.h"
#include "common/richtext/rich_text_document_controller.h"
#include "utils/yd_hud.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppDatabase;
class AppNavigator;
class Registry;

Q_DECLARE_LOGGING_CATEGORY(lcStocknote)

// The page of a stock's own rich-text note: opens the note of the stock it was given, saves it (its stock
// mentions turned into stock links) or clears it, and asks before leaving with changes. It writes only the
// note column of the stock, never the row it was opened with.
class StocknoteController : public QObject, public LeaveCheck
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    // The editor's document, set by the view.
    Q_PROPERTY(RichTextDocumentController *document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString titleText READ titleText CONSTANT)
    Q_PROPERTY(QString priceText READ priceText CONSTANT)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)

public:
    static constexpr int focusDelayMs = 500;

    StocknoteController(std::shared_ptr<AppDatabase> db, Registry &registry, AppNavigator *navigator,
                        const QVariant &argument, QObject *parent = nullptr);

    RichTextDocumentController *document() const { return m_document; }
    void setDocument(RichTextDocumentController *document);
    // The stock's name, "biji" for a stock without one.
    QString titleText() const;
    // The price handed over with the stock; empty when none.
    QString priceText() const;
    bool isSaving() const { return m_saving.has_value(); }
    const std::optional<StockItem> &stock() const { return m_stock; }

    // Saves or clears the note; leaves the page after a successful save when isBack. True when it was stored.
    // A call while a save runs joins that save.
    Q_INVOKABLE QFuture<bool> save(bool isBack = true);
    // The leave check: true when the page may be left now; otherwise the question is raised and it stays.
    // While a save runs the page stays and the check runs once the save is over: nothing changed since,
    // the page is left; a change since asks; after a failed or blank save the page stays with its text.
    Q_INVOKABLE bool handlePop();
    // The question's answers.
    Q_INVOKABLE void leaveWithoutSaving();
    Q_INVOKABLE void saveAndLeave();

    // The plain text of the stored note: "" when there is none or it cannot be read.
    QString _localPlainText() const;
    bool _hasLocalNote() const;

    // The editor no longer holds the stored note as loaded or last saved (a change of formats counts, a
    // change undone does not), unless the stored note and the editor are both blank.
    bool hasUnsavedChanges() const override;
    void askBeforeLeaving() override;

Q_SIGNALS:
    void documentChanged();
    void savingChanged();
    // What the view does for the controller.
    void focusRequested();
    void focusClearRequested();
    void leaveQuestionRequested();

private:
    void openNote();
    void leave();
    QString currentPlainText() const;
    void storeNote(const std::optional<QString> &note, bool isBack);
    void finishSave(bool ok);
    // Back while a save runs: the leave check once it is over.
    void backAfterSave();

    std::shared_ptr<AppDatabase> m_db;
    Registry &m_registry;
    QPointer<AppNavigator> m_navigator;
    std::optional<StockItem> m_stock;
    QPointer<RichTextDocumentController> m_document;
    struct Saving
    {
        QFuture<bool> future;
        std::shared_ptr<QPromise<bool>> promise;
        // It leaves the page once stored.
        bool isBack = false;
    };
    std::optional<Saving> m_saving;
    bool m_backAfterSave = false;
    bool m_leaving = false;
    // "baocunzhong" over the page while a save lasts (the page takes no input meanwhile).
    YdHud::DelayedLoading m_savingLoading{this, [] { return Langs::text(u"baocunzhong"); }};
};
