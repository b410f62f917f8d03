#include "utils/yd_device_package_info.h"

#ifndef PELOMAR_VERSION_NAME
#error "the build sets PELOMAR_VERSION_NAME and PELOMAR_BUILD_NUMBER from the project's version"
#endif

QFuture<QString> YdDevicePackageInfo::getVersion()
{
    return QtFuture::makeReadyFuture(QStringLiteral(PELOMAR_VERSION_NAME));
}

QFuture<QString> YdDevicePackageInfo::getBuildNumber()
{
    return QtFuture::makeReadyFuture(QStringLiteral(PELOMAR_BUILD_NUMBER));
}
