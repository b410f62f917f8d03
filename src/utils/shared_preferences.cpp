#include "utils/shared_preferences.h"

#include "utils/app_paths.h"
#include "utils/key_value_file.h"

#include <memory>

namespace {
std::unique_ptr<KeyValueFile> &store()
{
    // Deliberately never destroyed at exit: the store lives until the process ends.
    static auto *s = new std::unique_ptr<KeyValueFile>;
    return *s;
}
} // namespace

QString SharedPreferences::storePath()
{
    return AppPaths::current().settings() + QStringLiteral("/preferences.cbor");
}

KeyValueFile *SharedPreferences::getInstance()
{
    if (!store())
        store() = std::make_unique<KeyValueFile>(storePath());
    return store().get();
}

bool SharedPreferences::isOpen()
{
    return store() != nullptr;
}

void SharedPreferences::resetForTests()
{
    store().reset();
}
