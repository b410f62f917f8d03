#include "utils/file_pick_dialog.h"

#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QJSEngine>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFilePick, "pelomar.filepick")

FilePickDialog::FilePickDialog(QObject *parent) : QObject(parent) {}

FilePickDialog *FilePickDialog::instance()
{
    return Registry::global().findOrPut<FilePickDialog>([] { return new FilePickDialog(nullptr); });
}

FilePickDialog *FilePickDialog::create(QQmlEngine *, QJSEngine *)
{
    FilePickDialog *dialog = instance();
    QJSEngine::setObjectOwnership(dialog, QJSEngine::CppOwnership);
    return dialog;
}

void FilePickDialog::pick(Mode mode, const QString &title, const QString &startPath, Done done, QObject *owner,
                          const QStringList &nameFilters, bool onlyFiltered)
{
    FilePickDialog *self = instance();
    if (auto earlier = std::exchange(self->m_pending, nullptr))
        earlier(QString());
    self->m_pending = std::move(done);
    const int request = ++self->m_request;
    qCDebug(lcFilePick) << "request" << request << (mode == Mode::Open ? "open" : "save") << startPath;
    YdHud::showDialog(owner, QStringLiteral("qrc:/qt/qml/Pelomar/utils/FilePickDialogView.qml"),
                      {{QStringLiteral("title"), title},
                       {QStringLiteral("startPath"), startPath},
                       {QStringLiteral("saving"), mode == Mode::Save},
                       {QStringLiteral("nameFilters"), nameFilters},
                       {QStringLiteral("onlyFiltered"), onlyFiltered},
                       {QStringLiteral("request"), request}});
}

void FilePickDialog::picked(int request, const QString &path)
{
    // The answer of a dialog whose request was replaced (and answered) already changes nothing.
    qCDebug(lcFilePick) << "answer" << request << "of" << m_request << (path.isEmpty() ? "none" : "a file");
    if (request != m_request)
        return;
    if (auto done = std::exchange(m_pending, nullptr))
        done(path);
}
