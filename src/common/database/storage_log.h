#pragma once

#include <QLoggingCategory>

// Diagnostics of the storage layer.
Q_DECLARE_LOGGING_CATEGORY(lcStorage)
