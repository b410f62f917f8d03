#pragma once

#include "app/modules/base/base_controller.h"

#include <QFuture>
#include <QString>

class GlobalService;
class RouteScope;

// The settings page "/setting": what each row shows, the full refresh of the A-share name list and the
// LOF switch. The pages that change a setting are opened from here.
class SettingController : public BaseController
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its binding")
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)
    Q_PROPERTY(QString themeText READ themeText NOTIFY textsChanged)
    Q_PROPERTY(QString languageText READ languageText NOTIFY textsChanged)
    Q_PROPERTY(QString nearPointText READ nearPointText NOTIFY textsChanged)

public:
    explicit SettingController(RouteScope &scope, QObject *parent = nullptr);

    bool refreshing() const { return m_refreshing; }
    // "gensuixitong", "yikaiqi" (dark) or "yiguanbi" (light), translated.
    QString themeText() const;
    // "zhongwen" for Chinese, else "English".
    QString languageText() const;
    // The threshold in whole percent: 0.03 gives "3%".
    QString nearPointText() const;

    Q_INVOKABLE void clickTheme();
    Q_INVOKABLE void clickLanguage();
    Q_INVOKABLE void clickFamous();
    Q_INVOKABLE void clickNearPoint();
    // The row turns the LOF check to its opposite; the switch sets the value it shows.
    Q_INVOKABLE void clickLof();
    Q_INVOKABLE void setLofEnabled(bool enabled);

    // Fetches the whole name list and tells how many entries came, or that it failed. A call while one runs
    // does nothing. The toast belongs to this page: once it has closed, the refresh ends without one.
    Q_INVOKABLE void refreshAllStockCodes();
    // The running (or last) refresh, for tests.
    QFuture<void> lastRefresh() const { return m_lastRefresh; }

Q_SIGNALS:
    void refreshingChanged();
    void textsChanged();

private:
    GlobalService *settings() const;
    void setRefreshing(bool refreshing);

    RouteScope &m_scope;
    bool m_refreshing = false;
    QFuture<void> m_lastRefresh;
};
