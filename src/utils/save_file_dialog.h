#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// Saving bytes to a file the user chooses (a title and a proposed file name; the chosen file receives the
// bytes, replaced whole): the file dialog in Save mode, starting at the proposed name in the downloads
// folder. A picker set by a test takes the dialog's place.
class SaveFileDialog : public QObject
{
    Q_OBJECT

public:
    enum class Outcome { Saved, Canceled, Failed };
    using Done = std::function<void(Outcome)>;
    // Answers with the chosen path, or empty on cancel.
    using Picker = std::function<void(const QString &title, const QString &fileName,
                                      std::function<void(const QString &)>)>;

    explicit SaveFileDialog(QObject *parent = nullptr);

    // The instance of the run, kept in the application's registry.
    static SaveFileDialog *instance();

    // Asks where to keep `bytes` and writes them there; `done` hears the outcome.
    static void save(const QString &title, const QString &fileName, const QByteArray &bytes, Done done = {});
    // Writes `bytes` to `path` through a temporary file, renamed over it once whole; refuses the files the
    // app itself keeps (GuardedFiles).
    static bool writeFile(const QString &path, const QByteArray &bytes);

    void setPicker(Picker picker) { m_picker = std::move(picker); }

    // Where the dialog starts: the downloads folder, else the documents folder.
    QUrl startFolder() const;

private:
    Picker m_picker;
};
