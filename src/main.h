#pragma once

#include <QString>
#include <QStringList>

class QQmlApplicationEngine;
class QQuickWindow;

struct AppStartOptions
{
    QString assetsPath;   // the engine's asset folder
    QStringList arguments; // entry-point arguments (ignored by the application)
};

// The application's entry point inside the engine: runs start-up and loads the root view.
// Returns the root window, or nullptr when the root view could not be made.
QQuickWindow *appMain(QQmlApplicationEngine &engine, const AppStartOptions &options);
