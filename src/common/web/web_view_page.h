#pragma once

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class WebViewPage;

Q_DECLARE_LOGGING_CATEGORY(lcWeb)

// Where web pages are shown. The app's navigator is one and registers itself in the application's registry
// under this type, so that this layer knows nothing of the routes.
class WebPageHost
{
public:
    virtual ~WebPageHost() = default;
    // Shows a new web page opened with `argument` (WebViewPage::pageArgument); its controller, or nullptr.
    virtual WebViewPage *pushWebPage(const QVariantMap &argument) = 0;
    // Closes the page of `page` when it is the top page; false (nothing done) otherwise.
    virtual bool closeWebPage(const WebViewPage *page) = 0;
};

// The in-app web page: an outside address or an HTML text in the embedded web view, with the loading
// indicator while a page loads. It is pushed as a page object (not a named route); this object is the
// page's controller and holds every rule of the page, the view only reports the web view's events. Its host
// (the navigator that shows it) outlives it.
class WebViewPage : public QObject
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

    WebViewPage(const QString &title, WebViewType kind, const QString &content, WebPageHost *host = nullptr,
                QObject *parent = nullptr);
    ~WebViewPage() override;

    // Pushes a new web page on the host (the application registry's when none is given) and returns its
    // controller, or nullptr when there is no host.
    static WebViewPage *open(const QString &title, WebViewType kind, const QString &content,
                             WebPageHost *host = nullptr);
    // The argument that open() pushes the page with.
    static QVariantMap pageArgument(const QString &title, WebViewType kind, const QString &content);
    // The page's QML view.
    static QUrl viewUrl();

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
    // A pop-up or a link that asks for a new window: never opened inside the app; in the desktop browser
    // only when the user asked for it (a click or key on the page), else refused.
    Q_INVOKABLE void newWindowRequested(const QUrl &url, bool userInitiated);
    // The page shows a JavaScript dialog (alert, confirm, prompt): the loading indicator closes, so that
    // the dialog can be answered.
    Q_INVOKABLE void javaScriptDialogRequested();
    // Whether the web engine can start here (its helper process is there); false after engineFailed().
    // Checked before the web view is made, as the engine ends the program when it cannot start its helper.
    Q_INVOKABLE bool checkEngine();
    // The web view could not be made or its renderer stopped: the page offers the desktop browser.
    Q_INVOKABLE void engineFailed(const QString &reason);
    // The fallback's button: the page's address in the desktop browser (an HTML text has none).
    Q_INVOKABLE bool clickOpenInBrowser();
    // The page asked to close itself (window.close()).
    Q_INVOKABLE void closeRequested();
    // The page's view is gone or going (also told when its route closes).
    Q_INVOKABLE void pageClosed();

Q_SIGNALS:
    void loadingChanged();
    void engineAvailableChanged();
    void closedChanged();

private:
    void closeLoading();

    WebPageHost *m_host;
    QString m_title;
    WebViewType m_kind;
    QString m_content;
    QUrl m_initialUrl;
    int m_loadingId = 0;
    bool m_engineAvailable = true;
    bool m_closed = false;
};
