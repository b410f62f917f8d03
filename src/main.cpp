#include "main.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

QQuickWindow *appMain(QQmlApplicationEngine &engine, const AppStartOptions &options)
{
    Q_UNUSED(options);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/Main.qml")));
    const auto roots = engine.rootObjects();
    if (roots.isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(roots.constFirst());
}
