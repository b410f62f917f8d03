#pragma once

#include <QAbstractListModel>
#include <QJSValue>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

class QJSEngine;
class QQmlEngine;

// What the overlay host of the root view shows: at most one toast, at most one loading indicator, and a
// stack of dialogs (the rows of the model, bottom first). QML reaches it as the singleton YdHud; C++
// callers use the static functions of YdHud below.
//
// A dialog may belong to an owner (its page or controller): it is closed when the owner goes, so none of
// its actions runs on a closed page. A loading indicator may have an owner too.
class HudModel : public QAbstractListModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(YdHud)
    QML_SINGLETON
    Q_PROPERTY(bool toastVisible READ toastVisible NOTIFY toastChanged)
    Q_PROPERTY(QString toastText READ toastText NOTIFY toastChanged)
    Q_PROPERTY(bool loadingVisible READ loadingVisible NOTIFY loadingChanged)
    // The indicator's text; empty for the usual "jiazai".
    Q_PROPERTY(QString loadingText READ loadingText NOTIFY loadingChanged)
    Q_PROPERTY(int dialogCount READ dialogCount NOTIFY dialogCountChanged)

public:
    enum class Kind { Confirm, ThreeButtons, Know, Custom };
    Q_ENUM(Kind)
    enum class Alignment { Center, Bottom };
    Q_ENUM(Alignment)
    enum Role {
        DialogIdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        MessageRole,
        ButtonsRole,
        ContentRole,
        PropertiesRole,
        AlignmentRole,
    };

    static constexpr int defaultToastSeconds = 2;
    static constexpr int defaultLoadingSeconds = 3600;

    // No default constructor: QML must take the current model through create().
    explicit HudModel(QObject *parent);
    ~HudModel() override;

    // The model that YdHud and the overlay use, kept in the application's registry.
    static HudModel *current();
    // Has the registry refer to `model` (owned by the caller, a test) in place of the current one; nullptr
    // removes the entry.
    static void setCurrent(HudModel *model);
    static HudModel *create(QQmlEngine *, QJSEngine *);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool toastVisible() const { return m_toastVisible; }
    QString toastText() const { return m_toastText; }
    bool loadingVisible() const { return m_loadingId != 0; }
    int dialogCount() const { return int(m_dialogs.size()); }
    int loadingId() const { return m_loadingId; }
    QString loadingText() const { return m_loadingText; }
    // Ids of the open dialogs, bottom first.
    QList<int> dialogIds() const;

    using Action = std::function<void()>;

    // C++ callers (through YdHud).
    // onCancel, when given, runs after the cancel button closed the dialog (not on a tap beside it).
    int showConfirmDialog(QObject *owner, const QString &message, Action onConfirm, const QString &title,
                          const QString &cancelText, const QString &confirmText, Action onCancel = {});
    // onDismiss, when given, runs after a tap beside the dialog or Escape closed it (not when its owner went).
    int showThreeBtnDialog(QObject *owner, const QString &firstText, Action first, Action second, Action third,
                           const QString &secondText, const QString &thirdText, const QString &title,
                           Action onDismiss = {});
    int showKnowDialog(QObject *owner, Action onKnow);
    int showCustomDialog(QObject *owner, const QVariant &content, const QVariantMap &properties,
                         Alignment alignment);
    int showLoadingFor(QObject *owner, int durationSeconds, const QString &text = {});

    // QML callers; callbacks are JS functions.
    Q_INVOKABLE void showToast(const QString &text, int displaySeconds = defaultToastSeconds);
    Q_INVOKABLE void showToastSerTXError();
    Q_INVOKABLE int showLoading(int duration = defaultLoadingSeconds, QObject *owner = nullptr);
    Q_INVOKABLE void dismiss();
    // Closes the loading indicator only: any (id 0) or the one that showLoading answered with `id`.
    Q_INVOKABLE void dismissLoading(int id = 0);
    // What the back key does while the indicator `id` is shown (its page goes back): the indicator blocks
    // the page, not the way out of it.
    void setLoadingBack(int id, Action back);
    Q_INVOKABLE void setLoadingBackCallback(int id, const QJSValue &back);
    // The back key (Escape, the back button) on the indicator: closes it and runs its back action; false
    // (nothing done) when the shown indicator has none.
    Q_INVOKABLE bool loadingBack();
    Q_INVOKABLE int showConfirmDialog(const QString &message, const QJSValue &onConfirm,
                                      const QString &title = {}, const QString &cancelText = defaultCancelText(),
                                      const QString &confirmText = defaultConfirmText(), QObject *owner = nullptr);
    Q_INVOKABLE int showThreeBtnDialog(const QString &firstText, const QJSValue &onFirst, const QJSValue &onSecond,
                                       const QJSValue &onThird, const QString &secondText,
                                       const QString &thirdText, const QString &title = {},
                                       QObject *owner = nullptr);
    Q_INVOKABLE int showKnowDialog(const QJSValue &onKnow, QObject *owner = nullptr);
    // `content` is a Component; its object gets `properties` and can close itself with YdHud.dismiss()
    // or YdHud.closeDialog(dialogId).
    Q_INVOKABLE int showDialog(QObject *content, QObject *owner = nullptr, const QVariantMap &properties = {},
                               Alignment alignment = Alignment::Center);
    Q_INVOKABLE void closeDialog(int dialogId);

    // The overlay's input.
    Q_INVOKABLE void pressButton(int dialogId, int index);
    Q_INVOKABLE void tapMask(int dialogId);

    static QString defaultCancelText() { return QStringLiteral("取消"); }
    static QString defaultConfirmText() { return QStringLiteral("确认"); }
    static QString knowTitle() { return QStringLiteral("此数据仅存设备"); }
    static QString knowMessage() { return QStringLiteral("（导入导出不操作此数据）"); }
    static QString knowButton() { return QStringLiteral("知道了"); }

Q_SIGNALS:
    void toastChanged();
    void loadingChanged();
    void dialogCountChanged();

private:
    struct Button
    {
        QString text;
        Action action;
        bool closeFirst = true; // close the dialog before the action runs, else after it
    };
    struct Dialog
    {
        int id = 0;
        Kind kind = Kind::Confirm;
        QString title;
        QString message;
        std::vector<Button> buttons;
        QVariant content;
        QVariantMap properties;
        Alignment alignment = Alignment::Center;
        QPointer<QObject> owner;
        QMetaObject::Connection ownerWatch;
        Action onDismiss;
    };

    int addDialog(Dialog dialog, QObject *owner);
    int indexOf(int dialogId) const;
    Action jsAction(const QJSValue &fn) const;
    void hideToast();

    std::vector<Dialog> m_dialogs;
    int m_nextId = 1;
    QString m_toastText;
    bool m_toastVisible = false;
    QTimer m_toastTimer;
    int m_loadingId = 0;
    QString m_loadingText;
    QTimer m_loadingTimer;
    QMetaObject::Connection m_loadingOwnerWatch;
    Action m_loadingBack;
};

// Transient feedback: toasts, the loading indicator, dialogs. All return at once.
class YdHud
{
public:
    // Closes any toast and the loading indicator, then shows `text` for `displaySeconds`.
    static void showToast(const QString &text, int displaySeconds = HudModel::defaultToastSeconds);
    // The toast "Tx" + the server-error text.
    static void showToastSerTXError();
    // One indicator at a time; it closes itself after `durationSeconds`. Returns its id for dismissLoading.
    // `text` replaces the usual "jiazai".
    static int showLoading(int durationSeconds = HudModel::defaultLoadingSeconds, QObject *owner = nullptr,
                           const QString &text = {});
    // Closes the loading indicator when one is shown, else the top dialog.
    static void dismiss();
    // Closes only the loading indicator (with an id: only when it is still that one).
    static void dismissLoading(int id = 0);
    // The back key on the indicator `id` closes it and runs `back` (HudModel::setLoadingBack).
    static void setLoadingBack(int id, HudModel::Action back);
    static int showConfirmDialog(QObject *owner, const QString &message, HudModel::Action onConfirm,
                                 const QString &title = {}, const QString &cancelText = HudModel::defaultCancelText(),
                                 const QString &confirmText = HudModel::defaultConfirmText(),
                                 HudModel::Action onCancel = {});
    static int showThreeBtnDialog(QObject *owner, const QString &firstText, HudModel::Action first,
                                  HudModel::Action second, HudModel::Action third, const QString &secondText,
                                  const QString &thirdText, const QString &title = {},
                                  HudModel::Action onDismiss = {});
    static int showKnowDialog(QObject *owner, HudModel::Action onKnow);
    // `content` is a Component, or the address of a QML view as text (for callers without an engine);
    // the view's object gets `properties` before its bindings first run.
    static int showDialog(QObject *owner, const QVariant &content, const QVariantMap &properties = {},
                          HudModel::Alignment alignment = HudModel::Alignment::Center);
    static void closeDialog(int dialogId);

    // Shows the loading indicator with `text()` once work set running is still running after `delayMs`, and
    // closes it when the work ends (a short piece of work shows nothing).
    class DelayedLoading
    {
    public:
        DelayedLoading(QObject *owner, std::function<QString()> text, int delayMs = 300);
        ~DelayedLoading();
        DelayedLoading(const DelayedLoading &) = delete;
        DelayedLoading &operator=(const DelayedLoading &) = delete;
        void setRunning(bool running);

    private:
        QObject *m_owner;
        std::function<QString()> m_text;
        QTimer m_timer;
        int m_id = 0;
    };

    // Shows the loading indicator while it lives and closes it when it goes, on every path out of a scope
    // or an asynchronous chain (hold it in a shared_ptr captured by the continuations).
    class LoadingScope
    {
    public:
        explicit LoadingScope(QObject *owner = nullptr, int durationSeconds = HudModel::defaultLoadingSeconds);
        ~LoadingScope();
        LoadingScope(const LoadingScope &) = delete;
        LoadingScope &operator=(const LoadingScope &) = delete;
        void close();

    private:
        int m_id = 0;
    };
};
