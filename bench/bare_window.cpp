// The baselines of bench_startup, built with the program's flags: a bare Qt Quick program (a Window with
// one Text) and, with --controls, a bare Qt Quick Controls program in the program's style (an application
// window with a tool bar, a text field and a column of buttons). With --controls --fonts FILE, that window
// also draws the texts of the program's empty home in its fonts: the system's CJK face at each pixel size and
// weight that screen uses (regular, semibold and bold, so both the regular and the bold CJK face) and icons
// of the icon font FILE at their sizes and weights, the font added as the program adds it; the share of the
// start-up that these fonts take in any Qt program. It prints "bare: swapped" as its first frame is swapped
// (on the render thread, as the program reports its rows), then "bare: shown" once that swap reaches the GUI
// thread (as the program reports its first frame), and ends.
#include <QByteArray>
#include <QFontDatabase>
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
    const char *fontFile = controls && argc > 3 && std::strcmp(argv[2], "--fonts") == 0 ? argv[3] : nullptr;
    if (controls)
        QQuickStyle::setStyle(QStringLiteral("Material"));
    QByteArray fontTexts;
    if (fontFile) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(fontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            std::fprintf(stderr, "bare: the font %s could not be added\n", fontFile);
            return 1;
        }
        // The empty home's texts: [pixel size, weight, text]; its icons: [pixel size, weight].
        fontTexts = R"(
            Flow {
                y: 400
                width: 1280
                spacing: 8
                Repeater {
                    model: [[16, 700, "股票"], [11, 700, "满足买卖 临近买卖"], [13, 600, "全部"],
                            [9, 400, "短期中期"], [10, 400, "长期买卖"], [11, 400, "编辑日期"],
                            [12, 400, "搜索全部"], [13, 400, "暂无数据"], [14, 400, "全部短期"],
                            [15, 400, "中期长期"], [16, 400, "编辑日期"]]
                    Label {
                        text: modelData[2]
                        font.pixelSize: modelData[0]
                        font.weight: modelData[1]
                    }
                }
                Repeater {
                    model: [[14, 400], [15, 400], [71, 400], [15, 500], [17, 500], [21, 500], [25, 500],
                            [26, 500], [31, 500]]
                    Label {
                        text: "\uea13\uea4c\uea4e\uea76\ueb99"
                        font.family: ")" + families.constFirst().toUtf8() + R"("
                        font.pixelSize: modelData[0]
                        font.weight: modelData[1]
                    }
                }
            }
        )";
    }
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
    )" + fontTexts + R"(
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
