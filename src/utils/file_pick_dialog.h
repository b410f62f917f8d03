#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

// The file dialog of the app: a dialog of YdHud that browses folders (FolderBrowser) and keeps a path field
// for typing. Open picks an existing file; Save picks the file to write. One request at a time: a new one
// answers an earlier, still open one as canceled.
class FilePickDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Mode { Open, Save };
    using Done = std::function<void(const QString &path)>;

    // No default constructor: QML would make a second instance with it instead of calling create(), and the
    // dialog's answers would never reach the request.
    explicit FilePickDialog(QObject *parent);

    // The instance of the run, kept in the application's registry.
    static FilePickDialog *instance();
    static FilePickDialog *create(QQmlEngine *, QJSEngine *);

    // Shows the dialog titled `title`, starting at `startPath` (a folder, or in Save mode the proposed file);
    // `done` hears the chosen absolute path, or empty when the dialog was left without a choice. With an
    // owner the dialog closes when the owner goes. `nameFilters` (wildcards such as "*.png") limit the files
    // listed; empty lists every file. With `onlyFiltered` a file matching none of them is refused inside
    // the dialog (Open mode), typed or picked.
    static void pick(Mode mode, const QString &title, const QString &startPath, Done done,
                     QObject *owner = nullptr, const QStringList &nameFilters = {}, bool onlyFiltered = false);

    // The dialog's answer for request `request`: the chosen path, or empty.
    Q_INVOKABLE void picked(int request, const QString &path);

private:
    Done m_pending;
    int m_request = 0;
};
