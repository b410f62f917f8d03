#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The note detail page is a placeholder: its controller has no state of its own.
class NotedetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

public:
    using QObject::QObject;
};
