/*
 * Routes the shell's taps, back presses and deep links to the list controllers, which are looked
 * up in the route scope when needed. Tab switches and the route being shown or hidden pause the
 * list being left and resume the one entered. The operation flag is shared with the lists: they
 * set it through setIsOpMode, and it decides whether the centre button creates or deletes and
 * whether back ends multi-select or counts towards leaving the app.
 */
#include "app/modules/tabs/controllers/tabs_controller.h"

#include "app/modules/homenote/controllers/homenote_controller.h"
#include "app/modules/homestock/controllers/homestock_controller.h"
#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/langs/langs.h"
#include "utils/app_exit.h"
#include "utils/yd_hud.h"

#include <QElapsedTimer>

namespace {
qint64 monotonicMicros()
{
    // Counts from the first call, which is enough because only differences between presses are
    // used.
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed() / 1000;
}
} // namespace

TabsController::TabsController(RouteScope &scope, QObject *parent)
    : QObject(parent)
    , m_scope(scope)
    , m_clock(&monotonicMicros)
    , m_toast([](const QString &text) { YdHud::showToast(text); })
    , m_leave(&AppExit::request)
{
}

void TabsController::setIsOpMode(bool on)
{
    if (m_isOpMode == on)
        return;
    m_isOpMode = on;
    m_back.reset(); // the screen is rebuilt
    Q_EMIT isOpModeChanged();
}

QList<QUrl> TabsController::pages() const
{
    return {AppNavigator::viewUrl(QStringLiteral("/homestock")), AppNavigator::viewUrl(QStringLiteral("/homenote"))};
}

HomestockController *TabsController::homestockController() const
{
    return m_scope.find<HomestockController>();
}

HomenoteController *TabsController::homenoteController() const
{
    return m_scope.find<HomenoteController>();
}

TabListController *TabsController::tabController(int index) const
{
    if (index == 0)
        return homestockController();
    if (index == 1)
        return homenoteController();
    return nullptr;
}

void TabsController::clickTab(int index)
{
    if (index != 0 && index != 1)
        return;
    closeDrawer();
    if (index != m_currentIndex) {
        setCurrentIndex(index);
    } else if (auto *c = tabController(index)) {
        c->clickScrollToTop();
    }
}

void TabsController::setCurrentIndex(int index)
{
    if (index != 0 && index != 1)
        return;
    // Setting the current index again still pauses and resumes its list, but keeps a pending back
    // press and emits nothing.
    if (auto *c = tabController(m_currentIndex))
        c->onPause();
    const bool changed = index != m_currentIndex;
    m_currentIndex = index;
    if (changed) {
        m_back.reset(); // the screen is rebuilt
        Q_EMIT currentIndexChanged();
    }
    if (auto *c = tabController(m_currentIndex))
        c->onResume();
}

void TabsController::clickOpTab(int value)
{
    TabListController *c = tabController(m_currentIndex);
    if (value == 0) {
        if (c)
            c->clickTabOpAllCheck();
        return;
    }
    // Any value but 0 ends the mode.
    if (c)
        c->clickTabOpBack();
    // Does nothing when the list has already switched the flag off through dealUIisOperate.
    setIsOpMode(false);
}

void TabsController::pushCreatePage()
{
    closeDrawer();
    if (m_isOpMode) {
        if (auto *c = tabController(m_currentIndex))
            c->clickTabOpBatchDelete();
        return;
    }
    if (AppNavigator *nav = m_scope.navigator())
        nav->toNamed(m_currentIndex == 0 ? QStringLiteral("/stockedit") : QStringLiteral("/noteedit"));
}

void TabsController::cancelUIoP()
{
    if (auto *c = homestockController())
        c->cancelUIoP();
    // The notes list's pane and search field too while it shows (it is made only once its tab is opened).
    if (m_currentIndex == 1) {
        if (auto *c = homenoteController())
            c->cancelUIoP();
    }
    if (m_isOpMode)
        clickOpTab(2);
}

void TabsController::openDrawer()
{
    if (auto *c = homestockController())
        c->openDrawer();
}

void TabsController::closeDrawer()
{
    if (auto *c = homestockController())
        c->closeDrawer();
}

void TabsController::dealWithDeepLink(const QVariant &parameters)
{
    const QVariantMap map = parameters.toMap();
    const auto it = map.constFind(QStringLiteral("op"));
    // A missing or non-string op is ignored rather than converted, so a number does nothing.
    if (it == map.constEnd() || it->typeId() != QMetaType::QString)
        return;
    const QString op = it->toString();
    HomestockController *stock = homestockController();
    // Handled before the null check because openDrawer looks the stock list up itself.
    if (op == QLatin1String("saying")) {
        openDrawer();
    } else if (!stock) {
        return;
    } else if (op == QLatin1String("meetbs")) {
        stock->deeplinkMeetBS();
    } else if (op == QLatin1String("nearbs")) {
        stock->deeplinkNearBS();
    } else if (op == QLatin1String("search")) {
        stock->deeplinkSearch();
    }
}

void TabsController::onReady()
{
    // A second call must not run the same deep link again.
    if (m_ready)
        return;
    m_ready = true;
    dealWithDeepLink(m_scope.argument());
}

TabsController::BackResult TabsController::backPressed()
{
    // Read before cancelUIoP, which ends the mode; read afterwards it would be false and the press
    // would go on to the leave rule.
    const bool wasOpMode = m_isOpMode;
    cancelUIoP();
    if (wasOpMode)
        return BackUsed;
    // Presses at 0 s and 1.5 s give a hint, then leave; at 0 s and 2.5 s both give a hint, the
    // second starting a new window.
    if (m_back.press(m_clock()) == DoublePressBack::Result::Hint) {
        m_toast(Langs::text(u"ercihoutui"));
        return BackHint;
    }
    m_leave();
    return BackLeave;
}

void TabsController::routeShown()
{
    if (auto *c = tabController(m_currentIndex))
        c->onResume();
}

void TabsController::routeHidden()
{
    if (auto *c = tabController(m_currentIndex))
        c->onPause();
}
