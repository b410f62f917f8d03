#pragma once

#include "app/modules/base/base_controller.h"

#include <QString>
#include <QVariantList>

class RouteScope;

// The one-of-many page "/simplesel": the theme mode, the language or the near threshold, by the route
// argument's "type". Its title and choices are fixed when it is made; the check mark follows the current
// value.
class SimpleselController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    // Maps with "name" (shown) and "value" (stored).
    Q_PROPERTY(QVariantList choices READ choices CONSTANT)
    Q_PROPERTY(QString currentValue READ currentValue NOTIFY currentValueChanged)

public:
    static constexpr QLatin1String themeType{"theme"};
    static constexpr QLatin1String languageType{"language"};
    static constexpr QLatin1String nearPointsType{"near points"};

    explicit SimpleselController(RouteScope &scope, QObject *parent = nullptr);

    // The route argument's "type"; empty when the argument is not a map or holds no text there.
    static QString typeOf(const QVariant &argument);
    // The shortest decimal text of a real that reads back as the same real (0.03 gives "0.03").
    static QString shortestDecimal(double value);

    QString type() const { return m_type; }
    QString title() const { return m_title; }
    QVariantList choices() const { return m_choices; }
    QString currentValue() const { return m_currentValue; }

    // Takes the choice at `index` (the change is started, not waited for) and goes back.
    Q_INVOKABLE void sel(int index);

Q_SIGNALS:
    void currentValueChanged();

private:
    RouteScope &m_scope;
    QString m_type;
    QString m_title;
    QVariantList m_choices;
    QString m_currentValue;
};
