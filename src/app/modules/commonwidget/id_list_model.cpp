#include "app/modules/commonwidget/id_list_model.h"

IdListModel::IdListModel(int selectedRole, QObject *parent)
    : QAbstractListModel(parent)
    , m_selectedRole(selectedRole)
{
}

void IdListModel::setSelectedIds(const QSet<qint64> &ids)
{
    if (m_selected == ids)
        return;
    const QSet<qint64> changed = (m_selected - ids) + (ids - m_selected);
    m_selected = ids;
    for (qint64 id : changed) {
        const int row = indexOfId(id);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {m_selectedRole});
    }
}

void IdListModel::reindex()
{
    const int rows = rowCount();
    m_index.clear();
    m_index.reserve(rows);
    for (int i = 0; i < rows; ++i)
        m_index.insert(idAt(i), i);
}

void IdListModel::allRowsChanged()
{
    const int rows = rowCount();
    if (rows > 0)
        Q_EMIT dataChanged(index(0), index(rows - 1));
}
