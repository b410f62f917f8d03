#include "app/modules/commonwidget/common_widget.h"

#include "utils/yd_hud.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcCommonWidget, "pelomar.commonwidget")
}

CommonWidget::CommonWidget(QObject *parent)
    : QObject(parent)
{
}

int CommonWidget::showBottomInputDialog(const QString &hintText, const QJSValue &saveAction, const QString &text,
                                        QObject *owner)
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return 0;
    if (!m_bottomInput) {
        m_bottomInput = new QQmlComponent(
            engine, QUrl(QStringLiteral("qrc:/qt/qml/Pelomar/app/modules/commonwidget/BottomInputDialog.qml")), this);
        if (m_bottomInput->isError()) {
            qCWarning(lcCommonWidget) << "the input dialog cannot load:" << m_bottomInput->errorString();
            return 0;
        }
    }
    const QVariantMap properties = {
        {QStringLiteral("hintText"), hintText},
        {QStringLiteral("saveAction"), QVariant::fromValue(saveAction)},
        {QStringLiteral("initialText"), text},
    };
    return YdHud::showDialog(owner, QVariant::fromValue<QObject *>(m_bottomInput), properties,
                             HudModel::Alignment::Bottom);
}
