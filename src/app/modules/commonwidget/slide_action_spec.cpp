#include "app/modules/commonwidget/slide_action_spec.h"

#include "common/langs/langs.h"

namespace SlideActionSpec {

QVariantMap make(const QString &kind, const QString &icon, const QColor &color, const QString &name)
{
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("icon"), icon},
            {QStringLiteral("color"), color},
            {QStringLiteral("name"), name}};
}

QVariantMap top(bool pinned)
{
    return make(QStringLiteral("top"), pinned ? QStringLiteral("\uf038") : QStringLiteral("\uf039"),
                QColor(QStringLiteral("#1E88E5")), Langs::text(u"zhiding"));
}

QVariantMap tags(bool hasTags)
{
    return make(QStringLiteral("tags"), hasTags ? QStringLiteral("\uf022") : QStringLiteral("\uf023"),
                QColor(QStringLiteral("#FB8C00")), Langs::text(u"biaoqian"));
}

QVariantMap collect(bool collected)
{
    return make(QStringLiteral("collect"), collected ? QStringLiteral("\uf186") : QStringLiteral("\uf18b"),
                QColor(QStringLiteral("#FDD835")), Langs::text(u"collect"));
}

QVariantMap remove()
{
    return make(QStringLiteral("delete"), QStringLiteral("\uec2a"), QColor(QStringLiteral("#E53935")),
                Langs::text(u"delete"));
}

QVariantMap restore()
{
    return make(QStringLiteral("restore"), QStringLiteral("\uea58"), QColor(QStringLiteral("#43A047")),
                Langs::text(u"huifu"));
}

} // namespace SlideActionSpec
