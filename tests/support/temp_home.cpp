#include "temp_home.h"

#include <QDir>

TempHome::TempHome()
    : m_previousPaths(AppPaths::current())
{
    m_hadHome = qEnvironmentVariableIsSet("HOME");
    m_previousHome = qgetenv("HOME");
    m_paths = AppPaths::forHome(m_dir.path());
    QDir().mkpath(m_paths.temporary());
    qputenv("HOME", m_dir.path().toLocal8Bit());
    AppPaths::setCurrent(m_paths);
}

TempHome::~TempHome()
{
    AppPaths::setCurrent(m_previousPaths);
    if (m_hadHome)
        qputenv("HOME", m_previousHome);
    else
        qunsetenv("HOME");
}
