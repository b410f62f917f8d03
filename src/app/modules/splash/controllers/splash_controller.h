#pragma once

#include "app/modules/base/base_controller.h"

#include <QString>
#include <QVariantList>

#include <functional>

class RouteScope;

// The splash page "/splash": a logo, then after one second the tab shell, or first the consent dialog when
// the user agreement and privacy policy have not been accepted. The wait and the check run once per visit.
class SplashController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(bool dialogVisible READ dialogVisible NOTIFY dialogVisibleChanged)
    Q_PROPERTY(QString dialogTitle READ dialogTitle CONSTANT)
    Q_PROPERTY(QString dialogMessage READ dialogMessage CONSTANT)
    Q_PROPERTY(QVariantList links READ links CONSTANT)

public:
    static constexpr int defaultDelayMs = 1000;
    // The settings key of the agreement page's site (scheme, host, port).
    static constexpr QLatin1String privacyPolicyUrlKey{"privacyPolicyUrl"};

    explicit SplashController(RouteScope &scope, QObject *parent = nullptr);

    bool dialogVisible() const { return m_dialogVisible; }
    // The dialog's texts are English in both languages.
    static QString dialogTitle();
    // Styled text: the two links are the anchors "agreement" and "privacy".
    static QString dialogMessage();
    // The message's links in their order: { href, name } (the name is the link's text and its page's title).
    static QVariantList links();

    // The consent flag of the preferences store; absent reads as not accepted.
    static bool hasAgreed();
    // The agreement and policy page: "/protocol.html?type=app_service" on the site of the setting; empty
    // when the setting is not a web address.
    QString agreementUrl() const;

    void setDelayMs(int ms) { m_delayMs = ms; }
    // What asks the platform to close the app (tests give their own).
    void setExitRequest(std::function<void()> request) { m_exitRequest = std::move(request); }

    // Runs once per visit: the wait, then the check.
    Q_INVOKABLE void onReady();
    void _loadData();
    void _checkPrivacyPolicyAgreement();
    void _navigateToHomePage();
    void _showPrivacyPolicyDialog();
    Q_INVOKABLE void _toUserAgreementPage();
    Q_INVOKABLE void _toPrivacyPage();
    // A link of the message by its anchor; any other anchor opens nothing.
    Q_INVOKABLE void openLink(const QString &href);

    // "Agree": stores the flag and opens the tab shell; "Disagree": asks to close the app.
    Q_INVOKABLE void clickAgree();
    Q_INVOKABLE void clickDisagree();
    // The back key: closes the dialog, then asks to close the app. False when no dialog is shown.
    Q_INVOKABLE bool backPressed();

    void routeShown() override;

Q_SIGNALS:
    void dialogVisibleChanged();

private:
    void setDialogVisible(bool visible);
    void openAgreement(const QString &title);
    void requestExit();

    RouteScope &m_scope;
    bool m_ready = false;
    bool m_dialogVisible = false;
    int m_delayMs = defaultDelayMs;
    std::function<void()> m_exitRequest;
};
