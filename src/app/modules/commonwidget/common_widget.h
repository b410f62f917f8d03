#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlComponent;

// Opens the shared dialogs of the common widgets in the overlay.
class CommonWidget : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit CommonWidget(QObject *parent = nullptr);

    // The bottom text-input dialog along the bottom edge (a tap on the mask closes it). It never closes
    // itself: the caller closes it with YdHud.dismiss() once it takes the text. Returns the dialog's id.
    Q_INVOKABLE int showBottomInputDialog(const QString &hintText, const QJSValue &saveAction,
                                          const QString &text = {}, QObject *owner = nullptr);

private:
    QPointer<QQmlComponent> m_bottomInput;
};
