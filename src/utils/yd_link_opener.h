#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class WebPageHost;
class QJSEngine;
class QQmlEngine;

// What the link opener makes of a link text: the address to load (invalid when the text is not a web
// address with a host) and the page title.
struct LinkTarget
{
    QUrl url;
    QString title;
    bool isValid() const { return url.isValid(); }
};

// Reads a link text: trimmed, a space and | { } ^ " \ < > percent-encoded as browsers do, then strictly:
// http or https, a host. The title is the text as given, cut to its first 40 UTF-16 units and "..." when
// longer.
LinkTarget linkTargetOf(const QString &href);

// Opens a web link of a rich text in the in-app web page (on the registry's page host unless one is given), or
// shows the toast "linkInvalid". Returns whether a page was opened. The page loads the address that was
// checked, never the raw text.
bool openLinkInAppWebView(const QString &href, WebPageHost *host = nullptr);

// The link opener and the web page for QML callers.
class YdLinkOpener : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit YdLinkOpener(QObject *parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool openLinkInAppWebView(const QString &href);
    // Pushes a web page of an address (kind URL) or an HTML text (kind HTMLTEXT).
    Q_INVOKABLE void openWebViewPage(const QString &title, int kind, const QString &content);
};
