/*
 * Checks a picture and stores it under a time-based name in the pictures folder. writeBytes,
 * writeImage and copyFile are three ways in that end in the private write, copyFile by way of
 * writeBytes. Each step that fails returns nullopt and sets the optional refusal, and a successful
 * write sets it to None. The folder and the clock are read at the moment of writing, so changing
 * either affects the next picture only.
 */
#include "common/richtext/rich_text_picture_folder.h"

#include "common/richtext/rich_text_document.h"
#include "utils/app_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace {

// Lets callers that don't want the reason pass nullptr.
void refuse(RichTextPictureFolder::Refusal *out, RichTextPictureFolder::Refusal why)
{
    if (out)
        *out = why;
}

// The format of encoded picture bytes ("png", "jpeg", ...), or "" when they are no picture Qt can read.
QString pictureFormat(const QByteArray &bytes)
{
    // QBuffer takes a pointer to a non-const array, hence the copy; the data itself is shared
    // until one side changes.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The picture is not decoded in full here. A format whose reader can't tell the size
    // beforehand is refused as well.
    if (!reader.canRead() || !reader.size().isValid())
        return {};
    QString format = QString::fromLatin1(reader.format()).toLower();
    if (format == QLatin1String("jpeg"))
        format = QStringLiteral("jpg");
    return format;
}

} // namespace

QString RichTextPictureFolder::defaultFolder()
{
    return AppPaths::current().documents() + QLatin1String("/pelomar-pictures");
}

RichTextPictureFolder::RichTextPictureFolder(QString folder)
    : m_folder(std::move(folder))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

QString RichTextPictureFolder::baseName(const QDateTime &time)
{
    // The quoted T is a literal. A time of 14:07:09 and 42 ms ends the name in "T140709.042".
    return QLatin1String("image-file-") + time.toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz"));
}

std::optional<QString> RichTextPictureFolder::writeBytes(const QByteArray &bytes, Refusal *refusal)
{
    // Checked before the bytes are examined; exactly maxBytes is still accepted.
    if (bytes.size() > maxBytes) {
        refuse(refusal, Refusal::TooLarge);
        return std::nullopt;
    }
    const QString format = pictureFormat(bytes);
    if (format.isEmpty()) {
        refuse(refusal, Refusal::NotAPicture);
        return std::nullopt;
    }
    return write(bytes, format, refusal);
}

std::optional<QString> RichTextPictureFolder::writeImage(const QImage &image, Refusal *refusal)
{
    if (image.isNull()) {
        refuse(refusal, Refusal::NotAPicture);
        return std::nullopt;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        refuse(refusal, Refusal::WriteFailed);
        return std::nullopt;
    }
    // The encoded size is known only now, so the limit can't be checked earlier.
    if (bytes.size() > maxBytes) {
        refuse(refusal, Refusal::TooLarge);
        return std::nullopt;
    }
    return write(bytes, QStringLiteral("png"), refusal);
}

std::optional<QString> RichTextPictureFolder::copyFile(const QString &path, Refusal *refusal)
{
    QFile file(path);
    // A folder, a missing file and one that can't be opened all count as NotAPicture.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        refuse(refusal, Refusal::NotAPicture);
        return std::nullopt;
    }
    if (file.size() > maxBytes) {
        refuse(refusal, Refusal::TooLarge);
        return std::nullopt;
    }
    // Reads at most one byte over the limit: a file that grew after the size check is still
    // refused by writeBytes. The new suffix comes from the content, so a JPEG named "a.png" is
    // stored as ".jpg".
    return writeBytes(file.read(maxBytes + 1), refusal);
}

std::optional<QString> RichTextPictureFolder::write(const QByteArray &bytes, const QString &suffix, Refusal *refusal)
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder)) {
        qCWarning(lcRichText, "the pictures folder cannot be made: picture not written");
        refuse(refusal, Refusal::WriteFailed);
        return std::nullopt;
    }
    const QDir dir(m_folder);
    const QString base = baseName(m_clock());
    QString path = dir.filePath(base + u'.' + suffix);
    // Two pictures in the same millisecond get the same base name; the second gets "-2", the third
    // "-3".
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(base + u'-' + QString::number(n) + u'.' + suffix);
    QSaveFile file(path);
    // A short write skips commit, so the temporary file never takes the final name.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Logged before cancelWriting, which puts its own error text in place of the cause.
        qCWarning(lcRichText, "picture not written: %s", qPrintable(file.errorString()));
        file.cancelWriting();
        refuse(refusal, Refusal::WriteFailed);
        return std::nullopt;
    }
    refuse(refusal, Refusal::None);
    return path;
}
