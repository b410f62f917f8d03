#pragma once

#include "utils/app_paths.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A temporary home folder for one test: HOME and the current AppPaths point into it while it lives;
// both are put back and the folder removed when it goes.
class TempHome
{
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome &) = delete;
    TempHome &operator=(const TempHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    const AppPaths &paths() const { return m_paths; }
    // A path below the home folder.
    QString file(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    AppPaths m_paths;
    AppPaths m_previousPaths;
    QByteArray m_previousHome;
    bool m_hadHome = false;
};
