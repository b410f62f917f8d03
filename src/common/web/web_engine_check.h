#pragma once

#include <QString>

// Whether the web engine can start: it runs its pages in a helper process, and without one it ends the
// whole program as its first view is made. Looked up where the engine looks: the file named by
// QTWEBENGINEPROCESS_PATH when that is set, else Qt's helper-programs folder, then the program's folder.
namespace WebEngineCheck {

// The helper that the engine would start; empty when there is none.
QString helperProcess();
// What keeps the engine from starting ("" when nothing does), for the log.
QString missingPart();

} // namespace WebEngineCheck
