#pragma once

#include "app/modules/base/base_controller.h"
#include "common/database/tables.h"

#include <QAbstractListModel>
#include <QFuture>
#include <QList>
#include <QString>

#include <memory>

class AppDatabase;
class RouteScope;

// The texts of one condition message and the styled letters of its condition tag.
namespace MessageTexts {
// "jige", "shizhi" or "shiyin" by value kind.
QString condLabel(const MessageItem &message);
// Stock name + "(" + code + ")".
QString msgTitleName(const MessageItem &message);
// "zuixinjia" (price) or the value label, then the current value.
QString msgTitleValue(const MessageItem &message);
// The value label ("stockCellPe" for P/E) + ":" + met-buy or met-sell, "买"/"卖" turned into "B"/"S".
QString msgConditionTag(const MessageItem &message);
// The sentence of the message.
QString msgContent(const MessageItem &message);
// One character of a condition tag as styled text: "B" bold red, "S" bold blue, any other character
// plain and escaped.
QString buildConditionLetterSpan(QChar character);
// A whole condition tag as styled text, one character after another.
QString conditionTagStyled(const QString &tag);
} // namespace MessageTexts

// The rows of the message list with every text the card shows and the day header above each row.
class MessageListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its controller")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleNameRole,
        TitleValueRole,
        ConditionTagRole,  // plain text
        ConditionTagStyledRole,
        TimeTextRole,      // "MM-dd HH:mm"
        ContentRole,
        DayHeaderRole,     // "yyyy-MM-dd" above the first row of a day, else empty
    };

    explicit MessageListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<MessageItem> &rows() const { return m_rows; }
    void setRows(QList<MessageItem> rows);
    // Removes the row with `id`; false when there is none.
    bool removeId(qint64 id);
    int indexOfId(qint64 id) const;

    // The day header of row `row`: its local creation date when it differs from the row before it.
    QString dayHeader(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<MessageItem> m_rows;
};

// The message list "/messagelist": every message, newest first; opening the page marks them all read.
class MessagelistController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(MessageListModel *messages READ messages CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)

public:
    // Starts the first read and marks every message read (neither awaited).
    explicit MessagelistController(RouteScope &scope, QObject *parent = nullptr);
    ~MessagelistController() override;

    MessageListModel *messages() { return &m_model; }
    bool loaded() const { return m_loaded; }

    // Reads every message, newest first, into the list. The future ends once the list shows them.
    QFuture<void> getDatas();
    // Deletes the message and takes it off the list.
    Q_INVOKABLE void deleteMsg(qint64 id);
    // Opens the message's stock in the editor, or the toast "gupiaobucunzai" when it is gone or in the
    // recycle bin.
    Q_INVOKABLE void clickLookDetail(qint64 id);
    Q_INVOKABLE void clickSetting();

Q_SIGNALS:
    void loadedChanged();

private:
    AppDatabase &database();

    RouteScope &m_scope;
    std::shared_ptr<AppDatabase> m_db;
    MessageListModel m_model;
    bool m_loaded = false;
};
