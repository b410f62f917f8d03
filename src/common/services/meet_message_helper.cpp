/*
 * Decides which condition messages a stock's new value calls for and writes them. buyDue and
 * sellDue hold the rules, and both dueMessages and addMeetMessageIfNeeded go through them and
 * messageOf, so the two can't disagree on what is due.
 */
#include "common/services/meet_message_helper.h"

#include "common/database/app_database.h"
#include "common/database/condition_status_ext.h"

namespace {

enum MsgType : qint64 { buyMet = 1, sellMet = 2 };
// The values of Input::holdStatus that hold a message back. Each blocks its own side only; 0 and 1
// block neither.
enum HoldStatus : int { buyingPaused = 2, sellingPaused = 3 };

MessageItemsCompanion messageOf(const MeetMessageHelper::Input &in, qint64 type)
{
    MessageItemsCompanion m = MessageItemsCompanion::insert(in.stockCode, in.stockName, type, in.condKind);
    m.currentValue = in.currentValue;
    m.targetValue = type == buyMet ? in.buyPoint : in.sellPoint;
    return m;
}

} // namespace

bool MeetMessageHelper::buyDue(const Input &in)
{
    return (in.conditionStatus & ConditionStatus::meetBuy) && in.holdStatus != buyingPaused;
}

bool MeetMessageHelper::sellDue(const Input &in)
{
    // With the hold filter on, a stock that isn't held gets no sell message, whatever its hold
    // status.
    const bool sellBlocked = in.holdStatus == sellingPaused || (in.holdFilterEnabled && !in.isHeld);
    return (in.conditionStatus & ConditionStatus::meetSell) && !sellBlocked;
}

QList<MessageItemsCompanion> MeetMessageHelper::dueMessages(const Input &in)
{
    QList<MessageItemsCompanion> out;
    if (buyDue(in))
        out << messageOf(in, buyMet);
    if (sellDue(in))
        out << messageOf(in, sellMet);
    return out;
}

QFuture<int> MeetMessageHelper::addMeetMessageIfNeeded(AppDatabase &db, const Input &in)
{
    // An empty optional means the message is not due, which differs from an insert that wrote
    // nothing.
    std::optional<QFuture<bool>> buy;
    std::optional<QFuture<bool>> sell;
    if (buyDue(in))
        buy = db.addMessageIfNoneToday(messageOf(in, buyMet));
    if (sellDue(in))
        sell = db.addMessageIfNoneToday(messageOf(in, sellMet));
    if (!buy && !sell)
        return QtFuture::makeReadyFuture(0);
    // A message already there today gives false and counts 0, so with both due the sum runs from 0
    // to 2.
    if (!sell)
        return buy->then([](bool written) { return written ? 1 : 0; });
    if (!buy)
        return sell->then([](bool written) { return written ? 1 : 0; });
    // The worker runs statements in issue order: when the sell insert is done, so is the buy insert, and
    // result() rethrows its failure.
    return sell->then([first = *buy](bool written) { return (first.result() ? 1 : 0) + (written ? 1 : 0); });
}
