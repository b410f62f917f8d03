#include "common/famous_data_help.h"

#include "common/langs/langs.h"
#include "utils/registry.h"
#include "utils/yd_cache.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFamous, "pelomar.famous")

namespace {

const QString kKey = QStringLiteral("key");
const QString kValue = QStringLiteral("value");
const QString kIsSel = QStringLiteral("isSel");

bool isSelected(const QVariant &entry)
{
    return entry.toMap().value(kIsSel).toBool();
}

} // namespace

FamousDataHelp::FamousDataHelp(QObject *parent)
    : QObject(parent)
{
}

FamousDataHelp *FamousDataHelp::to(Registry *registry)
{
    Registry &r = registry ? *registry : Registry::global();
    return r.findOrPut<FamousDataHelp>([] { return new FamousDataHelp; });
}

QVariantMap FamousDataHelp::saying(const QString &key, const QString &value, bool selected)
{
    return {{kKey, key}, {kValue, value}, {kIsSel, selected}};
}

QVariantMap FamousDataHelp::defaultSaying()
{
    return saying(defaultKey, defaultKey, true);
}

QVariantList FamousDataHelp::readList(const QVariantList &stored)
{
    QVariantList list;
    int dropped = 0;
    for (const QVariant &item : stored) {
        if (item.metaType().id() != QMetaType::QVariantMap) {
            ++dropped;
            continue;
        }
        const QVariantMap map = item.toMap();
        const QVariant value = map.value(kValue);
        if (value.metaType().id() != QMetaType::QString) {
            ++dropped;
            continue;
        }
        const QVariant key = map.value(kKey);
        const QVariant sel = map.value(kIsSel);
        list.append(saying(key.metaType().id() == QMetaType::QString ? key.toString() : value.toString(),
                           value.toString(), sel.metaType().id() == QMetaType::Bool && sel.toBool()));
    }
    if (dropped > 0)
        qCWarning(lcFamous) << "left out" << dropped << "stored sayings that are not sayings";
    return list;
}

void FamousDataHelp::loadFamous()
{
    const std::optional<QVariantList> stored = YdCache::get<QVariantList>(CacheKeys::FamousDataKey);
    m_list = stored ? readList(*stored) : QVariantList{};
    if (m_list.isEmpty()) {
        if (stored)
            qCWarning(lcFamous) << "the stored sayings hold none: the default saying takes their place";
        m_list = {defaultSaying()};
        write();
    }
    Q_EMIT listChanged();
}

void FamousDataHelp::write()
{
    YdCache::set(CacheKeys::FamousDataKey, m_list);
}

void FamousDataHelp::addFamous(const QString &text)
{
    m_list.append(saying(text, text, false));
    write();
    Q_EMIT listChanged();
}

void FamousDataHelp::setSelected(const QString &key)
{
    for (QVariant &item : m_list) {
        QVariantMap map = item.toMap();
        map.insert(kIsSel, map.value(kKey).toString() == key);
        item = map;
    }
    write();
    Q_EMIT listChanged();
}

void FamousDataHelp::deleteFamous(const QString &key)
{
    m_list.removeIf([&key](const QVariant &item) { return item.toMap().value(kKey).toString() == key; });
    write();
    Q_EMIT listChanged();
}

void FamousDataHelp::updateFamous(const QString &key, const QString &text)
{
    for (QVariant &item : m_list) {
        QVariantMap map = item.toMap();
        if (map.value(kKey).toString() != key)
            continue;
        map.insert(kKey, text);
        map.insert(kValue, text);
        item = map;
        break;
    }
    write();
    Q_EMIT listChanged();
}

void FamousDataHelp::updateList(const QVariantList &list)
{
    m_list = readList(list);
    write();
    Q_EMIT listChanged();
}

QString FamousDataHelp::getSelectedKey() const
{
    for (const QVariant &item : m_list) {
        if (isSelected(item))
            return item.toMap().value(kKey).toString();
    }
    return {};
}

QString FamousDataHelp::shownText(const QString &key, const QString &value)
{
    return key == defaultKey ? Langs::text(QString(defaultKey)) : value;
}

QString FamousDataHelp::getSelectedValue() const
{
    for (const QVariant &item : m_list) {
        if (isSelected(item)) {
            const QVariantMap map = item.toMap();
            return shownText(map.value(kKey).toString(), map.value(kValue).toString());
        }
    }
    return Langs::text(QString(defaultKey));
}
