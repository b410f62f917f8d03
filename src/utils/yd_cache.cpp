#include "utils/yd_cache.h"

#include "utils/app_paths.h"
#include "utils/key_value_file.h"
#include "utils/shared_preferences.h"

#include <QCborValue>

#include <memory>

namespace {

// Both live until the process ends; only tests forget them.
struct CacheState
{
    std::unique_ptr<KeyValueFile> box;
    YdCache *instance = nullptr;
};

CacheState &state()
{
    static auto *s = new CacheState;
    return *s;
}

void openBox()
{
    state().box = std::make_unique<KeyValueFile>(YdCache::storePath());
}

QCborValue boxValue(const QString &key)
{
    KeyValueFile *b = state().box.get();
    return b ? b->value(key) : QCborValue(QCborSimpleType::Undefined);
}

} // namespace

QString YdCache::storePath()
{
    return AppPaths::current().documents() + QStringLiteral("/yd_cache.cbor");
}

YdCache::YdCache(KeyValueFile *preferences) : m_preferences(preferences) {}

YdCache *YdCache::preInit()
{
    CacheState &s = state();
    if (s.instance)
        return s.instance;
    if (!s.box)
        openBox();
    s.instance = new YdCache(SharedPreferences::getInstance());
    return s.instance;
}

YdCache *YdCache::getInstance()
{
    CacheState &s = state();
    if (!s.instance) {
        s.instance = new YdCache(nullptr);
        s.instance->init();
    }
    return s.instance;
}

void YdCache::init()
{
    if (!m_preferences)
        m_preferences = SharedPreferences::getInstance();
    if (!state().box)
        openBox();
}

KeyValueFile *YdCache::box()
{
    return state().box.get();
}

QVariant YdCache::get(const QString &key)
{
    const QCborValue v = boxValue(key);
    if (v.isUndefined() || v.isNull())
        return {};
    return v.toVariant();
}

template<>
std::optional<bool> YdCache::get<bool>(const QString &key)
{
    return storedAs<bool>(boxValue(key), key);
}

template<>
std::optional<int> YdCache::get<int>(const QString &key)
{
    return storedAs<int>(boxValue(key), key);
}

template<>
std::optional<qint64> YdCache::get<qint64>(const QString &key)
{
    return storedAs<qint64>(boxValue(key), key);
}

template<>
std::optional<double> YdCache::get<double>(const QString &key)
{
    return storedAs<double>(boxValue(key), key);
}

template<>
std::optional<QString> YdCache::get<QString>(const QString &key)
{
    return storedAs<QString>(boxValue(key), key);
}

template<>
std::optional<QStringList> YdCache::get<QStringList>(const QString &key)
{
    return storedAs<QStringList>(boxValue(key), key);
}

template<>
std::optional<QVariantList> YdCache::get<QVariantList>(const QString &key)
{
    return storedAs<QVariantList>(boxValue(key), key);
}

template<>
std::optional<QVariantMap> YdCache::get<QVariantMap>(const QString &key)
{
    return storedAs<QVariantMap>(boxValue(key), key);
}

template<>
std::optional<QCborArray> YdCache::get<QCborArray>(const QString &key)
{
    return storedAs<QCborArray>(boxValue(key), key);
}

template<>
std::optional<QCborMap> YdCache::get<QCborMap>(const QString &key)
{
    return storedAs<QCborMap>(boxValue(key), key);
}

void YdCache::set(const QString &key, const QVariant &value)
{
    KeyValueFile *b = state().box.get();
    if (!b)
        return;
    // The outcome of the write is not waited for; a failure leaves a diagnostic line.
    b->setValue(key, value.isValid() ? QCborValue::fromVariant(value) : QCborValue());
}

template<>
std::optional<bool> YdCache::getSP<bool>(const QString &key) const
{
    if (!m_preferences)
        return std::nullopt;
    return storedAs<bool>(m_preferences->value(key), key);
}

template<>
std::optional<QString> YdCache::getSP<QString>(const QString &key) const
{
    if (!m_preferences)
        return std::nullopt;
    return storedAs<QString>(m_preferences->value(key), key);
}

template<>
std::optional<double> YdCache::getSP<double>(const QString &key) const
{
    if (!m_preferences)
        return std::nullopt;
    return storedAs<double>(m_preferences->value(key), key);
}

void YdCache::setSPBool(const QString &key, bool value)
{
    if (m_preferences)
        m_preferences->setValue(key, value);
}

bool YdCache::hasUnreadableStore()
{
    const KeyValueFile *b = state().box.get();
    const KeyValueFile *p = SharedPreferences::isOpen() ? SharedPreferences::getInstance() : nullptr;
    return (b && b->isUnreadable()) || (p && p->isUnreadable());
}

void YdCache::setWriteFailureHandler(const std::function<void(const QString &)> &handler)
{
    if (KeyValueFile *b = state().box.get())
        b->setWriteFailureHandler(handler);
    if (SharedPreferences::isOpen())
        SharedPreferences::getInstance()->setWriteFailureHandler(handler);
}

void YdCache::flush()
{
    if (KeyValueFile *b = state().box.get())
        b->flush();
    if (SharedPreferences::isOpen())
        SharedPreferences::getInstance()->flush();
}

void YdCache::resetForTests()
{
    CacheState &s = state();
    delete s.instance;
    s.instance = nullptr;
    s.box.reset();
    SharedPreferences::resetForTests();
}
