// The core as a shared library (pelomar_core_shared): its QML module registers as it loads.
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PelomarPlugin)
