#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The rich-text trial page (a route of test runs only, until the note pages use the editor): edits the note
// of the first stored stock and stores it with "baochun".
class RichtexttrialController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(QString note READ note NOTIFY loaded)
    Q_PROPERTY(bool ready READ isReady NOTIFY loaded)

public:
    explicit RichtexttrialController(QObject *parent = nullptr);

    QString note() const { return m_note; }
    bool isReady() const { return m_ready; }

    // Stores the editor's document (its JSON text) as the stock's note.
    Q_INVOKABLE void save(const QString &json);

Q_SIGNALS:
    void loaded();

private:
    qint64 m_stockId = 0;
    QString m_note;
    bool m_ready = false;
    bool m_saving = false;
};
