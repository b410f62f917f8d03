#pragma once

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The question asked at start-up when the chosen data source is not known (the key-value box holding it
// cannot be read) or its file was not opened: the message says which file and why, and the user opens one
// of the files offered or quits. Nothing is opened without the user's pick.
class SourceChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by start-up")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QStringList names READ names CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    using Chosen = std::function<void(int index, const QString &path)>;
    using Quit = std::function<void()>;

    // `labels` name the `files` on their buttons (a file's own name where empty).
    SourceChoice(QString message, QStringList files, QStringList labels, Chosen onChosen, Quit onQuit,
                 QObject *parent = nullptr);

    QString message() const { return m_message; }
    // The files' labels, in the order of files().
    QStringList names() const;
    QStringList files() const { return m_files; }
    QString emptyText() const;
    // Replaces the usual line shown when there is nothing to choose.
    void setEmptyText(QString text) { m_emptyText = std::move(text); }

    // Opens the file at `index` of files(); an index out of range does nothing.
    Q_INVOKABLE void choose(int index);
    Q_INVOKABLE void quit();

    // Shows the question above the root view; asked again should it be closed without an answer.
    void show();

private:
    QString m_message;
    QStringList m_files;
    QStringList m_labels;
    QString m_emptyText;
    Chosen m_onChosen;
    Quit m_onQuit;
    int m_dialogId = 0;
    bool m_answered = false;
};
