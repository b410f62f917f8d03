#pragma once

#include <QString>
#include <QUrl>

// Where the links and pictures of a rich text may lead.
namespace RichTextLinks {

enum class LinkKind { None, Web, Stock };

// A tap on text with this link belongs to the link: trimmed and in lower case it begins with
// "pelomar://", "http://" or "https://".
bool isTappable(const QString &link);

// Web: trimmed and in lower case it begins with "http://" or "https://" (the web page checks the address
// and refuses a malformed one with "linkInvalid"); Stock: a stock link; None: everything else (file,
// javascript, data, other schemes), which never reaches the system.
LinkKind kindOf(const QString &link);

// Opens a web link of a rich text in the in-app web page (openLinkInAppWebView, which shows "linkInvalid"
// for a malformed address); false for anything that is not a web link, and for a malformed one.
bool openWebLink(const QString &link);

// A picture source, resolved.
struct ImageSource
{
    enum Kind { Invalid, Asset, File, Web };
    Kind kind = Invalid;
    QString path; // Asset and File: the local file
    QUrl url;     // Web
};

// "assets/…": a file of the asset folder (nothing that leaves it: no "..", no absolute part, no
// backslash, no link out of it); an absolute local path or a local file URL (not a network share);
// an http or https address with a host. Anything else is Invalid and drawn as the placeholder.
ImageSource resolveImageSource(const QString &source, const QString &assetRoot);

} // namespace RichTextLinks
