#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

// The entries of a list row's swipe pane ({kind, icon, color, name}, as SlidableRow takes them): the actions
// that the stock list and the notes list share, each with its icon, colour and name.
namespace SlideActionSpec {

QVariantMap make(const QString &kind, const QString &icon, const QColor &color, const QString &name);
// A filled pin when pinned, an outlined one otherwise.
QVariantMap top(bool pinned);
// A filled tag when the row has tags.
QVariantMap tags(bool hasTags);
// A filled star when collected.
QVariantMap collect(bool collected);
QVariantMap remove();
QVariantMap restore();

} // namespace SlideActionSpec
