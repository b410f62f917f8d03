#include "common/widget/stock_trade_dialog.h"

#include "utils/yd_hud.h"

#include <QVariantMap>

QString StockTradeDialog::contentUrl()
{
    return QStringLiteral("qrc:/qt/qml/Pelomar/common/widget/StockTradeDialogContent.qml");
}

QPointer<StockTradeForm> StockTradeDialog::show(QObject *owner, const QString &currentPrice,
                                                const std::optional<StockTrade> &existingTrade,
                                                StockTradeForm::SaveCallback onSave,
                                                const StockTradeDefaults &defaults)
{
    HudModel *hud = HudModel::current();
    auto *form = new StockTradeForm(currentPrice, existingTrade, std::move(onSave), defaults, {}, hud);
    const int id = YdHud::showDialog(owner, contentUrl(), {{QStringLiteral("form"), QVariant::fromValue<QObject *>(form)}});
    form->setDialogId(id);
    // The form lives as long as its dialog: closed by a button, a tap outside, its caller or its owner.
    QObject::connect(hud, &QAbstractItemModel::rowsAboutToBeRemoved, form,
                     [hud, form, id](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last; ++row) {
                             if (hud->data(hud->index(row), HudModel::DialogIdRole).toInt() == id) {
                                 form->setDialogId(0);
                                 form->deleteLater();
                                 return;
                             }
                         }
                     });
    return form;
}
