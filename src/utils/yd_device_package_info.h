#pragma once

#include <QFuture>
#include <QString>

// The app's version and build number. Both come from the project's version in the build (major.minor.patch
// and the fourth part as the build number), the one place they are set.
class YdDevicePackageInfo
{
public:
    static QFuture<QString> getVersion();
    static QFuture<QString> getBuildNumber();
};
