#include "app/modules/messagelist/controllers/messagelist_controller.h"
#include "utils/future_utils.h"

#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/database/app_database.h"
#include "common/database/database_manager.h"
#include "common/langs/langs.h"
#include "utils/yd_hud.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMessages, "pelomar.messages")

namespace MessageTexts {

namespace {

QString tr(const char *key)
{
    return Langs::text(QString::fromLatin1(key));
}

QString valueOrNothing(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

} // namespace

QString condLabel(const MessageItem &message)
{
    switch (message.condKind) {
    case 1:
        return tr("jige");
    case 2:
        return tr("shizhi");
    default:
        return tr("shiyin");
    }
}

QString msgTitleName(const MessageItem &message)
{
    return message.stockName + QLatin1Char('(') + message.stockCode + QLatin1Char(')');
}

QString msgTitleValue(const MessageItem &message)
{
    const QString label = message.condKind == 1 ? tr("zuixinjia") : condLabel(message);
    return Langs::joined({label, valueOrNothing(message.currentValue)});
}

QString msgConditionTag(const MessageItem &message)
{
    const QString label = message.condKind == 3 ? tr("stockCellPe") : condLabel(message);
    QString tag = label + QLatin1Char(':') + (message.msgType == 1 ? tr("mangzuB") : tr("mangzuS"));
    tag.replace(QStringLiteral("买"), QStringLiteral("B"));
    tag.replace(QStringLiteral("卖"), QStringLiteral("S"));
    return tag;
}

QString msgContent(const MessageItem &message)
{
    const QString created = message.createdAt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString phrase = message.msgType == 1 ? tr("msgDiyuMairuMubiao") : tr("msgGaoyuMaichuMubiao");
    return tr("msgNiguanzhude") + msgTitleName(message) + tr("msgYu") + created + tr("msgDadao")
           + valueOrNothing(message.currentValue) + QStringLiteral(", ") + phrase
           + Langs::joined({condLabel(message), valueOrNothing(message.targetValue)}) + tr("msgLe");
}

QString buildConditionLetterSpan(QChar character)
{
    if (character == QLatin1Char('B'))
        return QStringLiteral("<b><font color=\"#EF5350\">B</font></b>");
    if (character == QLatin1Char('S'))
        return QStringLiteral("<b><font color=\"#42A5F5\">S</font></b>");
    return QString(character).toHtmlEscaped();
}

QString conditionTagStyled(const QString &tag)
{
    QString styled;
    for (QChar c : tag)
        styled += buildConditionLetterSpan(c);
    return styled;
}

} // namespace MessageTexts

// ---------------------------------------------------------------------------------------------------------

MessageListModel::MessageListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int MessageListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QString MessageListModel::dayHeader(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    const QDate day = m_rows.at(row).createdAt.toLocalTime().date();
    if (row > 0 && m_rows.at(row - 1).createdAt.toLocalTime().date() == day)
        return {};
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QVariant MessageListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const MessageItem &m = m_rows.at(index.row());
    switch (role) {
    case IdRole:
        return m.id;
    case TitleNameRole:
    case Qt::DisplayRole:
        return MessageTexts::msgTitleName(m);
    case TitleValueRole:
        return MessageTexts::msgTitleValue(m);
    case ConditionTagRole:
        return MessageTexts::msgConditionTag(m);
    case ConditionTagStyledRole:
        return MessageTexts::conditionTagStyled(MessageTexts::msgConditionTag(m));
    case TimeTextRole:
        return m.createdAt.toLocalTime().toString(QStringLiteral("MM-dd HH:mm"));
    case ContentRole:
        return MessageTexts::msgContent(m);
    case DayHeaderRole:
        return dayHeader(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> MessageListModel::roleNames() const
{
    return {
        {IdRole, "messageId"},
        {TitleNameRole, "titleName"},
        {TitleValueRole, "titleValue"},
        {ConditionTagRole, "conditionTag"},
        {ConditionTagStyledRole, "conditionTagStyled"},
        {TimeTextRole, "timeText"},
        {ContentRole, "content"},
        {DayHeaderRole, "dayHeader"},
    };
}

void MessageListModel::setRows(QList<MessageItem> rows)
{
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

int MessageListModel::indexOfId(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

bool MessageListModel::removeId(qint64 id)
{
    const int row = indexOfId(id);
    if (row < 0)
        return false;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // The row below may now start a day of its own.
    if (row < m_rows.size()) {
        const QModelIndex below = index(row);
        Q_EMIT dataChanged(below, below, {DayHeaderRole});
    }
    Q_EMIT countChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------------------

MessagelistController::MessagelistController(RouteScope &scope, QObject *parent)
    : BaseController(parent)
    , m_scope(scope)
{
    getDatas();
    database().markAllMessagesRead();
}

MessagelistController::~MessagelistController() = default;

AppDatabase &MessagelistController::database()
{
    if (!m_db) {
        DatabaseManager *manager = m_scope.registry().find<DatabaseManager>();
        if (!manager)
            throw DatabaseError(QStringLiteral("Database not initialized"));
        m_db = manager->db();
    }
    return *m_db;
}

QFuture<void> MessagelistController::getDatas()
{
    return FutureUtils::then(database().getMessages(), this, [this](const QList<MessageItem> &rows) {
        m_model.setRows(rows);
        if (!m_loaded) {
            m_loaded = true;
            Q_EMIT loadedChanged();
        }
    });
}

void MessagelistController::deleteMsg(qint64 id)
{
    const int row = m_model.indexOfId(id);
    if (row < 0)
        return;
    const MessageItem message = m_model.rows().at(row);
    FutureUtils::then(database().deleteMessage(message), this, [this, id](int) { m_model.removeId(id); })
        .onFailed(this, [](const std::exception &e) {
            qCWarning(lcMessages) << "deleting a message failed:" << e.what();
        });
}

void MessagelistController::clickLookDetail(qint64 id)
{
    const int row = m_model.indexOfId(id);
    if (row < 0)
        return;
    const QString code = m_model.rows().at(row).stockCode;
    FutureUtils::then(database().getStockItem(code), this, [this](const std::optional<StockItem> &stock) {
        if (!stock || stock->opDelete) {
            YdHud::showToast(Langs::text(u"gupiaobucunzai"));
            return;
        }
        if (AppNavigator *nav = m_scope.navigator())
            nav->toNamed(QStringLiteral("/stockedit"), QVariant::fromValue(*stock));
    });
}

void MessagelistController::clickSetting()
{
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(QStringLiteral("/messagesetting"));
}
