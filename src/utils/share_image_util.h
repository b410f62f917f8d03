#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

// Shares a part of a view as a picture, and texts. This desktop has no share sheet of the system: sharing
// puts the picture (with its text) on the clipboard and offers to keep it as a file through the save-file
// dialog; a shared text goes on the clipboard. Each ends with its toast.
//
// The pictures are PNG files in a folder of the app's own below the temporary folder, each deleted 300 s
// after it was shared, and any left from earlier runs once 24 hours old, before the next capture. Only
// that folder is ever cleaned.
class ShareImageUtil : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr int settleMs = 100;
    static constexpr int deleteAfterMs = 300 * 1000;
    static constexpr int maxPixelHeight = 16384;

    explicit ShareImageUtil(QObject *parent = nullptr);

    static ShareImageUtil *instance();
    static ShareImageUtil *create(QQmlEngine *, QJSEngine *);

    // Captures `view` and shares it with `text`. Does nothing when the view is not on screen, and stops
    // silently whenever it leaves the screen between the steps.
    Q_INVOKABLE static void share(const QString &baseName, QQuickItem *view, const QString &text);
    Q_INVOKABLE static void shareText(const QString &text);

    // The folder of the pictures.
    static QString folder();
    // baseName with every character but ASCII letters, digits, "_" and "-" replaced by "_", then "_" +
    // the time in milliseconds + ".png".
    static QString fileNameFor(const QString &baseName, qint64 msSinceEpoch);
    // The screen's ratio, but never a picture taller than maxPixelHeight.
    static qreal pixelRatioFor(qreal deviceRatio, qreal logicalHeight);
    // Deletes the files of `dir` named "*_share_*.png" last changed 24 hours or more before `now`.
    static void cleanupOldTempFiles(const QString &dir, const QDateTime &now);

Q_SIGNALS:
    // A picture was written and shared (for tests and the journeys' log).
    void shared(const QString &file, const QString &text);

private:
    static void capture(const QString &baseName, QQuickItem *view, const QString &text);
    static void shareFile(const QString &file, const QByteArray &png, const QString &text);
};
