/*
 * Keeps one flag, hasArbitrage, up to date by asking a web service for its fund list.
 * registerService puts the service into the registry and calls onInit, which follows the setting
 * and starts the first check. Each check sends one request, and its answer goes through
 * answerHasArbitrage to setHasArbitrage. The counter m_generation ties an answer to the check that
 * asked for it, so a late answer can't overwrite a newer state.
 */
#include "common/services/lof_service.h"

#include "common/global_service.h"
#include "common/https/reply_limit.h"
#include "utils/registry.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

LofService::LofService(GlobalService *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

LofService::~LofService() = default;

LofService *LofService::to()
{
    return Registry::global().find<LofService>();
}

// The factory of the QML singleton: it hands out the registered service and never makes one. C++
// ownership keeps the QML engine from deleting an object it did not create.
LofService *LofService::create(QQmlEngine *, QJSEngine *)
{
    LofService *service = to();
    if (service)
        QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    else
        qWarning("LofService is used in QML before start-up registered it");
    return service;
}

LofService *LofService::registerService(Registry &registry, GlobalService *settings)
{
    LofService *service = registry.put(new LofService(settings));
    service->onInit();
    return service;
}

void LofService::onInit()
{
    // The current value is noted before connecting, so that onEnabledChanged has something to
    // compare the first signal with.
    if (m_settings) {
        m_lastEnabled = m_settings->lofEnabled();
        connect(m_settings, &GlobalService::lofEnabledChanged, this, &LofService::onEnabledChanged);
    }
    checkArbitrage();
}

void LofService::onEnabledChanged()
{
    const bool enabled = m_settings && m_settings->lofEnabled();
    // A signal that brings no new value must not start another request.
    if (enabled == m_lastEnabled)
        return;
    m_lastEnabled = enabled;
    if (enabled) {
        checkArbitrage();
    } else {
        ++m_generation; // an answer still on its way no longer counts
        setHasArbitrage(false);
    }
}

QString LofService::baseUrl() const
{
    QString url = m_baseUrl;
    if (url.isEmpty() && m_settings)
        url = m_settings->lofServiceUrl();
    // The path appended to this address starts with a slash, so trailing ones are cut.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

void LofService::setBaseUrl(const QString &url)
{
    m_baseUrl = url.trimmed();
}

void LofService::setHasArbitrage(bool value)
{
    if (m_hasArbitrage == value)
        return;
    m_hasArbitrage = value;
    Q_EMIT hasArbitrageChanged();
}

void LofService::checkArbitrage()
{
    // Counted up before the early return too, so losing the address also makes a running request
    // outdated. With two checks running, the first holds 1 and the second 2: only the answer
    // holding 2 is applied, whichever comes last.
    const quint64 generation = ++m_generation;
    const QString base = baseUrl();
    // This way out emits no checkFinished, since no request was made.
    if (!m_settings || !m_settings->lofEnabled() || base.isEmpty()) {
        setHasArbitrage(false);
        return;
    }
    QNetworkRequest request{QUrl(base + QLatin1String(kFundsPath))};
    // The transfer timeout ends a connection on which nothing moves, while the deadline below
    // limits the whole check.
    request.setTransferTimeout(m_timeoutMs);
    // Made with the first check: the check is off unless the user turned it on.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_network->get(request);
    ReplyLimit::apply(reply, ReplyLimit::kLofBytes, m_deadlineMs);
    // With this service as the context object, the handler isn't called once the service is gone.
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Stays empty on a network error, a status outside 200 to 299 or a body that is no JSON;
        // the flag then keeps its value.
        std::optional<bool> found;
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
            found = answerHasArbitrage(ReplyLimit::body(reply));
        // Tested when the answer arrives, as the setting may have changed or the settings object
        // gone since the request.
        const bool current = generation == m_generation && m_settings && m_settings->lofEnabled();
        if (found && current)
            setHasArbitrage(*found);
        Q_EMIT checkFinished();
    });
}

std::optional<bool> LofService::answerHasArbitrage(const QByteArray &body)
{
    // Wrapped in a list so that any JSON value parses, "null" and plain numbers included.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "\n]", &error);
    // An empty body gives an empty list and "1,2" gives two elements, so both count as no JSON
    // value.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        return std::nullopt;
    const QJsonValue root = doc.array().at(0);
    // toObject gives an empty object for any other type, so the lookup does no harm before the
    // type checks below.
    const QJsonValue data = root.toObject().value(u"data");
    if (!root.isObject() || !data.isObject())
        return false;
    const QJsonValue funds = data.toObject().value(u"funds");
    if (!funds.isArray())
        return false;
    for (const QJsonValue &fund : funds.toArray()) {
        const QJsonValue st = fund.toObject().value(u"status");
        // The text "1" does not count, only the number. Funds with status 0 and then 1 give true
        // at the second.
        if (fund.isObject() && st.isDouble() && st.toDouble() == 1.0)
            return true;
    }
    return false;
}
