#pragma once

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "common/database/database_manager.h"
#include "app/routes/app_navigator.h"


Q_DECLARE_LOGGING_CATEGORY(lcDrawer)



class RouteScope;

// The side drawer's controller: the data-source row (the page, or the first creation when none is
// selected), the support picture with its save, the LOF page and sharing the app.
class HomedrawerVC : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("registered when the drawer is built")
    Q_PROPERTY(QString firstFile READ firstFile NOTIFY firstFileChanged)

public:
    static constexpr int maxNameLength = 10;
    // The setting that holds the address of the outside LOF-fund list page.
    static constexpr QLatin1String lofListPageUrlKey{"lofListPageUrl"};

    HomedrawerVC(DatabaseManager *manager, AppNavigator *navigator, QObject *parent = nullptr);

    // The drawer's controller of `scope`: registered when there is none, else the one there is.
    static HomedrawerVC *ensure(RouteScope &scope);

    QString firstFile() const { return m_firstFile; }

    // The data-source row: the page when a data source is selected, else the first creation.
    Q_INVOKABLE void clickShujuyuan();
    void showFirstShujuyuanDialog();
    // The first-creation dialog's "queding": false (the dialog stays) when the name is empty.
    bool confirmFirstName(const QString &name);
    // Writes the open database to a new data source of `name`, selects it, switches to it and opens the
    // page; the toast "noData" when it fails.
    QFuture<void> initSaveDataSource(const QString &name);

    Q_INVOKABLE void showCoffeeDialog();
    // Offers to save the support picture (the save-file dialog, "baochun", "zst.jpg"): "success" once
    // written, nothing on cancel, "fails" on any failure.
    Q_INVOKABLE void saveZstImage();

    Q_INVOKABLE void openLofPage();
    Q_INVOKABLE void shareApp();
    // The setting; empty when not set.
    static QString lofListPageUrl();

Q_SIGNALS:
    void firstFileChanged();

private:
    QPointer<DatabaseManager> m_manager;
    QPointer<AppNavigator> m_navigator;
    QString m_firstFile;
};
