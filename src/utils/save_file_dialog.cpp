#include "utils/save_file_dialog.h"

#include "utils/app_paths.h"
#include "utils/file_pick_dialog.h"
#include "utils/guarded_files.h"
#include "utils/registry.h"

#include <QDir>

#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcSaveFile, "pelomar.savefile")

SaveFileDialog::SaveFileDialog(QObject *parent) : QObject(parent)
{
    m_picker = [this](const QString &title, const QString &fileName, std::function<void(const QString &)> done) {
        FilePickDialog::pick(FilePickDialog::Mode::Save, title, QDir(startFolder().toLocalFile()).filePath(fileName),
                             std::move(done));
    };
}

SaveFileDialog *SaveFileDialog::instance()
{
    return Registry::global().findOrPut<SaveFileDialog>([] { return new SaveFileDialog; });
}

void SaveFileDialog::save(const QString &title, const QString &fileName, const QByteArray &bytes, Done done)
{
    instance()->m_picker(title, fileName, [bytes, done = std::move(done)](const QString &path) {
        Outcome outcome = Outcome::Canceled;
        if (!path.isEmpty())
            outcome = writeFile(path, bytes) ? Outcome::Saved : Outcome::Failed;
        if (done)
            done(outcome);
    });
}

bool SaveFileDialog::writeFile(const QString &path, const QByteArray &bytes)
{
    // The rename would swap the file out from under the app (an open database, a store).
    if (GuardedFiles::covers(path)) {
        qCWarning(lcSaveFile) << "refused to write over" << path << "which the app uses";
        return false;
    }
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit())
        return true;
    qCWarning(lcSaveFile) << "writing" << path << "failed:" << out.errorString();
    return false;
}

QUrl SaveFileDialog::startFolder() const
{
    const AppPaths &paths = AppPaths::current();
    return QUrl::fromLocalFile(paths.downloads().isEmpty() ? paths.documents() : paths.downloads());
}
