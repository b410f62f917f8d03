#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The "remix" line-icon font. Icons are given by code point: Text { font.family: RemixIcon.family;
// text: RemixIcon.glyph(0xEA13) }.
class RemixIcon : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family NOTIFY familyChanged)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY familyChanged)

public:
    static RemixIcon *instance();
    static RemixIcon *create(QQmlEngine *, QJSEngine *);

    // Where the font file is looked for: the asset folder of the engine, then the assets beside the
    // program or its parent folder.
    static QStringList candidatePaths(const QString &assetsPath);
    // Loads the font from the first candidate that exists; returns whether it is loaded.
    bool load(const QString &assetsPath = {});

    QString family() const { return m_family; }
    bool isLoaded() const { return !m_family.isEmpty(); }
    Q_INVOKABLE static QString glyph(uint codePoint);

Q_SIGNALS:
    void familyChanged();

private:
    explicit RemixIcon(QObject *parent = nullptr);
    QString m_family;
};
