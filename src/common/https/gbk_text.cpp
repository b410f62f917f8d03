#include "common/https/gbk_text.h"

#include <QStringDecoder>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

bool isLead(uchar b) { return b >= 0x81 && b <= 0xFE; }
bool isTrail(uchar b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFE); }
bool isGb2312Pair(uchar lead, uchar trail)
{
    return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

// Length of the UTF-8 sequence starting at i, or 0 when it is not a valid one.
int utf8SequenceAt(QByteArrayView b, qsizetype i)
{
    const uchar c = uchar(b[i]);
    int len = 0;
    uint cp = 0;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > b.size())
        return 0;
    for (int k = 1; k < len; ++k) {
        const uchar t = uchar(b[i + k]);
        if ((t & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (t & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return len;
}

std::optional<QString> decodeCodePage(QByteArrayView bytes)
{
    QStringDecoder decoder("GBK", QStringDecoder::Flag::Stateless);
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
        return text;
    }
#ifdef Q_OS_WIN
    if (bytes.isEmpty())
        return QString();
    const int n = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    QString text(n, Qt::Uninitialized);
    MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                        reinterpret_cast<wchar_t *>(text.data()), n);
    return text;
#else
    return std::nullopt;
#endif
}

} // namespace

namespace GbkText {

bool isWellFormed(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = uchar(bytes[i]);
        if (b <= 0x80) { // 0x80 is the euro sign of code page 936
            ++i;
        } else if (isLead(b)) {
            if (i + 1 >= n || !isTrail(uchar(bytes[i + 1])))
                return false;
            i += 2;
        } else {
            return false; // 0xFF
        }
    }
    return true;
}

bool looksLikeUtf8(QByteArrayView bytes)
{
    bool longSequence = false;
    for (qsizetype i = 0; i < bytes.size();) {
        const int len = utf8SequenceAt(bytes, i);
        if (len == 0)
            return false;
        longSequence = longSequence || len >= 3;
        i += len;
    }
    if (!longSequence)
        return false;
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes[i]);
        if (!isLead(b) || i + 1 >= bytes.size()) {
            ++i;
            continue;
        }
        if (!isGb2312Pair(b, uchar(bytes[i + 1])))
            return true;
        i += 2;
    }
    return false;
}

std::optional<QString> decode(QByteArrayView bytes, QString *error)
{
    auto fail = [error](const char *why) -> std::optional<QString> {
        if (error)
            *error = QString::fromLatin1(why);
        return std::nullopt;
    };
    if (!isWellFormed(bytes))
        return fail("damaged GBK bytes");
    if (looksLikeUtf8(bytes))
        return fail("UTF-8 text instead of GBK");
    std::optional<QString> text = decodeCodePage(bytes);
    if (!text)
        return fail("GBK pair without a character");
    for (const QChar c : *text) {
        const char16_t u = c.unicode();
        if (u == 0xFFFD || (u >= 0xE000 && u <= 0xF8FF))
            return fail("GBK pair without a character");
    }
    return text;
}

} // namespace GbkText
