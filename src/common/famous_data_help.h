#pragma once

#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QVariantList>

class Registry;

// The user's sayings: a list of {"key", "value", "isSel"} maps, one of them selected, kept in the key-value
// cache under "FamousDataKey". The list belongs to the device, not to a data source. Every change writes
// the whole list to the cache (handed over without blocking) and emits listChanged.
//
// The default saying has the key and value "zhufuhuayu", a translation key: wherever it is shown, its
// translated text stands in its place, and it cannot be edited.
class FamousDataHelp : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1String defaultKey{"zhufuhuayu"};

    explicit FamousDataHelp(QObject *parent = nullptr);

    // The instance of `registry` (the app's by default), made with an empty list at its first use.
    static FamousDataHelp *to(Registry *registry = nullptr);

    static QVariantMap defaultSaying();
    static QVariantMap saying(const QString &key, const QString &value, bool selected);

    // Reads the stored list. No list (absent or of another type), or one that holds no usable saying,
    // becomes the one default saying, written back. Entries that are not sayings are left out; a missing
    // or non-text key is the entry's value, a missing or non-boolean "isSel" is false.
    void loadFamous();
    // Appends an unselected saying whose key and value are `text`.
    void addFamous(const QString &text);
    // Selects every saying whose key is `key`, and only those.
    void setSelected(const QString &key);
    // Removes every saying whose key is `key`.
    void deleteFamous(const QString &key);
    // The first saying whose key is `key` gets `text` as key and value (its selection stays); the list is
    // written even when there is none.
    void updateFamous(const QString &key, const QString &text);
    // `list` becomes the list (the sayings page hands over its reordered list); entries are read as by
    // loadFamous.
    void updateList(const QVariantList &list);

    QVariantList list() const { return m_list; }
    // The key of the first selected saying; empty when none is selected.
    QString getSelectedKey() const;
    // The first selected saying's text to show (the translated default text for the default saying). A list
    // with nothing selected shows the default saying's text.
    QString getSelectedValue() const;
    // A saying's text to show: the translated default text for the default key, else `value`.
    static QString shownText(const QString &key, const QString &value);

Q_SIGNALS:
    void listChanged();

private:
    static QVariantList readList(const QVariantList &stored);
    void write();

    QVariantList m_list;
};
