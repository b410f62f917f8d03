/*
 * Holds the app's current locale and the language derived from it, and looks texts up by key in
 * the tables of TranslationLibrary. Lookups fall back to Chinese and finally to the key itself. A
 * language switch runs through setLocale, which updates both globals and then signals through the
 * Lang singleton; attach() links that signal to the QML engine so that its bindings are evaluated
 * again.
 */
#include "common/langs/langs.h"

#include "common/langs/translation_library.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

QLocale g_locale(QLocale::Chinese, QLocale::China);
AppLang g_current = AppLang::Zh;

// The result points into tables that live until the program ends, so it need not be copied at
// once; null means that the table or the key is missing.
const QString *find(QStringView table, QStringView key)
{
    const TranslationLibrary::Table *t = TranslationLibrary::table(table);
    if (!t)
        return nullptr;
    const auto it = t->constFind(key.toString());
    return it == t->constEnd() ? nullptr : &*it;
}

// Steps 2 and 3 of the lookup: the table named language_country, then the first table whose name up to
// its first "_" is the language.
const QString *findFor(QStringView key, const QString &language, const QString &country)
{
    if (!country.isEmpty()) {
        if (const QString *s = find(QString(language + u'_' + country), key))
            return s;
    }
    for (const auto &t : TranslationLibrary::keys()) {
        // A name without "_" gives indexOf -1, and left(-1) yields the whole name, so the table
        // "en" serves en_US as well as en_GB.
        if (QStringView(t.first).left(t.first.indexOf(u'_')) == language) {
            const auto it = t.second.constFind(key.toString());
            if (it != t.second.constEnd())
                return &*it;
        }
    }
    return nullptr;
}

// Languages other than English show Chinese texts.
AppLang langOf(const QLocale &locale)
{
    return locale.language() == QLocale::English ? AppLang::En : AppLang::Zh;
}

} // namespace

namespace Langs {

QString text(QStringView key, AppLang lang)
{
    const QString *s = find(lang == AppLang::En ? u"en" : u"zh", key);
    if (!s && lang != AppLang::Zh)
        s = find(u"zh", key);
    return s ? *s : key.toString();
}

QString text(QStringView key, const QLocale &locale)
{
    const QString language = QLocale::languageToCode(locale.language());
    const QString country = QLocale::territoryToCode(locale.territory());
    if (const QString *s = findFor(key, language, country))
        return *s;
    if (const QString *s = findFor(key, QStringLiteral("zh"), QStringLiteral("CN")))
        return *s;
    return key.toString();
}

QString joined(const QStringList &parts, AppLang lang)
{
    QString out;
    for (const QString &part : parts) {
        if (part.isEmpty())
            continue;
        // "Buy" and "10" become "Buy 10", while " at " joins without a second space. front() is
        // valid because empty parts were skipped above.
        if (lang == AppLang::En && !out.isEmpty() && !out.back().isSpace() && !part.front().isSpace())
            out += u' ';
        out += part;
    }
    return out;
}

QString joined(const QStringList &parts)
{
    return joined(parts, g_current);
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
    setLocale(lang == AppLang::En ? QLocale(QLocale::English, QLocale::UnitedStates)
                                  : QLocale(QLocale::Chinese, QLocale::China));
}

QLocale locale()
{
    return g_locale;
}

void setLocale(const QLocale &locale)
{
    // Both globals are set before the signal, so its receivers already read the new language.
    // Going from en_US to en_GB changes the locale but not the language and emits nothing.
    const AppLang before = g_current;
    g_locale = locale;
    g_current = langOf(locale);
    QLocale::setDefault(locale);
    if (before != g_current)
        Q_EMIT Lang::instance()->languageChanged();
}

void attach(QQmlEngine *engine)
{
    static TranslationLibrary *library = nullptr;
    // Without an application object nothing is installed, and a later call tries again.
    if (!library && QCoreApplication::instance()) {
        library = new TranslationLibrary(QCoreApplication::instance());
        QCoreApplication::installTranslator(library);
    }
    // The unique connection keeps a repeated call with the same engine from retranslating twice
    // per switch.
    if (engine)
        QObject::connect(Lang::instance(), &Lang::languageChanged, engine, &QQmlEngine::retranslate,
                         Qt::UniqueConnection);
}

} // namespace Langs

Lang::Lang(QObject *parent)
    : QObject(parent)
{
}

Lang *Lang::instance()
{
    static Lang *lang = new Lang;
    return lang;
}

Lang *Lang::create(QQmlEngine *, QJSEngine *)
{
    Lang *lang = instance();
    // QML may otherwise take ownership of the object that create() returns and delete the instance
    // that C++ code goes on using.
    QQmlEngine::setObjectOwnership(lang, QQmlEngine::CppOwnership);
    return lang;
}

QString Lang::code() const
{
    return Langs::current() == AppLang::En ? QStringLiteral("en") : QStringLiteral("zh");
}

void Lang::setLanguage(const QString &localeName)
{
    // A name that QLocale does not know gives the C locale, and with it Chinese.
    Langs::setLocale(QLocale(localeName));
}
