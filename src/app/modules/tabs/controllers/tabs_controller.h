#pragma once

#include "app/modules/tabs/controllers/double_press_back.h"
#include "app/routes/route_hooks.h"

#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

class HomenoteController;
class HomestockController;
class RouteScope;
class TabListController;

// The tab shell: the stock list and the notes list as two tabs, the centre add button, the multi-select bar
// and the double-back rule. It owns no data; it forwards taps to the two list controllers and tells them when
// they are left and entered.
class TabsController : public QObject, public RouteVisibility
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(bool isOpMode READ isOpMode WRITE setIsOpMode NOTIFY isOpModeChanged)
    Q_PROPERTY(QList<QUrl> pages READ pages CONSTANT)

public:
    enum BackResult { BackUsed, BackHint, BackLeave };
    Q_ENUM(BackResult)

    explicit TabsController(RouteScope &scope, QObject *parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    bool isOpMode() const { return m_isOpMode; }
    void setIsOpMode(bool on);
    // The pager's pages, index = tab: the stock list and the notes list.
    QList<QUrl> pages() const;

    // The two lists' controllers, made at the first lookup.
    Q_INVOKABLE HomestockController *homestockController() const;
    Q_INVOKABLE HomenoteController *homenoteController() const;

    Q_INVOKABLE void clickTab(int index);
    Q_INVOKABLE void setCurrentIndex(int index);
    Q_INVOKABLE void clickOpTab(int value);
    Q_INVOKABLE void pushCreatePage();
    Q_INVOKABLE void cancelUIoP();
    Q_INVOKABLE void openDrawer();
    Q_INVOKABLE void closeDrawer();
    Q_INVOKABLE void dealWithDeepLink(const QVariant &parameters);
    // After the shell's first frame: acts on the argument "/tabs" was opened with.
    Q_INVOKABLE void onReady();
    // The back key on the shell.
    Q_INVOKABLE BackResult backPressed();

    void routeShown() override;
    void routeHidden() override;

    // Seams for tests: the clock of the double-back rule (µs), the toast and leaving the app.
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void setToast(std::function<void(const QString &)> toast) { m_toast = std::move(toast); }
    void setLeave(std::function<void()> leave) { m_leave = std::move(leave); }

Q_SIGNALS:
    void currentIndexChanged();
    void isOpModeChanged();

private:
    TabListController *tabController(int index) const;

    RouteScope &m_scope;
    int m_currentIndex = 0;
    bool m_isOpMode = false;
    bool m_ready = false;
    DoublePressBack m_back;
    std::function<qint64()> m_clock;
    std::function<void(const QString &)> m_toast;
    std::function<void()> m_leave;
};
