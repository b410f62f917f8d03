#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class KeyValueFile;

// Every key kept outside the database: the box keys and the one preferences key that go through YdCache.
// (The settings keys of the preferences store belong to GlobalService.)
namespace CacheKeys {
inline constexpr QLatin1String selectedDateSourceKey{"selectedDateSourceKey"};
inline constexpr QLatin1String dateSourceListKey{"dateSourceListKey"};
// The files whose data-source entries were pointed at another file: kept as they are.
inline constexpr QLatin1String replacedDateSourceFilesKey{"replacedDateSourceFilesKey"};
inline constexpr QLatin1String FamousDataKey{"FamousDataKey"};
inline constexpr QLatin1String homestockSelectedOrderIndexKey{"homestockSelectedOrderIndexKey"};
inline constexpr QLatin1String homestockSelectedSortIndexKeyV2{"homestockSelectedSortIndexKeyV2"};
inline constexpr QLatin1String homestockSortAscendingKey{"homestockSortAscendingKey"};
inline constexpr QLatin1String homenoteSelectedOrderIndexKey{"homenoteSelectedOrderIndexKey"};
inline constexpr QLatin1String stockedit_trade_list_filter{"stockedit_trade_list_filter"};
inline constexpr QLatin1String all_ashare_stock_map{"all_ashare_stock_map"};
inline constexpr QLatin1String all_ashare_stock_last_update{"all_ashare_stock_last_update"};
inline constexpr QLatin1String stock_ext_link_order{"stock_ext_link_order"};
inline constexpr QLatin1String stock_ext_link_selection{"stock_ext_link_selection"};
// preferences store
inline constexpr QLatin1String has_agreed_privacy_policy{"has_agreed_privacy_policy"};
} // namespace CacheKeys

// The app's small persistent store beside the database: the box "yd_cache" (a file in the documents folder)
// and the preferences store. Neither belongs to a data source. Everything runs on the UI thread; a value
// set is visible to get at once and is written to its file in the background, in the order of the sets.
//
// Values: texts, integers, reals, booleans, lists and maps, nested. Maps keep the order of their entries
// (pass a QCborMap to keep it; a QVariantMap is sorted by key) and always read back with text keys.
// A stored value of another type than the one asked for reads as absent, with one diagnostic line.
class YdCache
{
public:
    YdCache(const YdCache &) = delete;
    YdCache &operator=(const YdCache &) = delete;

    // Opens the box and the preferences store and makes the instance; later calls return that instance.
    static YdCache *preInit();
    // The instance; made (and its stores opened) when there is none.
    static YdCache *getInstance();
    // Opens what is not open yet: the preferences store of this instance, the box.
    void init();
    // The box's file (in the current documents folder).
    static QString storePath();

    // The value under `key`, lists and maps as QVariantList and QVariantMap; invalid when absent or when
    // no box is open.
    static QVariant get(const QString &key);
    // The value under `key` taken as T (bool, int, qint64, double, QString, QStringList, QVariantList,
    // QVariantMap, QCborArray, QCborMap); nothing when absent, of another type, or no box is open.
    template<typename T>
    static std::optional<T> get(const QString &key);
    // Stores `value` under `key` (an invalid value removes it); dropped when no box is open.
    static void set(const QString &key, const QVariant &value);

    // A preferences value taken as T (bool, QString, double); nothing when absent, of another type, or
    // before the preferences store is open.
    template<typename T>
    std::optional<T> getSP(const QString &key) const;
    void setSPBool(const QString &key, bool value);

    // The open box, or nullptr.
    static KeyValueFile *box();
    KeyValueFile *preferences() const { return m_preferences; }

    // Whether the box or the preferences store was there but could not be read at opening: this run then
    // works from memory and writes neither file.
    static bool hasUnreadableStore();

    // Called (on a writer's thread) after a write of the box or the preferences store failed, with the
    // file's path; the values stay in memory and the next change writes them again. An empty function
    // removes it.
    static void setWriteFailureHandler(const std::function<void(const QString &path)> &handler);

    // Waits until every write started so far is on disk.
    static void flush();
    // Writes what is pending and forgets the instance and both stores, as a restart would; for tests.
    static void resetForTests();

private:
    explicit YdCache(KeyValueFile *preferences);

    KeyValueFile *m_preferences = nullptr;
};

template<> std::optional<bool> YdCache::get<bool>(const QString &key);
template<> std::optional<int> YdCache::get<int>(const QString &key);
template<> std::optional<qint64> YdCache::get<qint64>(const QString &key);
template<> std::optional<double> YdCache::get<double>(const QString &key);
template<> std::optional<QString> YdCache::get<QString>(const QString &key);
template<> std::optional<QStringList> YdCache::get<QStringList>(const QString &key);
template<> std::optional<QVariantList> YdCache::get<QVariantList>(const QString &key);
template<> std::optional<QVariantMap> YdCache::get<QVariantMap>(const QString &key);
template<> std::optional<QCborArray> YdCache::get<QCborArray>(const QString &key);
template<> std::optional<QCborMap> YdCache::get<QCborMap>(const QString &key);

template<> std::optional<bool> YdCache::getSP<bool>(const QString &key) const;
template<> std::optional<QString> YdCache::getSP<QString>(const QString &key) const;
template<> std::optional<double> YdCache::getSP<double>(const QString &key) const;
