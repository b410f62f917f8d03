#pragma once

#include "common/https/reply_limit.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class GlobalService;
class QJSEngine;
class QNetworkAccessManager;
class QQmlEngine;
class Registry;

// Asks the fund-data service whether a listed LOF fund currently stands out, while the LOF check is on.
// hasArbitrage lights the drawer's LOF marker. The service has no public address by default: with no
// address the check never runs and the marker stays off.
class LofService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasArbitrage READ hasArbitrage NOTIFY hasArbitrageChanged)

public:
    static constexpr int kDefaultTimeoutMs = 10000;
    static constexpr const char *kFundsPath = "/lof/api/v1/funds?start=0&limit=100&premium_rate=5&type=1";

    // Follows the settings' "lofEnabled"; nothing runs before onInit().
    explicit LofService(GlobalService *settings, QObject *parent = nullptr);
    ~LofService() override;

    // The registered instance, or nullptr.
    static LofService *to();
    static LofService *create(QQmlEngine *, QJSEngine *);
    // Puts a new service into the registry and runs its creation hook; returns it.
    static LofService *registerService(Registry &registry, GlobalService *settings);

    // Creation hook: watches the setting (on: check again; off: clear the marker), then checks once.
    void onInit();

    bool hasArbitrage() const { return m_hasArbitrage; }

    // The fund-data service's address: the one set here, else the setting; empty means none.
    QString baseUrl() const;
    void setBaseUrl(const QString &url);
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // The check gives up when it has run for this long, however much arrives.
    void setDeadlineMs(int ms) { m_deadlineMs = ms; }

    // Clears the marker when the check is off or has no address; else asks the service. An answer counts
    // only while the check is still on and when it belongs to the latest check; a failure keeps the marker.
    Q_INVOKABLE void checkArbitrage();

    // The answer rule: true for an object whose "data" is an object whose "funds" list holds an object
    // with "status" equal to the number 1; false for any other JSON; nothing when the body is no JSON.
    static std::optional<bool> answerHasArbitrage(const QByteArray &body);

Q_SIGNALS:
    void hasArbitrageChanged();
    // A check ended: answered (applied or not) or failed.
    void checkFinished();

private:
    void setHasArbitrage(bool value);
    void onEnabledChanged();

    QPointer<GlobalService> m_settings;
    QNetworkAccessManager *m_network = nullptr;
    QString m_baseUrl;
    int m_timeoutMs = kDefaultTimeoutMs;
    int m_deadlineMs = ReplyLimit::kLofDeadlineMs;
    bool m_hasArbitrage = false;
    bool m_lastEnabled = false;
    quint64 m_generation = 0;
};
