#include "app/modules/tabs/controllers/tab_list_controller.h"

TabListController::TabListController(QObject *parent)
    : BaseController(parent)
{
}
