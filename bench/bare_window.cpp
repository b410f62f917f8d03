// The baselines of bench_startup, built with the program's flags: a bare Qt Quick program (a Window with
// one Text) and, with --controls, a bare Qt Quick Controls program in the program's style (an application
// window with a tool bar, a text field and a column of buttons). It prints "bare: swapped" as its first
// frame is swapped (on the render thread, as the program reports its rows), then "bare: shown" once that
// swap reaches the GUI thread (as the program reports its first frame), and ends.
#include <QByteArray>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const bool controls = argc > 1 && std::strcmp(argv[1], "--controls") == 0;
    if (controls)
        QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    // The same window either way: only its root type and its content differ.
    const QByteArray windowProperties = R"(
            width: 1280
            height: 720
            x: 10
            y: 10
            visible: true
            title: "bare"
    )";
    const QByteArray qml = controls ? "import QtQuick\nimport QtQuick.Controls\nApplicationWindow {" + windowProperties + R"(
            header: ToolBar {
                Row {
                    ToolButton { text: "a" }
                    Label { text: "bare"; font.pixelSize: 18 }
                    ToolButton { text: "b" }
                    ToolButton { text: "c" }
                }
            }
            Column {
                TextField { width: 600; placeholderText: "bare" }
                Repeater {
                    model: 8
                    Button { flat: true; text: "bare " + index }
                }
            }
        }
    )"
                                    : "import QtQuick\nWindow {" + windowProperties + R"(
            Text { anchors.centerIn: parent; text: "bare"; font.pixelSize: 18 }
        }
    )";
    engine.loadData(qml);
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&app] {
            std::printf("bare: swapped\n");
            std::fflush(stdout);
            QMetaObject::invokeMethod(
                &app,
                [] {
                    std::printf("bare: shown\n");
                    std::fflush(stdout);
                    QCoreApplication::quit();
                },
                Qt::QueuedConnection);
        },
        Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    return app.exec();
}
