#pragma once

#include "common/widget/stock_trade_form.h"

#include <QPointer>
#include <QString>

#include <optional>

class QObject;

// The one form in which a trade is entered or changed, shown as a modal dialog of the overlay. It only
// collects values: confirming hands a partial trade row to the caller's callback, which checks and stores
// it and closes the dialog. Cancel or a tap outside closes it without handing anything over.
class StockTradeDialog
{
public:
    // Opens the dialog and returns at once with its form (which goes when the dialog closes). A dialog of
    // an owner closes with it. For a new trade the row's stockId is 0: the caller puts in its stock's id.
    static QPointer<StockTradeForm> show(QObject *owner, const QString &currentPrice,
                                         const std::optional<StockTrade> &existingTrade,
                                         StockTradeForm::SaveCallback onSave,
                                         const StockTradeDefaults &defaults = {});

    // The view of the dialog's content.
    static QString contentUrl();
};
