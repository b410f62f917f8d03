#pragma once

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <optional>

// What a handed-over link asks for, read once and strictly. Links are outside input: anything that is not
// a well-formed URI, or a fragment that is not a well-formed URI reference, is dropped without a message.
struct DeepLinkAction
{
    enum class Kind {
        Ignore,     // nothing happens
        Open,       // open `route` without an argument
        OpenTabs,   // close all pages and open "/tabs" with `parameters`
        ShareText,  // look for a stock code in `text`
        ImportFile, // a data-source file: `file` is the file link of a checked regular file
        Toast,      // show the text of `toastKey`
    };

    Kind kind = Kind::Ignore;
    QString route;
    QVariantMap parameters;
    QString text;
    QString file;
    QString toastKey;
};

namespace DeepLink {

// The longest shared text that is searched for a stock code; the rest is cut off.
constexpr qsizetype kMaxSharedText = 64 * 1024;

DeepLinkAction parse(const QString &link);

// A fragment read as a URI reference: its path as written and its query parameters, decoded ("+" is a
// blank, percent escapes must be whole and the bytes UTF-8). The first of repeated keys wins.
struct FragmentRef
{
    QString path;
    QVariantMap query;
};
std::optional<FragmentRef> parseFragment(QStringView fragment);

// Decodes percent escapes (and "+" as a blank when asked); nullopt for a broken escape or bytes that are
// not UTF-8.
std::optional<QString> decodeComponent(QStringView text, bool plusIsBlank);

// Whether a file name may name a data-source file: a plain name (no folder part) that ends with ".db" and
// contains "pelomar_".
bool isDataSourceFileName(QStringView name);

} // namespace DeepLink
