#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Length limits of text inputs, counted in characters as the user sees them (grapheme clusters), so that
// an emoji or a letter with a combining mark counts once and is never cut in half.
class TextLimit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit TextLimit(QObject *parent = nullptr);

    Q_INVOKABLE static int length(const QString &text);
    // The text cut to at most maxLength characters.
    Q_INVOKABLE static QString clip(const QString &text, int maxLength);
};
