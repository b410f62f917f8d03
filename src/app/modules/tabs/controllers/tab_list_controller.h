#pragma once

#include "app/modules/base/base_controller.h"

// The controller of a list that the tab shell shows as one of its tabs. The shell drives its multi-select
// bar and scroll-to-top through these operations; the list mirrors its multi-select mode into
// TabsController::isOpMode.
class TabListController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")

public:
    explicit TabListController(QObject *parent = nullptr);

    // Selects every shown row.
    Q_INVOKABLE virtual void clickTabOpAllCheck() {}
    // Leaves multi-select mode.
    Q_INVOKABLE virtual void clickTabOpBack() {}
    // Deletes the selected rows.
    Q_INVOKABLE virtual void clickTabOpBatchDelete() {}
    // Scrolls the list to its top.
    Q_INVOKABLE virtual void clickScrollToTop() {}
};
