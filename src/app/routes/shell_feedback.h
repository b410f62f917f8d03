#pragma once

#include <QString>

// Transient feedback of the shell's own code (routes, deep links, tab shell): a toast of a translated text.
void showShellToast(const QString &text, int displaySeconds = 2);
