#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The question asked at start-up when the key-value box holding the chosen data source cannot be read:
// the message names the unreadable file, and the user opens one of the data-source files of the documents
// folder or quits. Nothing is opened without the user's pick.
class SourceChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by start-up")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    using Chosen = std::function<void(const QString &path)>;
    using Quit = std::function<void()>;

    SourceChoice(const QString &unreadableFile, QStringList files, Chosen onChosen, Quit onQuit,
                 QObject *parent = nullptr);

    QString message() const { return m_message; }
    // The files' names, in the order of files().
    QStringList names() const;
    QStringList files() const { return m_files; }
    QString emptyText() const;

    // Opens the file at `index` of files(); an index out of range does nothing.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void quit();

    // Shows the question above the root view; asked again should it be closed without an answer.
    void show();

private:
    QString m_message;
    QStringList m_files;
    Chosen m_onChosen;
    Quit m_onQuit;
    int m_dialogId = 0;
    bool m_answered = false;
};
