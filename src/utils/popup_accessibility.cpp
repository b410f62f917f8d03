#include "popup_accessibility.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQuickItem>

Q_LOGGING_CATEGORY(lcPopupAccessibility, "pelomar.accessibility")

PopupAccessibility::PopupAccessibility(QObject *parent)
    : QObject(parent)
{
}

void PopupAccessibility::setPopup(QObject *popup)
{
    if (m_popup == popup)
        return;
    disconnect(m_contentItemChanged);
    m_popup = popup;
    // A new content item may come with a new parent item.
    const int changed = popup ? popup->metaObject()->indexOfSignal("contentItemChanged()") : -1;
    if (changed >= 0)
        m_contentItemChanged = connect(popup, popup->metaObject()->method(changed), this,
                                       metaObject()->method(metaObject()->indexOfSlot("apply()")));
    Q_EMIT popupChanged();
    apply();
}

void PopupAccessibility::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
    apply();
}

QQuickItem *PopupAccessibility::popupItem(QObject *popup)
{
    if (!popup)
        return nullptr;
    auto *content = popup->property("contentItem").value<QQuickItem *>();
    return content ? content->parentItem() : nullptr;
}

void PopupAccessibility::componentComplete()
{
    m_complete = true;
    apply();
}

void PopupAccessibility::apply()
{
    if (!m_complete)
        return;
    QQuickItem *item = popupItem(m_popup);
    QQmlContext *context = qmlContext(this);
    if (!item || !context)
        return;
    // Written as the QML attached property, through this file's imports.
    QQmlProperty name(item, QStringLiteral("Accessible.name"), context);
    if (!name.write(m_name))
        qCWarning(lcPopupAccessibility) << "cannot name the item of" << m_popup;
}
