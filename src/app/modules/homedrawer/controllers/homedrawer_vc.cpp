/*
 * Handles what is tapped in the drawer: pages, dialogs, saving the support picture and sharing.
 * The data-source row has the longest path: with no source selected it asks for a name, the
 * dialog's callback starts an asynchronous creation, and its continuation stores the file path and
 * opens the page. The manager and the navigator are held as guarded pointers, so they read as null
 * once destroyed.
 */
#include "app/modules/homedrawer/controllers/homedrawer_vc.h"
#include "utils/future_utils.h"

#include "app/modules/about/controllers/about_controller.h"
#include "app/modules/datesource/controllers/name_input_request.h"
#include "app/routes/app_navigator.h"
#include "app/routes/route_scope.h"
#include "common/database/data_sources.h"
#include "common/database/database_manager.h"
#include "common/global_service.h"
#include "common/langs/langs.h"
#include "common/web/web_view_page.h"
#include "utils/save_file_dialog.h"
#include "utils/share_image_util.h"
#include "utils/yd_hud.h"

#include <QFile>

Q_LOGGING_CATEGORY(lcDrawer, "pelomar.drawer")

namespace {

const QString zstAsset = QStringLiteral(":/assets/images/zst.jpg");

} // namespace

HomedrawerVC::HomedrawerVC(DatabaseManager *manager, AppNavigator *navigator, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_navigator(navigator)
{
}

HomedrawerVC *HomedrawerVC::ensure(RouteScope &scope)
{
    // The factory holds the scope by reference, so it must not run after the scope is gone.
    scope.lazyPut<HomedrawerVC>([&scope] {
        return new HomedrawerVC(scope.registry().find<DatabaseManager>(), scope.navigator());
    });
    return scope.find<HomedrawerVC>();
}

void HomedrawerVC::clickShujuyuan()
{
    if (!DataSources::selectedName().isEmpty()) {
        if (m_navigator)
            m_navigator->toNamed(QStringLiteral("/datesource"));
        return;
    }
    showFirstShujuyuanDialog();
}

void HomedrawerVC::showFirstShujuyuanDialog()
{
    NameInputRequest::show(this, Langs::text(u"shoucichuangjianshujuyuan"), QString(), maxNameLength,
                           [this](const QString &name) { return confirmFirstName(name); });
}

bool HomedrawerVC::confirmFirstName(const QString &name)
{
    if (name.isEmpty()) {
        YdHud::showToast(Langs::text(u"qingshuru"));
        return false;
    }
    // The future is not waited for: true closes the dialog right after the creation is started,
    // and a later failure is told by a toast.
    initSaveDataSource(name);
    return true;
}

QFuture<void> HomedrawerVC::initSaveDataSource(const QString &name)
{
    // The continuation deletes this object; as a child of the controller it also goes if the
    // controller is destroyed first.
    auto sources = new DataSources(m_manager, this);
    // The continuation shares the loading scope, which keeps it alive past this function; it is
    // closed before the result is looked at, on success and failure alike.
    auto loading = std::make_shared<YdHud::LoadingScope>(this);
    return FutureUtils::then(sources->createFirst(name), this, [this, sources, loading](QFuture<QString> done) {
        sources->deleteLater();
        loading->close();
        const std::optional<QString> path = FutureUtils::resultOf(done, lcDrawer(), "the first data source");
        if (!path) {
            YdHud::showToast(Langs::text(u"noData"));
            return;
        }
        // The path is stored and announced before the page opens, so firstFile is already current
        // by then.
        m_firstFile = *path;
        Q_EMIT firstFileChanged();
        if (m_navigator)
            m_navigator->toNamed(QStringLiteral("/datesource"));
    });
}

void HomedrawerVC::showCoffeeDialog()
{
    YdHud::showDialog(this, QStringLiteral("qrc:/qt/qml/Pelomar/app/modules/homedrawer/views/HomedrawerCoffeeDialog.qml"),
                      {{QStringLiteral("drawer"), QVariant::fromValue<QObject *>(this)}});
}

void HomedrawerVC::saveZstImage()
{
    QFile asset(zstAsset);
    if (!asset.open(QIODevice::ReadOnly)) {
        qCWarning(lcDrawer) << "no support picture:" << asset.errorString();
        YdHud::showToast(Langs::text(u"fails"));
        return;
    }
    // The outcome may arrive after the controller is destroyed; the guarded pointer is then null
    // and no toast is shown.
    QPointer<HomedrawerVC> self(this);
    SaveFileDialog::save(Langs::text(u"baochun"), QStringLiteral("zst.jpg"), asset.readAll(),
                         [self](SaveFileDialog::Outcome outcome) {
                             if (!self || outcome == SaveFileDialog::Outcome::Canceled)
                                 return;
                             YdHud::showToast(Langs::text(outcome == SaveFileDialog::Outcome::Saved ? u"success" : u"fails"));
                         });
}

QString HomedrawerVC::lofListPageUrl()
{
    const GlobalService *settings = GlobalService::to();
    // A missing service gives the same empty address as a missing setting, so openLofPage has one
    // case to test.
    return settings ? settings->storedAddress(lofListPageUrlKey) : QString();
}

void HomedrawerVC::openLofPage()
{
    const QString address = lofListPageUrl();
    if (address.isEmpty()) {
        YdHud::showToast(Langs::text(u"linkInvalid"));
        return;
    }
    WebViewPage::open(Langs::text(u"lofTaoli"), WebViewPage::URL, address, m_navigator);
}

void HomedrawerVC::shareApp()
{
    const QString address = AboutController::repositoryUrl();
    if (address.isEmpty()) {
        YdHud::showToast(Langs::text(u"linkInvalid"));
        return;
    }
    ShareImageUtil::shareText(address);
}
