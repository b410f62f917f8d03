#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// A list model whose rows are named by their ids: the index from id to row, the selected ids and the role
// that shows them, and the count the views bind to. Subclasses hold the rows and say which id each has.
class IdListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a base of the list models")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    int indexOfId(qint64 id) const { return m_index.value(id, -1); }
    // The rows whose selection changed redraw their selectedRole.
    void setSelectedIds(const QSet<qint64> &ids);

Q_SIGNALS:
    void countChanged();

protected:
    IdListModel(int selectedRole, QObject *parent);

    virtual qint64 idAt(int row) const = 0;
    bool isSelected(qint64 id) const { return m_selected.contains(id); }
    // The index built again from the rows as they are.
    void reindex();
    // Every row's roles may have changed.
    void allRowsChanged();

    QHash<qint64, int> m_index;

private:
    const int m_selectedRole;
    QSet<qint64> m_selected;
};
