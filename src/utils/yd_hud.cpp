#include "utils/yd_hud.h"

#include "common/langs/langs.h"
#include "utils/registry.h"

#include <QQmlEngine>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcHud, "pelomar.hud")
}

HudModel::HudModel(QObject *parent)
    : QAbstractListModel(parent)
{
    m_toastTimer.setSingleShot(true);
    connect(&m_toastTimer, &QTimer::timeout, this, &HudModel::hideToast);
    m_loadingTimer.setSingleShot(true);
    connect(&m_loadingTimer, &QTimer::timeout, this, [this] { dismissLoading(); });
}

HudModel::~HudModel()
{
    for (Dialog &d : m_dialogs)
        disconnect(d.ownerWatch);
    disconnect(m_loadingOwnerWatch);
}

HudModel *HudModel::current()
{
    return Registry::global().findOrPut<HudModel>([] { return new HudModel(nullptr); });
}

void HudModel::setCurrent(HudModel *model)
{
    if (model)
        Registry::global().putUnowned(model);
    else
        Registry::global().remove<HudModel>();
}

HudModel *HudModel::create(QQmlEngine *, QJSEngine *)
{
    HudModel *model = current();
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    return model;
}

int HudModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_dialogs.size());
}

QVariant HudModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_dialogs.size()))
        return {};
    const Dialog &d = m_dialogs[size_t(index.row())];
    switch (role) {
    case DialogIdRole:
        return d.id;
    case KindRole:
        return int(d.kind);
    case TitleRole:
        return d.title;
    case MessageRole:
        return d.message;
    case ButtonsRole: {
        QStringList texts;
        for (const Button &b : d.buttons)
            texts << b.text;
        return texts;
    }
    case ContentRole:
        return d.content;
    case PropertiesRole:
        return d.properties;
    case AlignmentRole:
        return int(d.alignment);
    default:
        return {};
    }
}

QHash<int, QByteArray> HudModel::roleNames() const
{
    return {{DialogIdRole, "dialogId"}, {KindRole, "kind"},         {TitleRole, "title"},
            {MessageRole, "message"},   {ButtonsRole, "buttons"},   {ContentRole, "content"},
            {PropertiesRole, "properties"}, {AlignmentRole, "alignment"}};
}

QList<int> HudModel::dialogIds() const
{
    QList<int> ids;
    for (const Dialog &d : m_dialogs)
        ids << d.id;
    return ids;
}

int HudModel::indexOf(int dialogId) const
{
    for (size_t i = 0; i < m_dialogs.size(); ++i) {
        if (m_dialogs[i].id == dialogId)
            return int(i);
    }
    return -1;
}

int HudModel::addDialog(Dialog dialog, QObject *owner)
{
    dialog.id = m_nextId++;
    const int id = dialog.id;
    if (owner) {
        dialog.owner = owner;
        dialog.ownerWatch = connect(owner, &QObject::destroyed, this, [this, id] { closeDialog(id); });
    }
    const int row = int(m_dialogs.size());
    beginInsertRows({}, row, row);
    m_dialogs.push_back(std::move(dialog));
    endInsertRows();
    Q_EMIT dialogCountChanged();
    return id;
}

void HudModel::closeDialog(int dialogId)
{
    const int row = indexOf(dialogId);
    if (row < 0)
        return;
    beginRemoveRows({}, row, row);
    disconnect(m_dialogs[size_t(row)].ownerWatch);
    m_dialogs.erase(m_dialogs.begin() + row);
    endRemoveRows();
    Q_EMIT dialogCountChanged();
}

void HudModel::hideToast()
{
    m_toastTimer.stop();
    if (!m_toastVisible)
        return;
    m_toastVisible = false;
    Q_EMIT toastChanged();
}

void HudModel::showToast(const QString &text, int displaySeconds)
{
    hideToast();
    dismissLoading();
    m_toastText = text;
    m_toastVisible = true;
    m_toastTimer.start(std::max(displaySeconds, 0) * 1000);
    Q_EMIT toastChanged();
}

void HudModel::showToastSerTXError()
{
    showToast(Langs::joined({QStringLiteral("Tx"), Langs::text(u"sererror")}));
}

int HudModel::showLoadingFor(QObject *owner, int durationSeconds, const QString &text)
{
    const bool wasVisible = loadingVisible();
    const bool textChanged = text != m_loadingText;
    m_loadingText = text;
    disconnect(m_loadingOwnerWatch);
    m_loadingBack = nullptr;
    m_loadingId = m_nextId++;
    const int id = m_loadingId;
    if (owner)
        m_loadingOwnerWatch = connect(owner, &QObject::destroyed, this, [this, id] { dismissLoading(id); });
    m_loadingTimer.start(std::max(durationSeconds, 0) * 1000);
    if (!wasVisible || textChanged)
        Q_EMIT loadingChanged();
    return id;
}

int HudModel::showLoading(int duration, QObject *owner)
{
    return showLoadingFor(owner, duration);
}

void HudModel::dismissLoading(int id)
{
    if (!loadingVisible() || (id != 0 && id != m_loadingId))
        return;
    m_loadingId = 0;
    m_loadingTimer.stop();
    disconnect(m_loadingOwnerWatch);
    m_loadingBack = nullptr;
    Q_EMIT loadingChanged();
}

void HudModel::setLoadingBack(int id, Action back)
{
    if (loadingVisible() && id == m_loadingId)
        m_loadingBack = std::move(back);
}

void HudModel::setLoadingBackCallback(int id, const QJSValue &back)
{
    setLoadingBack(id, jsAction(back));
}

bool HudModel::loadingBack()
{
    if (!loadingVisible() || !m_loadingBack)
        return false;
    const Action back = std::move(m_loadingBack);
    dismissLoading();
    back();
    return true;
}

void HudModel::dismiss()
{
    if (loadingVisible()) {
        dismissLoading();
        return;
    }
    if (!m_dialogs.empty())
        closeDialog(m_dialogs.back().id);
}

int HudModel::showConfirmDialog(QObject *owner, const QString &message, Action onConfirm, const QString &title,
                                const QString &cancelText, const QString &confirmText, Action onCancel)
{
    Dialog d;
    d.kind = Kind::Confirm;
    d.title = title;
    d.message = message;
    d.buttons.push_back({cancelText, std::move(onCancel), true});
    d.buttons.push_back({confirmText, std::move(onConfirm), true});
    return addDialog(std::move(d), owner);
}

int HudModel::showThreeBtnDialog(QObject *owner, const QString &firstText, Action first, Action second,
                                 Action third, const QString &secondText, const QString &thirdText,
                                 const QString &title, Action onDismiss)
{
    Dialog d;
    d.kind = Kind::ThreeButtons;
    d.title = title;
    d.onDismiss = std::move(onDismiss);
    d.buttons.push_back({firstText, std::move(first), false});
    d.buttons.push_back({secondText, std::move(second), false});
    d.buttons.push_back({thirdText, std::move(third), false});
    return addDialog(std::move(d), owner);
}

int HudModel::showKnowDialog(QObject *owner, Action onKnow)
{
    Dialog d;
    d.kind = Kind::Know;
    d.title = knowTitle();
    d.message = knowMessage();
    d.buttons.push_back({knowButton(), std::move(onKnow), true});
    return addDialog(std::move(d), owner);
}

int HudModel::showCustomDialog(QObject *owner, const QVariant &content, const QVariantMap &properties,
                               Alignment alignment)
{
    Dialog d;
    d.kind = Kind::Custom;
    d.content = content;
    d.properties = properties;
    d.alignment = alignment;
    return addDialog(std::move(d), owner);
}

HudModel::Action HudModel::jsAction(const QJSValue &fn) const
{
    if (!fn.isCallable())
        return {};
    return [fn]() mutable {
        const QJSValue result = fn.call();
        if (result.isError())
            qCWarning(lcHud) << "dialog action failed:" << result.toString();
    };
}

int HudModel::showConfirmDialog(const QString &message, const QJSValue &onConfirm, const QString &title,
                                const QString &cancelText, const QString &confirmText, QObject *owner)
{
    return showConfirmDialog(owner, message, jsAction(onConfirm), title, cancelText, confirmText);
}

int HudModel::showThreeBtnDialog(const QString &firstText, const QJSValue &onFirst, const QJSValue &onSecond,
                                 const QJSValue &onThird, const QString &secondText, const QString &thirdText,
                                 const QString &title, QObject *owner)
{
    return showThreeBtnDialog(owner, firstText, jsAction(onFirst), jsAction(onSecond), jsAction(onThird),
                              secondText, thirdText, title);
}

int HudModel::showKnowDialog(const QJSValue &onKnow, QObject *owner)
{
    return showKnowDialog(owner, jsAction(onKnow));
}

int HudModel::showDialog(QObject *content, QObject *owner, const QVariantMap &properties, Alignment alignment)
{
    return showCustomDialog(owner, QVariant::fromValue(content), properties, alignment);
}

void HudModel::pressButton(int dialogId, int index)
{
    const int row = indexOf(dialogId);
    if (row < 0)
        return;
    Dialog &d = m_dialogs[size_t(row)];
    if (index < 0 || index >= int(d.buttons.size()))
        return;
    Button button = d.buttons[size_t(index)];
    if (button.closeFirst) {
        closeDialog(dialogId);
        if (button.action)
            button.action();
    } else {
        if (button.action)
            button.action();
        // Unless the action closed it already (or destroyed its owner, which did).
        closeDialog(dialogId);
    }
}

void HudModel::tapMask(int dialogId)
{
    const int row = indexOf(dialogId);
    if (row < 0)
        return;
    const Action onDismiss = m_dialogs[size_t(row)].onDismiss;
    closeDialog(dialogId);
    if (onDismiss)
        onDismiss();
}

void YdHud::showToast(const QString &text, int displaySeconds)
{
    HudModel::current()->showToast(text, displaySeconds);
}

void YdHud::showToastSerTXError()
{
    HudModel::current()->showToastSerTXError();
}

int YdHud::showLoading(int durationSeconds, QObject *owner, const QString &text)
{
    return HudModel::current()->showLoadingFor(owner, durationSeconds, text);
}

void YdHud::dismiss()
{
    HudModel::current()->dismiss();
}

void YdHud::dismissLoading(int id)
{
    HudModel::current()->dismissLoading(id);
}

void YdHud::setLoadingBack(int id, HudModel::Action back)
{
    HudModel::current()->setLoadingBack(id, std::move(back));
}

int YdHud::showConfirmDialog(QObject *owner, const QString &message, HudModel::Action onConfirm,
                             const QString &title, const QString &cancelText, const QString &confirmText,
                             HudModel::Action onCancel)
{
    return HudModel::current()->showConfirmDialog(owner, message, std::move(onConfirm), title, cancelText,
                                                  confirmText, std::move(onCancel));
}

int YdHud::showThreeBtnDialog(QObject *owner, const QString &firstText, HudModel::Action first,
                              HudModel::Action second, HudModel::Action third, const QString &secondText,
                              const QString &thirdText, const QString &title, HudModel::Action onDismiss)
{
    return HudModel::current()->showThreeBtnDialog(owner, firstText, std::move(first), std::move(second),
                                                   std::move(third), secondText, thirdText, title,
                                                   std::move(onDismiss));
}

int YdHud::showKnowDialog(QObject *owner, HudModel::Action onKnow)
{
    return HudModel::current()->showKnowDialog(owner, std::move(onKnow));
}

int YdHud::showDialog(QObject *owner, const QVariant &content, const QVariantMap &properties,
                      HudModel::Alignment alignment)
{
    return HudModel::current()->showCustomDialog(owner, content, properties, alignment);
}

void YdHud::closeDialog(int dialogId)
{
    HudModel::current()->closeDialog(dialogId);
}

YdHud::LoadingScope::LoadingScope(QObject *owner, int durationSeconds)
    : m_id(YdHud::showLoading(durationSeconds, owner))
{
}

YdHud::LoadingScope::~LoadingScope()
{
    close();
}

void YdHud::LoadingScope::close()
{
    if (m_id != 0)
        YdHud::dismissLoading(m_id);
    m_id = 0;
}

YdHud::DelayedLoading::DelayedLoading(QObject *owner, std::function<QString()> text, int delayMs)
    : m_owner(owner), m_text(std::move(text))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(delayMs);
    QObject::connect(&m_timer, &QTimer::timeout, owner, [this] {
        if (m_id == 0)
            m_id = YdHud::showLoading(HudModel::defaultLoadingSeconds, m_owner, m_text ? m_text() : QString());
    });
}

YdHud::DelayedLoading::~DelayedLoading()
{
    setRunning(false);
}

void YdHud::DelayedLoading::setRunning(bool running)
{
    if (running) {
        if (m_id == 0 && !m_timer.isActive())
            m_timer.start();
        return;
    }
    m_timer.stop();
    if (m_id != 0 && HudModel::current())
        YdHud::dismissLoading(m_id);
    m_id = 0;
}
