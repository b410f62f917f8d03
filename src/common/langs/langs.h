#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

enum class AppLang { Zh, En };

// Lookup of visible texts by their key in the current language (fallback zh). QML looks texts up with
// qsTrId("baochun"); such bindings are evaluated again whenever the language changes.
namespace Langs {
QString text(QStringView key);
QString text(QStringView key, AppLang lang);
// The lookup for a locale: the table "<language>_<country>", then the table of the language, then the
// fallback zh_CN; a key that no table holds stands for itself.
QString text(QStringView key, const QLocale &locale);

// Texts made of several parts (translated texts, values) in the current language: Chinese runs them
// together, English puts one space where two parts meet, unless one of them already has white space there.
// Empty parts are left out.
QString joined(const QStringList &parts);
QString joined(const QStringList &parts, AppLang lang);

AppLang current();
void setCurrent(AppLang lang);
// The app's locale; switching it switches the language of every text looked up afterwards.
QLocale locale();
void setLocale(const QLocale &locale);

// Installs the translation table into the application (once) and has the engine evaluate its
// translated bindings again at every language switch.
void attach(QQmlEngine *engine);
} // namespace Langs

// The current language for QML ("zh" or "en").
class Lang : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString code READ code NOTIFY languageChanged)

public:
    static Lang *instance();
    static Lang *create(QQmlEngine *, QJSEngine *);

    QString code() const;
    // Switches the running app's language to that of a locale name ("zh", "en", "en_US") without storing
    // it; the settings store the user's choice through GlobalService.changeLocale.
    Q_INVOKABLE void setLanguage(const QString &localeName);
    Q_INVOKABLE QString text(const QString &key) const { return Langs::text(key); }
    Q_INVOKABLE QString join(const QStringList &parts) const { return Langs::joined(parts); }

Q_SIGNALS:
    void languageChanged();

private:
    explicit Lang(QObject *parent = nullptr);
};
