#pragma once

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Named navigation for the root view's page stack. The view (StackView) follows its signals.
class AppNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString currentRoute READ currentRoute NOTIFY currentRouteChanged)

public:
    // No default argument: QML must take the one instance through create().
    explicit AppNavigator(QObject *parent);

    static AppNavigator *instance();
    static AppNavigator *create(class QQmlEngine *, class QJSEngine *);

    // The QML view of a route; an empty URL for an unknown route.
    static QUrl viewUrl(const QString &route);

    QString currentRoute() const;

    Q_INVOKABLE bool toNamed(const QString &route, const QVariant &argument = {});
    Q_INVOKABLE bool offAllNamed(const QString &route, const QVariant &argument = {});
    Q_INVOKABLE void back();

    // Called by the view when its stack changed.
    Q_INVOKABLE void setStack(const QStringList &routes);

Q_SIGNALS:
    void pushRequested(const QUrl &url, const QString &route, const QVariant &argument);
    void replaceAllRequested(const QUrl &url, const QString &route, const QVariant &argument);
    void popRequested();
    void currentRouteChanged();

private:
    QStringList m_stack;
};
