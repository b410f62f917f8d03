#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AppNavigator;

// Carries out handed-over links (see DeepLink::parse for how a link is read). Each link is handled on its
// own; the handler waits for the navigator (every 50 ms, at most 100 times) and drops the link when it never
// comes. Pages are closed for a link only when no open page holds unsaved changes.
class DeepLinkHandler : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        // Shows a translated text for a number of seconds.
        std::function<void(const QString &text, int seconds)> toast;
        // The selected data source's name; empty when none is selected.
        std::function<QString()> selectedDataSource;
        // A stock code found in a free text, or an empty text.
        std::function<QString(const QString &text)> detectStockCode;
    };

    struct Timing
    {
        int pollMs = 50;
        int pollTries = 100;
        int pageDelayMs = 1000; // before the page that follows a fresh tab shell
    };

    DeepLinkHandler(AppNavigator *navigator, Services services, QObject *parent = nullptr);

    // The application's handler, over the application's navigator and services.
    static DeepLinkHandler &instance();
    static Services appServices();

    void setTiming(Timing timing) { m_timing = timing; }

    void handle(const QString &link);

private:
    void waitForNavigator(const QString &link, int triesLeft);
    void run(const QString &link);
    void openTabsThen(const QVariant &tabsArgument, const QString &route, const QVariant &argument);

    QPointer<AppNavigator> m_navigator;
    Services m_services;
    Timing m_timing;
};
