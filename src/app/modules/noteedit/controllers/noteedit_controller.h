#pragma once

#include "app/modules/notetagsedit/controllers/notetagsedit_controller.h"
#include "app/routes/route_hooks.h"
#include "common/richtext/rich_text_document_controller.h"
#include "utils/yd_hud.h"
#include "common/database/tables.h"
#include "common/langs/langs.h"

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <utility>

class AppDatabase;
class AppNavigator;

class Registry;


Q_DECLARE_LOGGING_CATEGORY(lcNoteedit)

// The note editor of one open page: the title, the rich-text body (the page's editor, reached through its
// document controller), the note's asset lines and tags, and for a stored note sharing, collecting, the
// recycle bin and deleting. The page opens in the editing state; a Save ends it once the focus has gone, and
// any focus in the title or the text starts it again.
//
// Saves run one at a time: a Save, Done, Ctrl+S or the leave dialog's "baochun" while one runs is ignored.
// Every write of the note is awaited before the page reports success or leaves; a failed one shows "fails"
// and keeps the page and its text.
class NoteeditController : public QObject, public LeaveCheck, public RouteClosing
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

    // The page's editor; the view sets it once the editor exists (the stored text is loaded then).
    Q_PROPERTY(RichTextDocumentController *document READ document WRITE setDocument NOTIFY documentChanged)
    // The title field's text, as typed.
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY titleTextChanged)
    Q_PROPERTY(bool hasSaved READ hasSaved NOTIFY noteChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY editingChanged)
    // A save (or another write the page waits for) is under way: the editor takes no input meanwhile.
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    Q_PROPERTY(qint64 noteId READ noteId NOTIFY noteChanged)
    Q_PROPERTY(bool opCollect READ opCollect NOTIFY noteChanged)
    Q_PROPERTY(bool opDelete READ opDelete NOTIFY noteChanged)
    Q_PROPERTY(bool hasTags READ hasTags NOTIFY noteChanged)
    // The tag names joined by " · ".
    Q_PROPERTY(QString tagNames READ tagNames NOTIFY noteChanged)
    Q_PROPERTY(bool hasAssets READ hasAssets NOTIFY noteChanged)
    // One entry per asset line: name, buy, sell (each "-" when empty), rate ("-" without one) and tone
    // (1 red, -1 green, 0 the normal colour).
    Q_PROPERTY(QVariantList assets READ assets NOTIFY noteChanged)

    // ---- the asset dialog ----
    Q_PROPERTY(bool assetDialogOpen READ assetDialogOpen NOTIFY assetDialogChanged)
    Q_PROPERTY(QString assetName READ assetName WRITE setAssetName NOTIFY assetFieldsChanged)
    Q_PROPERTY(QString assetBuy READ assetBuy WRITE setAssetBuy NOTIFY assetFieldsChanged)
    Q_PROPERTY(QString assetSell READ assetSell WRITE setAssetSell NOTIFY assetFieldsChanged)
    Q_PROPERTY(QString assetProfitText READ assetProfitText NOTIFY assetFieldsChanged)
    Q_PROPERTY(QString assetRateText READ assetRateText NOTIFY assetFieldsChanged)
    Q_PROPERTY(int assetTone READ assetTone NOTIFY assetFieldsChanged)
    Q_PROPERTY(bool assetBusy READ assetBusy NOTIFY assetDialogChanged)

public:
    static constexpr int titleCutUnits = 18;
    static constexpr int titleMaxLength = 50;
    static constexpr int focusDelayMs = 500;

    // The profit and rate texts of the asset dialog, and their tone: 1 red, -1 green, 0 normal.
    struct ProfitTexts
    {
        QString profit;
        QString rate;
        int tone = 0;
        friend bool operator==(const ProfitTexts &, const ProfitTexts &) = default;
    };

    // `argument`: a stored note (a copy of its row) or nothing.
    NoteeditController(std::shared_ptr<AppDatabase> db, Registry &registry, AppNavigator *navigator,
                       const QVariant &argument, QObject *parent = nullptr);
    ~NoteeditController() override;

    // ---- rules ----
    // The title a save stores: the title field trimmed; with an empty field, the body's plain text cut to
    // 18 units (never inside a surrogate pair) and trimmed. Nothing when the field and the body are blank.
    static std::optional<QString> titleFor(const QString &titleText, const QString &plainText);
    // The first `units` UTF-16 units, one fewer when the cut would split a surrogate pair.
    static QString cutUnits(const QString &text, int units);
    // The picture's title of a share: the title field trimmed, else the body's plain text trimmed and cut,
    // else the text of "biji".
    static QString shareTitleFor(const QString &titleText, const QString &plainText);
    static ProfitTexts profitTexts(const QString &buy, const QString &sell);

    // ---- state ----
    RichTextDocumentController *document() const { return m_document; }
    void setDocument(RichTextDocumentController *document);
    QString titleText() const { return m_titleText; }
    void setTitleText(const QString &text);
    bool hasSaved() const { return m_hasSaved; }
    bool editing() const { return m_editing; }
    bool saving() const { return m_saving; }
    const std::optional<NoteItem> &note() const { return m_note; }
    qint64 noteId() const { return m_note ? m_note->id : 0; }
    bool opCollect() const { return m_note && m_note->opCollect; }
    bool opDelete() const { return m_note && m_note->opDelete; }
    bool hasTags() const;
    QString tagNames() const;
    bool hasAssets() const;
    QVariantList assets() const;

    bool assetDialogOpen() const { return m_assetOpen; }
    QString assetName() const { return m_assetName; }
    void setAssetName(const QString &text);
    QString assetBuy() const { return m_assetBuy; }
    void setAssetBuy(const QString &text);
    QString assetSell() const { return m_assetSell; }
    void setAssetSell(const QString &text);
    QString assetProfitText() const { return m_profit.profit; }
    QString assetRateText() const { return m_profit.rate; }
    int assetTone() const { return m_profit.tone; }
    bool assetBusy() const { return m_assetBusy; }
    // The asset the dialog edits; none for a new one.
    std::optional<qint64> assetDialogAssetId() const { return m_assetId; }

    // ---- operations ----
    // Saves the note (title rule, stock links, the write, awaited); leaves the page when isBack. True once
    // stored, or when there was nothing to store (a stored text not in the editor and the title as stored);
    // false when nothing was written (blank note, a failed write). While a save runs a second save does
    // nothing (false), and Done waits for it: once it has stored the note the page is left (true), after
    // saving again what was put in meanwhile; a save that fails or stops keeps the page (false).
    Q_INVOKABLE QFuture<bool> save(bool isBack = true);
    // Done, and the Save button.
    Q_INVOKABLE QFuture<bool> complete() { return save(true); }
    Q_INVOKABLE QFuture<bool> saveOnly() { return save(false); }
    // The leave check: true when the page may be left now; otherwise the question shows (once). While a
    // save runs the page stays and the check runs once the save is over: nothing changed since, the page
    // is left; a change since asks; after a failed or blank save the page stays with its text.
    Q_INVOKABLE bool handlePop();
    // Whether the title and the text are as stored (for a new note: whether nothing is typed). A change of
    // the text's formats counts; a text typed over and undone does not.
    bool isUnchanged() const;
    // The view tells where the keyboard focus is: in the title or the text starts the editing state.
    Q_INVOKABLE void setEditorFocused(bool focused);
    Q_INVOKABLE void focusEditorAtEnd();
    QFuture<void> refreshTags();
    QFuture<void> refreshAssets();

    // The bottom bar.
    Q_INVOKABLE void clickShare();
    Q_INVOKABLE void clickPushTag();
    Q_INVOKABLE void clickPushAsset();
    Q_INVOKABLE void clickOpCollect();
    Q_INVOKABLE void clickOpDelete();
    Q_INVOKABLE void clickRestore();
    // The note tag sheet for the stored note (the view shows it when tagSheetRequested).
    Q_INVOKABLE NoteTagseditController *openTagSheet();

    // The asset dialog: for the asset of that id, or a new one.
    void showAssetEditDialog(std::optional<qint64> assetId = std::nullopt);
    // "baochun": true once stored (or deleted) and the dialog closed.
    Q_INVOKABLE QFuture<bool> saveAsset();
    Q_INVOKABLE void closeAssetDialog();

    // LeaveCheck, RouteClosing
    bool hasUnsavedChanges() const override { return !isUnchanged(); }
    void askBeforeLeaving() override { handlePop(); }
    void routeClosed() override;

Q_SIGNALS:
    void documentChanged();
    void titleTextChanged();
    void noteChanged();
    void editingChanged();
    void savingChanged();
    void assetDialogChanged();
    void assetFieldsChanged();
    // The view gives the editor the keyboard focus (atEnd: the caret goes to the end).
    void editorFocusRequested(bool atEnd);
    // The view takes the keyboard focus from the title and the editor.
    void focusClearRequested();
    void tagSheetRequested();
    void shareRequested(const QString &fileStem, const QString &title);

private:
    std::shared_ptr<AppDatabase> database();
    void loadDocument();
    void documentLoaded();
    QString currentPlainText() const;
    // The editor holds the stored text as it was loaded or last saved: nothing typed, pasted or formatted
    // since (or all of it undone).
    bool bodyAsStored() const;
    // The editor does not hold a text of its own: the stored one still loads, or it was unreadable and
    // nothing has been typed since.
    bool bodyUntouched() const;
    void releaseFocusLater();
    // Done while a save runs: leaves once it has stored the note.
    QFuture<bool> leaveAfterSave();
    // Back while a save runs: the leave check once it is over.
    void backAfterSave();
    void setNote(const NoteItem &note);
    void setSaving(bool saving);
    void setEditing(bool editing);
    void leavePage();
    void updateProfit();
    void setAssetBusy(bool busy);
    // Without content the stored text is left as it is.
    QFuture<bool> writeNote(const QString &title, const std::optional<QString> &content);

    std::shared_ptr<AppDatabase> m_db;
    Registry &m_registry;
    QPointer<AppNavigator> m_navigator;
    QPointer<RichTextDocumentController> m_document;
    std::optional<NoteItem> m_note;
    QString m_titleText;
    bool m_hasSaved = false;
    bool m_editing = true;
    bool m_saving = false;
    // The save under way, and the future of leaving after it (a Done pressed during it, or its own isBack).
    QFuture<bool> m_running;
    QFuture<bool> m_leaving;
    bool m_backAfterSave = false;
    // A share waits for a large text's plain text.
    bool m_shareWaiting = false;
    bool m_closing = false;
    // The stored text could not be read: the editor opened empty, and the stored bytes stay until the user
    // changes the text and saves.
    bool m_unreadable = false;
    // The stored text is loading into the editor (a large one on the document's worker).
    bool m_storedTextPending = false;
    int m_leaveDialogId = 0;
    // 500 ms after the page opened for a new note, the editor takes the focus; after a Save without
    // leaving, the focus goes (releaseFocusPending).
    QTimer m_focusTimer;
    bool m_releaseFocusPending = false;
    // How often the title or the text took the focus; the timer acts only when that has not changed since
    // the page opened or the last save started.
    quint64 m_focusTakes = 0;
    quint64 m_focusTakesAtSave = 0;

    bool m_assetOpen = false;
    bool m_assetBusy = false;
    std::optional<qint64> m_assetId;
    QString m_assetName;
    QString m_assetBuy;
    QString m_assetSell;
    ProfitTexts m_profit;
    // "baocunzhong" over the page while a save lasts (the page takes no input meanwhile).
    YdHud::DelayedLoading m_savingLoading{this, [] { return Langs::text(u"baocunzhong"); }};
};
