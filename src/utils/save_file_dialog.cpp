#include "utils/save_file_dialog.h"

#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/yd_hud.h"

#include <QDir>

#include <QJSEngine>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcSaveFile, "pelomar.savefile")

SaveFileDialog::SaveFileDialog(QObject *parent) : QObject(parent)
{
    m_picker = [this](const QString &title, const QString &fileName, std::function<void(const QString &)> done) {
        // A dialog still open for an earlier request answers that one as canceled.
        if (m_pending)
            std::exchange(m_pending, nullptr)(QString());
        m_pending = std::move(done);
        YdHud::showDialog(nullptr, QStringLiteral("qrc:/qt/qml/Pelomar/utils/SaveFileDialogView.qml"),
                          {{QStringLiteral("title"), title},
                           {QStringLiteral("path"), QDir(startFolder().toLocalFile()).filePath(fileName)}});
    };
}

SaveFileDialog *SaveFileDialog::instance()
{
    return Registry::global().findOrPut<SaveFileDialog>([] { return new SaveFileDialog; });
}

SaveFileDialog *SaveFileDialog::create(QQmlEngine *, QJSEngine *)
{
    SaveFileDialog *dialog = instance();
    QJSEngine::setObjectOwnership(dialog, QJSEngine::CppOwnership);
    return dialog;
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

void SaveFileDialog::pickedPath(const QString &path)
{
    if (auto done = std::exchange(m_pending, nullptr))
        done(path);
}
