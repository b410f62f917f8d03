#include "app/routes/shell_feedback.h"

#include <cstdio>

void showShellToast(const QString &text, int displaySeconds)
{
    // Until the toast overlay is part of the app, the text goes to standard output.
    std::printf("toast (%ds): %s\n", displaySeconds, text.toUtf8().constData());
    std::fflush(stdout);
}
