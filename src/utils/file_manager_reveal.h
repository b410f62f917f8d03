#pragma once

#include <QString>

// Shows a file in the desktop's file manager: through the file-manager D-Bus interface
// (org.freedesktop.FileManager1.ShowItems) on the session bus, else by opening the file's folder.
// Returns at once; the outcome is not reported.
namespace FileManagerReveal {
void show(const QString &path);
}
