#include "common/database/storage_log.h"

Q_LOGGING_CATEGORY(lcStorage, "pelomar.storage")
