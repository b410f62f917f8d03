#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The accessible name of a popup as screen readers see it. Accessible attached properties written on a
// Popup do not reach the item that stands for it in the accessibility tree, which reads as an unnamed
// dialog; this names that item. Declare it inside the popup:
//   PopupAccessibility { popup: toast; name: YdHud.toastText }
// (Qt 6.4 takes the item's role from the popup's type, Dialog, whatever is written.)
class PopupAccessibility : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *popup READ popup WRITE setPopup NOTIFY popupChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    explicit PopupAccessibility(QObject *parent = nullptr);

    QObject *popup() const { return m_popup; }
    void setPopup(QObject *popup);
    QString name() const { return m_name; }
    void setName(const QString &name);

    // The item that stands for `popup` in the accessibility tree (the parent of its content item).
    static QQuickItem *popupItem(QObject *popup);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void popupChanged();
    void nameChanged();

private Q_SLOTS:
    void apply();

private:
    QPointer<QObject> m_popup;
    QMetaObject::Connection m_contentItemChanged;
    QString m_name;
    bool m_complete = false;
};
