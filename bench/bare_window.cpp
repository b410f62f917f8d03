// The baseline of bench_startup: a bare Qt Quick program (a Window with one Text), built with the
// program's flags. It prints "shown" as its first frame is swapped and ends.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            width: 1280
            height: 720
            x: 10
            y: 10
            visible: true
            title: "bare"
            Text { anchors.centerIn: parent; text: "bare"; font.pixelSize: 18 }
        }
    )");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    // Printed on the render thread as the frame is swapped, as the program reports its rows.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&app] {
            std::printf("bare: shown\n");
            std::fflush(stdout);
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    return app.exec();
}
