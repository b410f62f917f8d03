#include "main.h"

#include "common/langs/langs.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

QQuickWindow *appMain(QQmlApplicationEngine &engine, const AppStartOptions &options)
{
    Q_UNUSED(options);
    Langs::attach(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/Main.qml")));
    const auto roots = engine.rootObjects();
    if (roots.isEmpty())
        return nullptr;
    return qobject_cast<QQuickWindow *>(roots.constFirst());
}
