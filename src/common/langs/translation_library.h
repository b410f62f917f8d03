#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QTranslator>

// The translations of the app: the tables "zh" and "en", which hold the same keys. As a translator it
// answers id-based lookups (qsTrId / qtTrId) in the current language.
class TranslationLibrary : public QTranslator
{
    Q_OBJECT

public:
    using Table = QHash<QString, QString>;

    explicit TranslationLibrary(QObject *parent = nullptr);

    // Table name to table, "zh" first, then "en".
    static const QList<QPair<QString, Table>> &keys();
    // The keys in table order.
    static const QStringList &keyOrder();
    // The table of that name, or nullptr.
    static const Table *table(QStringView name);

    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override;
};
