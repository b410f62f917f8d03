#pragma once

#include <QString>

class KeyValueFile;

// The app's preferences store (booleans, texts and reals): one file in the settings folder, opened at the
// first use and kept for the whole run. The cache and the settings service share this one object, so
// that neither writes over the other's keys.
namespace SharedPreferences {
KeyValueFile *getInstance();
// The store's file (in the current settings folder).
QString storePath();
// Whether the store has been opened.
bool isOpen();
// Writes what is pending and forgets the store, as a restart would; for tests.
void resetForTests();
} // namespace SharedPreferences
