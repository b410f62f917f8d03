#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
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

    struct Edit
    {
        QString text;
        int cursor = 0; // after the accepted insertion
    };
    // An edit that turned `before` into `after`, kept within maxLength characters: what was typed or pasted
    // is cut where it would pass the limit, and what the field held before is never changed (the edit's
    // removal of a selection still takes effect). `after` is kept as it is when it fits.
    static Edit acceptEdit(const QString &before, const QString &after, int maxLength);
    // The same for QML: {"text": ..., "cursor": ...}.
    Q_INVOKABLE static QVariantMap limitEdit(const QString &before, const QString &after, int maxLength);
};
