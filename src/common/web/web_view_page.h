#pragma once

#include "app/routes/route_hooks.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AppNavigator;
class RouteScope;
struct AppRoute;

Q_DECLARE_LOGGING_CATEGORY(lcWeb)

// The in-app web page: an outside address or an HTML text in the embedded web view, with the loading
// indicator while a page loads. It is pushed as a page object (not a named route); this object is the
// page's controller and holds every rule of the page, the view only reports the web view's events.
class WebViewPage : public QObject, public RouteClosing
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("pushed with WebViewPage::open")
    Q_PROPERTY(bool flag READ flag CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(WebViewType kind READ kind CONSTANT)
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(QUrl initialUrl READ initialUrl CONSTANT)
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool engineAvailable READ engineAvailable NOTIFY engineAvailableChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    enum WebViewType { URL, HTMLTEXT };
    Q_ENUM(WebViewType)

    // A page that has not finished loading by then closes its indicator.
    static constexpr int loadingSeconds = 45;

    WebViewPage(const QString &title, WebViewType kind, const QString &content,
                AppNavigator *navigator = nullptr, QObject *parent = nullptr);
    ~WebViewPage() override;

    // Pushes a new web page on the navigator (the app's when none is given) and returns its controller,
    // or nullptr when there is no navigator.
    static WebViewPage *open(const QString &title, WebViewType kind, const QString &content,
                             AppNavigator *navigator = nullptr);
    // The page object that open() pushes: not part of the named route table.
    static const AppRoute &pageRoute();
    // The argument that open() pushes the page with.
    static QVariantMap pageArgument(const QString &title, WebViewType kind, const QString &content);

    // The first request: the address for URL, for HTMLTEXT a data URI of the text (text/html, UTF-8,
    // percent-encoded). Invalid for an address that does not read as one.
    static QUrl initialUrlOf(WebViewType kind, const QString &content);
    // Whether the web view may go to `url`: http and https with a host; the page's own HTML text only as
    // its first request; inside frames also the blank documents.
    static bool allowsNavigation(const QUrl &url, bool mainFrame, const QUrl &initialUrl);
    // Web addresses (http, https with a host) go to the desktop browser; false for anything else.
    static bool openInDesktopBrowser(const QUrl &url);

    bool flag() const { return true; }
    QString title() const { return m_title; }
    WebViewType kind() const { return m_kind; }
    QString content() const { return m_content; }
    QUrl initialUrl() const { return m_initialUrl; }
    bool isLoading() const { return m_loadingId != 0; }
    bool engineAvailable() const { return m_engineAvailable; }
    bool isClosed() const { return m_closed; }

    // Reported by the view.
    Q_INVOKABLE void loadStarted();
    Q_INVOKABLE void loadFinished();
    Q_INVOKABLE bool acceptNavigation(const QUrl &url, bool mainFrame) const;
    // A pop-up or a link that asks for a new window: never opened inside the app.
    Q_INVOKABLE void newWindowRequested(const QUrl &url);
    // The web view could not be made or its renderer stopped: the page offers the desktop browser.
    Q_INVOKABLE void engineFailed(const QString &reason);
    // The fallback's button: the page's address in the desktop browser (an HTML text has none).
    Q_INVOKABLE bool clickOpenInBrowser();
    // The page asked to close itself (window.close()).
    Q_INVOKABLE void closeRequested();
    // The page's view is gone or going.
    Q_INVOKABLE void pageClosed();

    void routeClosed() override { pageClosed(); }

Q_SIGNALS:
    void loadingChanged();
    void engineAvailableChanged();
    void closedChanged();

private:
    void closeLoading();

    QPointer<AppNavigator> m_navigator;
    QString m_title;
    WebViewType m_kind;
    QString m_content;
    QUrl m_initialUrl;
    int m_loadingId = 0;
    bool m_engineAvailable = true;
    bool m_closed = false;
};
