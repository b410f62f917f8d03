#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The user-guide page has no state of its own.
class UseController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

public:
    using QObject::QObject;
};
