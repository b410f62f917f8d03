/*
 * Keeps a local copy of the sayings list and of the selected key for the view. Adding, selecting,
 * editing and deleting write to FamousDataHelp and then read the whole list back through takeList;
 * reordering changes the copy first and hands it over whole. The view names rows by index, which
 * keyAt turns into the key that the stored sayings go by. Selecting and saving an edit fire
 * eventBusFamous last, when the stored data is already changed.
 */
#include "app/modules/famous/controllers/famous_controller.h"

#include "app/routes/route_scope.h"
#include "common/event_bus.h"
#include "common/famous_data_help.h"
#include "common/langs/langs.h"
#include "utils/yd_hud.h"

namespace {

const QString kKey = QStringLiteral("key");
const QString kValue = QStringLiteral("value");

} // namespace

FamousController::FamousController(RouteScope &scope, QObject *parent)
    : BaseController(parent)
    , m_scope(scope)
{
    takeList();
    m_selectedKey = FamousDataHelp::to(&m_scope.registry())->getSelectedKey();
    // The shown texts are worked out in list() at each read, so after a language change the signal
    // alone is enough; m_list stays as it is.
    connect(Lang::instance(), &Lang::languageChanged, this, &FamousController::listChanged);
}

QVariantList FamousController::list() const
{
    QVariantList rows;
    rows.reserve(m_list.size());
    for (const QVariant &item : m_list) {
        QVariantMap row = item.toMap();
        row.insert(QStringLiteral("text"),
                   FamousDataHelp::shownText(row.value(kKey).toString(), row.value(kValue).toString()));
        rows.append(row);
    }
    return rows;
}

void FamousController::takeList()
{
    m_list = FamousDataHelp::to(&m_scope.registry())->list();
    Q_EMIT listChanged();
}

void FamousController::setSelectedKey(const QString &key)
{
    if (m_selectedKey == key)
        return;
    m_selectedKey = key;
    Q_EMIT selectedKeyChanged();
}

QString FamousController::keyAt(int index) const
{
    return index >= 0 && index < m_list.size() ? m_list.at(index).toMap().value(kKey).toString() : QString();
}

bool FamousController::saveAdd(const QString &text)
{
    if (text.isEmpty()) {
        YdHud::showToast(Langs::text(u"shuruneirongtishi"));
        return false;
    }
    YdHud::dismiss();
    add(text);
    return true;
}

void FamousController::add(const QString &text)
{
    FamousDataHelp::to(&m_scope.registry())->addFamous(text);
    takeList();
}

void FamousController::select(const QString &key)
{
    FamousDataHelp::to(&m_scope.registry())->setSelected(key);
    takeList();
    setSelectedKey(key);
    eventBus().fire(EventNames::eventBusFamous);
}

void FamousController::reorder(int oldIndex, int newIndex)
{
    if (oldIndex < 0 || oldIndex >= m_list.size() || newIndex < 0 || newIndex > m_list.size())
        return;
    const QVariant item = m_list.takeAt(oldIndex);
    // newIndex was counted with the row still in place, so a move down loses one. With 4 rows,
    // moving 0 before 3 inserts at 2, and newIndex 4 puts the row at the end, at 3.
    m_list.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, item);
    FamousDataHelp::to(&m_scope.registry())->updateList(m_list);
    Q_EMIT listChanged();
}

// With 4 rows, dragging 1 over 3 gives 4, which reorder lowers to 3; dragging 3 over 1 gives 1,
// used as it is.
int FamousController::dropIndex(int from, int over, int count)
{
    if (from < 0 || from >= count || over < 0 || over >= count || over == from)
        return -1;
    // reorder inserts before the row it is given, counted before the dragged row is taken out.
    return over > from ? over + 1 : over;
}

void FamousController::clickDelete(int index)
{
    if (index < 0 || index >= m_list.size())
        return;
    deleteKey(keyAt(index));
}

void FamousController::deleteKey(const QString &key)
{
    // The selected saying is kept, so m_selectedKey does not come to name a row deleted here.
    if (key == m_selectedKey) {
        YdHud::showToast(Langs::text(u"xuanzhongdejingjuwufashancu"));
        return;
    }
    FamousDataHelp::to(&m_scope.registry())->deleteFamous(key);
    takeList();
}

bool FamousController::clickEdit(int index)
{
    if (index < 0 || index >= m_list.size())
        return false;
    if (keyAt(index) == FamousDataHelp::defaultKey) {
        YdHud::showToast(Langs::text(u"morenmingyangwufabianji"));
        return false;
    }
    return true;
}

bool FamousController::saveEdit(int index, const QString &text)
{
    if (index < 0 || index >= m_list.size())
        return false;
    if (text.isEmpty()) {
        YdHud::showToast(Langs::text(u"shuruneirongtishi"));
        return false;
    }
    YdHud::dismiss();
    updateList(keyAt(index), text);
    eventBus().fire(EventNames::eventBusFamous);
    return true;
}

void FamousController::updateList(const QString &key, const QString &text)
{
    FamousDataHelp::to(&m_scope.registry())->updateFamous(key, text);
    takeList();
    // The key is read back, so the selection shown is the one stored after the edit.
    setSelectedKey(FamousDataHelp::to(&m_scope.registry())->getSelectedKey());
}
