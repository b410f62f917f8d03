#pragma once

#include "common/richtext/rich_text_links.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

// The pictures of one rich-text view, loaded off the UI thread: files of the asset folder and local files
// on the thread pool, web addresses over the network with size and time limits. Large pictures are
// scaled down as they are read; decoded pictures are kept up to a memory budget, and pictures beyond it
// stay placeholders.
class RichTextImageStore : public QObject
{
    Q_OBJECT

public:
    enum class State { Loading, Ready, Failed };

    static constexpr qint64 maxBytes = 20 * 1024 * 1024;  // per picture, file or download
    static constexpr int idleTimeoutMs = 15000;            // no data for this long ends a download
    static constexpr int totalTimeoutMs = 30000;           // nor may a download take longer
    static constexpr int maxSide = 2048;                   // longer side of a decoded picture
    static constexpr qint64 budgetBytes = 512ll * 1024 * 1024; // decoded pictures kept

    explicit RichTextImageStore(QObject *parent = nullptr);
    ~RichTextImageStore() override;

    // The picture of `source` (the embed's text): Ready with `*image` set, Loading (loading starts at the
    // first request), or Failed (an Invalid source fails at once).
    State request(const QString &source, const RichTextLinks::ImageSource &resolved, QImage *image);

Q_SIGNALS:
    // The picture of `source` is ready or has failed.
    void finished(const QString &source);

private:
    void loadLocal(const QString &source, const QString &path);
    void loadWeb(const QString &source, const QUrl &url);
    void decoded(const QString &source, const QImage &image);

    QHash<QString, State> m_states;
    QHash<QString, QImage> m_images;
    qint64 m_bytes = 0;
    QNetworkAccessManager *m_network = nullptr;
};
