#pragma once

#include <QString>
#include <QStringView>

enum class AppLang { Zh, En };

// Lookup of visible texts by their key in the current language (fallback zh).
namespace Langs {
QString text(QStringView key);
QString text(QStringView key, AppLang lang);
AppLang current();
void setCurrent(AppLang lang);
} // namespace Langs
