#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppNavigator;

// The about page: the app's version and build number (read when the controller is made), the source
// repository in the desktop browser and the feedback form in the in-app web page.
class AboutController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(QString buildNumber READ buildNumber NOTIFY buildNumberChanged)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY versionLineChanged)

public:
    explicit AboutController(AppNavigator *navigator = nullptr, QObject *parent = nullptr);

    QString version() const { return m_version; }
    QString buildNumber() const { return m_buildNumber; }
    // "v" + version + " (" + build number + ")"; only the fixed parts until both are read.
    QString versionLine() const;

    // The settings "repositoryUrl" and "feedbackFormUrl"; empty when not set.
    static QString repositoryUrl();
    static QString feedbackFormUrl();

    // Opens the source repository in the desktop browser; nothing is shown when that fails.
    Q_INVOKABLE void toGithub();
    // Pushes the feedback form in the in-app web page.
    Q_INVOKABLE void toFeedback();

Q_SIGNALS:
    void versionChanged();
    void buildNumberChanged();
    void versionLineChanged();

private:
    QPointer<AppNavigator> m_navigator;
    QString m_version;
    QString m_buildNumber;
};
