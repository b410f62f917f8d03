#pragma once

#include "app/modules/base/base_controller.h"

#include <QString>
#include <QVariantList>

class RouteScope;

// The sayings page "/famous": its own copy of the sayings list, the selected key, and the rules of adding,
// selecting, editing, deleting and reordering. A choice or an edit tells the drawer ("eventBusFamous").
class FamousController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    // Maps with "key", "value", "isSel" and "text" (what the row shows: the translated default text for the
    // default saying).
    Q_PROPERTY(QVariantList list READ list NOTIFY listChanged)
    Q_PROPERTY(QString selectedKey READ selectedKey NOTIFY selectedKeyChanged)

public:
    explicit FamousController(RouteScope &scope, QObject *parent = nullptr);

    QVariantList list() const;
    QString selectedKey() const { return m_selectedKey; }

    // The add dialog's save: an empty text shows "shuruneirongtishi" and keeps the dialog (false);
    // otherwise the dialog is closed and the saying appended (true).
    Q_INVOKABLE bool saveAdd(const QString &text);
    void add(const QString &text);
    Q_INVOKABLE void select(const QString &key);
    // As a reorderable list reports a move: the saying at `oldIndex` goes before the one at `newIndex`.
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);
    // A row dragged from `from` and dropped over the row `over` takes that row's place: the index to hand
    // to reorder, or -1 when nothing moves (dropped on itself, or outside the `count` rows).
    Q_INVOKABLE static int dropIndex(int from, int over, int count);
    Q_INVOKABLE void clickDelete(int index);
    void deleteKey(const QString &key);
    // Whether the saying at `index` may be edited: the default saying shows "morenmingyangwufabianji".
    Q_INVOKABLE bool clickEdit(int index);
    // The edit dialog's save for the saying at `index`: empty text as for adding; otherwise the dialog is
    // closed, the saying changed and the drawer told.
    Q_INVOKABLE bool saveEdit(int index, const QString &text);
    void updateList(const QString &key, const QString &text);

Q_SIGNALS:
    void listChanged();
    void selectedKeyChanged();

private:
    void takeList();
    void setSelectedKey(const QString &key);
    QString keyAt(int index) const;

    RouteScope &m_scope;
    QVariantList m_list;
    QString m_selectedKey;
};
