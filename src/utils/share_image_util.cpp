#include "utils/share_image_util.h"

#include "common/langs/langs.h"
#include "utils/app_paths.h"
#include "utils/registry.h"
#include "utils/save_file_dialog.h"
#include "utils/yd_hud.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QMimeData>
#include <QPointer>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTimer>

#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcShare, "pelomar.share")

namespace {

bool onScreen(const QPointer<QQuickItem> &view)
{
    return view && view->window() && view->window()->isVisible() && view->isVisible() && view->width() > 0
           && view->height() > 0;
}

void fail(const QString &what)
{
    qCWarning(lcShare).noquote() << what;
    YdHud::showToast(Langs::text(u"fails"));
}

// Runs `next` once the window has drawn its current frame (or after a while when it draws none).
void afterFrame(QQuickWindow *window, QObject *context, std::function<void()> next)
{
    auto once = std::make_shared<std::function<void()>>(std::move(next));
    auto run = [once] {
        if (auto f = std::exchange(*once, nullptr))
            f();
    };
    QObject::connect(window, &QQuickWindow::frameSwapped, context, run, Qt::SingleShotConnection);
    QTimer::singleShot(500, context, run);
    window->update();
}

} // namespace

ShareImageUtil::ShareImageUtil(QObject *parent) : QObject(parent) {}

ShareImageUtil *ShareImageUtil::instance()
{
    return Registry::global().findOrPut<ShareImageUtil>([] { return new ShareImageUtil; });
}

ShareImageUtil *ShareImageUtil::create(QQmlEngine *, QJSEngine *)
{
    ShareImageUtil *util = instance();
    QJSEngine::setObjectOwnership(util, QJSEngine::CppOwnership);
    return util;
}

QString ShareImageUtil::folder()
{
    return QDir(AppPaths::current().temporary()).filePath(QStringLiteral("pelomar_share"));
}

QString ShareImageUtil::fileNameFor(const QString &baseName, qint64 msSinceEpoch)
{
    QString safe = baseName;
    for (QChar &c : safe) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!ok)
            c = u'_';
    }
    return safe + u'_' + QString::number(msSinceEpoch) + QStringLiteral(".png");
}

qreal ShareImageUtil::pixelRatioFor(qreal deviceRatio, qreal logicalHeight)
{
    if (logicalHeight > 0)
        return std::min(deviceRatio, maxPixelHeight / logicalHeight);
    return deviceRatio;
}

void ShareImageUtil::cleanupOldTempFiles(const QString &dir, const QDateTime &now)
{
    const QDir d(dir);
    if (!d.exists())
        return;
    const QFileInfoList files = d.entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (!name.contains(QLatin1String("_share_")) || !name.endsWith(QLatin1String(".png")))
            continue;
        const qint64 hours = file.lastModified().secsTo(now) / 3600;
        if (hours > 23)
            QFile::remove(file.absoluteFilePath());
    }
}

void ShareImageUtil::share(const QString &baseName, QQuickItem *view, const QString &text)
{
    QPointer<QQuickItem> target(view);
    if (!onScreen(target))
        return;
    QQuickWindow *window = target->window();
    if (QQuickItem *focused = window->activeFocusItem())
        focused->setFocus(false);
    window->contentItem()->forceActiveFocus();
    QGuiApplication::inputMethod()->hide();
    afterFrame(window, target, [target, baseName, text] {
        if (!onScreen(target))
            return;
        QTimer::singleShot(settleMs, target, [target, baseName, text] {
            if (!onScreen(target))
                return;
            cleanupOldTempFiles(folder(), QDateTime::currentDateTime());
            if (!onScreen(target))
                return;
            capture(baseName, target, text);
        });
    });
}

void ShareImageUtil::capture(const QString &baseName, QQuickItem *view, const QString &text)
{
    QPointer<QQuickItem> target(view);
    const int loading = YdHud::showLoading();
    const qreal ratio = pixelRatioFor(view->window()->effectiveDevicePixelRatio(), view->height());
    const QSize size(int(std::ceil(view->width() * ratio)), int(std::ceil(view->height() * ratio)));
    const QSharedPointer<QQuickItemGrabResult> grab = view->grabToImage(size);
    if (!grab) {
        YdHud::dismissLoading(loading);
        fail(QStringLiteral("ShareImageUtil._capture error: the view cannot be captured"));
        return;
    }
    QObject::connect(grab.data(), &QQuickItemGrabResult::ready, instance(), [grab, target, baseName, text, loading] {
        const QImage image = grab->image();
        QByteArray png;
        QBuffer buffer(&png);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) {
            YdHud::dismissLoading(loading);
            fail(QStringLiteral("ShareImageUtil._capture error: no picture"));
            return;
        }
        const QString dir = folder();
        const QString path = QDir(dir).filePath(fileNameFor(baseName, QDateTime::currentMSecsSinceEpoch()));
        if (!QDir().mkpath(dir) || !SaveFileDialog::writeFile(path, png)) {
            YdHud::dismissLoading(loading);
            fail(QStringLiteral("ShareImageUtil._capture error: cannot write ") + path);
            return;
        }
        YdHud::dismissLoading(loading);
        if (!onScreen(target)) {
            QFile::remove(path);
            return;
        }
        shareFile(path, png, text);
    });
}

void ShareImageUtil::shareFile(const QString &file, const QByteArray &png, const QString &text)
{
    auto *data = new QMimeData;
    data->setImageData(QImage::fromData(png, "PNG"));
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
    YdHud::showToast(Langs::text(u"yifuzhidaojianqieban"));
    Q_EMIT instance()->shared(file, text);
    SaveFileDialog::save(Langs::text(u"baochun"), QFileInfo(file).fileName(), png, [](SaveFileDialog::Outcome outcome) {
        if (outcome != SaveFileDialog::Outcome::Canceled)
            YdHud::showToast(Langs::text(outcome == SaveFileDialog::Outcome::Saved ? u"success" : u"fails"));
    });
    QTimer::singleShot(deleteAfterMs, instance(), [file] {
        if (QFileInfo::exists(file) && !QFile::remove(file))
            qCWarning(lcShare).noquote() << "ShareImageUtil delete temp file error: cannot remove" << file;
    });
}

void ShareImageUtil::shareText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    YdHud::showToast(Langs::text(u"yifuzhidaojianqieban"));
}
