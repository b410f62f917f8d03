#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QImage;

// The folder of the app's own that pasted and inserted pictures of rich texts are copied into (beside the
// data sources, never the system's temporary folder, which is emptied). A picture is written under a new
// name "image-file-<local date and time of the paste, ISO 8601 basic, with milliseconds>.<format>", with
// "-2", "-3", ... before the suffix when that name is taken; it goes to a temporary name first and is
// renamed once whole, so a failed write leaves nothing behind.
class RichTextPictureFolder
{
public:
    // A picture larger than this is refused (the limit the viewer reads pictures up to).
    static constexpr qint64 maxBytes = 20 * 1024 * 1024;

    enum class Refusal { None, NotAPicture, TooLarge, WriteFailed };

    // The folder below the current documents folder.
    static QString defaultFolder();

    explicit RichTextPictureFolder(QString folder = defaultFolder());

    QString folder() const { return m_folder; }
    void setFolder(const QString &folder) { m_folder = folder; }
    // The clock that names the files (the local time now, unless replaced).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The name a picture written at `time` takes before any suffix.
    static QString baseName(const QDateTime &time);

    // Writes encoded picture bytes (checked to be a picture of at most maxBytes); the path of the new
    // file, or nullopt with the reason.
    std::optional<QString> writeBytes(const QByteArray &bytes, Refusal *refusal = nullptr);
    // Writes a decoded picture as PNG.
    std::optional<QString> writeImage(const QImage &image, Refusal *refusal = nullptr);
    // Copies a local picture file.
    std::optional<QString> copyFile(const QString &path, Refusal *refusal = nullptr);

private:
    std::optional<QString> write(const QByteArray &bytes, const QString &suffix, Refusal *refusal);

    QString m_folder;
    std::function<QDateTime()> m_clock;
};
