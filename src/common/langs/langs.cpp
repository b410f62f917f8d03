#include "common/langs/langs.h"

namespace {
AppLang g_current = AppLang::Zh;
}

namespace Langs {

// The table lands with the translation work; until then a key stands for itself.
QString text(QStringView key, AppLang)
{
    return key.toString();
}

QString text(QStringView key)
{
    return text(key, g_current);
}

AppLang current()
{
    return g_current;
}

void setCurrent(AppLang lang)
{
    g_current = lang;
}

} // namespace Langs
