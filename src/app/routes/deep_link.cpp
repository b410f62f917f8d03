#include "app/routes/deep_link.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

namespace DeepLink {

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

QString cutShared(const QString &text)
{
    if (text.size() <= kMaxSharedText)
        return text;
    qsizetype n = kMaxSharedText;
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

DeepLinkAction toast(const char *key)
{
    DeepLinkAction a;
    a.kind = DeepLinkAction::Kind::Toast;
    a.toastKey = QString::fromLatin1(key);
    return a;
}

// A handed-over file. Only a local regular file whose plain name looks like a data-source file is taken;
// the link's path is checked segment by segment before it is decoded, so "%2F" or ".." cannot change which
// file or which name is meant.
DeepLinkAction fileAction(const QUrl &url)
{
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost") && url.scheme() == QLatin1String("file"))
        return toast("errorFile");
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (!encoded.startsWith(QLatin1Char('/')))
        return toast("errorwjmbhsn");
    QString path;
    QString name;
    const QStringList segments = encoded.mid(1).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const std::optional<QString> seg = decodeComponent(segments.at(i), false);
        if (!seg || seg->contains(QLatin1Char('/')) || seg->contains(QLatin1Char('\\'))
            || seg->contains(QChar(0)) || *seg == QLatin1String(".") || *seg == QLatin1String(".."))
            return toast("errorwjmbhsn");
        if (seg->isEmpty() && i + 1 < segments.size())
            continue; // "//" inside a path names the same folder
        path += QLatin1Char('/') + *seg;
        name = *seg;
    }
    if (!isDataSourceFileName(name))
        return toast("errorwjmbhsn");
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return toast("errorFile");
    DeepLinkAction a;
    a.kind = DeepLinkAction::Kind::ImportFile;
    a.file = QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded);
    return a;
}

DeepLinkAction appAction(QStringView fragment)
{
    const std::optional<FragmentRef> ref = parseFragment(fragment);
    if (!ref)
        return {};
    DeepLinkAction a;
    if (fragment == u"/stockedit" || fragment == u"/noteedit") {
        a.kind = DeepLinkAction::Kind::Open;
        a.route = fragment.toString();
    } else if (fragment.startsWith(u"/tabs")) {
        a.kind = DeepLinkAction::Kind::OpenTabs;
        a.parameters = ref->query;
    } else if (fragment == u"/use" || fragment == u"/splash" || fragment == u"/setting") {
        a.kind = DeepLinkAction::Kind::Open;
        a.route = fragment.toString();
    } else if (fragment == u"/about") {
        // nothing happens
    } else if (ref->path == QLatin1String("/sharetext")) {
        a.kind = DeepLinkAction::Kind::ShareText;
        a.text = cutShared(ref->query.value(QStringLiteral("text")).toString());
    }
    return a;
}

} // namespace

std::optional<QString> decodeComponent(QStringView text, bool plusIsBlank)
{
    if (!text.contains(QLatin1Char('%')) && !(plusIsBlank && text.contains(QLatin1Char('+'))))
        return text.toString();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0; // start of the plain characters not yet copied
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool escape = c == QLatin1Char('%');
        const bool blank = plusIsBlank && c == QLatin1Char('+');
        if (!escape && !blank)
            continue;
        bytes.append(text.mid(runStart, i - runStart).toUtf8());
        if (escape) {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexValue(text.at(i + 1));
            const int lo = hexValue(text.at(i + 2));
            if (hi < 0 || lo < 0)
                return std::nullopt;
            bytes.append(char(hi * 16 + lo));
            i += 2;
        } else {
            bytes.append(' ');
        }
        runStart = i + 1;
    }
    bytes.append(text.mid(runStart).toUtf8());
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString out = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return out;
}

std::optional<FragmentRef> parseFragment(QStringView fragment)
{
    if (fragment.contains(QLatin1Char('#')))
        return std::nullopt;
    FragmentRef ref;
    const qsizetype q = fragment.indexOf(QLatin1Char('?'));
    const QStringView path = q < 0 ? fragment : fragment.left(q);
    if (!decodeComponent(path, false))
        return std::nullopt;
    ref.path = path.toString();
    if (q < 0)
        return ref;
    for (QStringView pair : fragment.mid(q + 1).split(QLatin1Char('&'))) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const std::optional<QString> key = decodeComponent(eq < 0 ? pair : pair.left(eq), true);
        const std::optional<QString> value = decodeComponent(eq < 0 ? QStringView() : pair.mid(eq + 1), true);
        if (!key || !value)
            return std::nullopt;
        if (!ref.query.contains(*key))
            ref.query.insert(*key, *value);
    }
    return ref;
}

bool isDataSourceFileName(QStringView name)
{
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name.endsWith(QLatin1String(".db")) && name.contains(QLatin1String("pelomar_"));
}

DeepLinkAction parse(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return {};
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("file") || scheme == QLatin1String("content"))
        return fileAction(url);
    const qsizetype hash = link.indexOf(QLatin1Char('#'));
    return appAction(hash < 0 ? QStringView() : QStringView(link).mid(hash + 1));
}

} // namespace DeepLink
