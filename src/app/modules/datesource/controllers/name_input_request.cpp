/*
 * Builds a request object, hands it to the name dialog under the key "request" and ties its life
 * to that dialog's row in the HUD model. The id from showDialog is the link: when a row with that
 * id is about to leave the model, the request is deleted.
 */
#include "app/modules/datesource/controllers/name_input_request.h"

#include "utils/yd_hud.h"

#include <QVariantMap>

int NameInputRequest::show(QObject *owner, const QString &title, const QString &initialText, int maxLength,
                           Confirm confirm, const QString &hint)
{
    HudModel *hud = HudModel::current();
    auto *request = new NameInputRequest(title, initialText, maxLength, std::move(confirm), hud);
    request->setHint(hint);
    const int id = YdHud::showDialog(owner, QStringLiteral("qrc:/qt/qml/Pelomar/app/modules/datesource/views/DatesourceNameDialog.qml"),
                                     {{QStringLiteral("request"), QVariant::fromValue<QObject *>(request)}});
    // With no HUD model the request has neither a parent nor a removal signal to end it.
    if (!hud) {
        request->deleteLater();
        return id;
    }
    // The signal comes before the rows go, so their ids can still be read; first and last both
    // count.
    QObject::connect(hud, &QAbstractItemModel::rowsAboutToBeRemoved, request,
                     [hud, request, id](const QModelIndex &, int first, int last) {
                         for (int row = first; row <= last; ++row) {
                             if (hud->data(hud->index(row), HudModel::DialogIdRole).toInt() == id) {
                                 request->deleteLater();
                                 return;
                             }
                         }
                     });
    return id;
}
