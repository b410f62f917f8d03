// Helper of the end-to-end journeys and the start-up bench, run as a separate program:
//   seed HOME [--stocks N] [--notes N] [--pref KEY=T:VALUE]... [--pref-default KEY=T:VALUE]...
//            [--box KEY=T:VALUE]...
//       writes a data source (HOME/Documents/stock_database.sqlite) through the app's own storage, and
//       settings into the preferences store or the key-value box; T is s (text), b (true/false) or r (real);
//       a --pref-default is written only when the store has no value under that key
//   stores HOME        prints the preferences store and the key-value box as JSON; exit 2 when a file that
//                      exists cannot be read whole, or when a store was set aside as damaged
//   window TITLE       prints {"id", "x", "y", "width", "height"} of the shown X11 window of that title
//   close TITLE        asks that window to close, as a window manager's close button does
//   shot OUT.png [TITLE]  saves a PNG of that window (the whole screen without a title)
//   share PNG #RRGGBB  prints the share (0 to 1) of the picture's pixels that have exactly that colour
//   ink PNG X Y W H    prints {"x", "y", "width", "height"} of the pixels of that rectangle that stand out
//                      from its most frequent colour (its ground), or null when none does
//   ground PNG X Y W H prints that ground colour as #rrggbb
#include "common/database/app_database.h"
#include "support/app_database_internals.h"
#include "support/stock_fill.h"
#include "utils/app_paths.h"
#include "utils/key_value_file.h"

#include <QCborMap>
#include <QCborValue>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QColor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "pelomar_e2e_tool: %s\n", qPrintable(why));
    return 1;
}

std::optional<QCborValue> typedValue(const QString &typed)
{
    const QString kind = typed.section(QLatin1Char(':'), 0, 0);
    const QString text = typed.section(QLatin1Char(':'), 1);
    if (kind == QLatin1String("s"))
        return QCborValue(text);
    if (kind == QLatin1String("b") && (text == QLatin1String("true") || text == QLatin1String("false")))
        return QCborValue(text == QLatin1String("true"));
    bool ok = false;
    const double real = text.toDouble(&ok);
    if (kind == QLatin1String("r") && ok)
        return QCborValue(real);
    return std::nullopt;
}

void fillDatabase(const QString &path, int stocks, int notes)
{
    AppDatabase db(path);
    AppDatabaseInternals::batch<void>(db, [stocks, notes](DatabaseConnection &c) {
          // The stock tags seeded with every new file, plus a few of the user's own.
          StockFill::addStocks(c, stocks, StockFill::addTags(c, 6, QStringLiteral("标签%1"), 1), 1);
          for (int i = 0; i < notes; ++i)
              c.insert(NoteItemsCompanion::insert(QStringLiteral("笔记%1").arg(i + 1)));
      }).waitForFinished();
    db.close().waitForFinished();
}

int seed(const QStringList &args)
{
    if (args.isEmpty())
        return fail(QStringLiteral("seed needs a home folder"));
    const AppPaths paths = AppPaths::forHome(args.first());
    int stocks = -1;
    int notes = 0;
    QList<std::pair<QString, QCborValue>> prefs;
    QList<std::pair<QString, QCborValue>> prefDefaults;
    QList<std::pair<QString, QCborValue>> box;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == QLatin1String("--stocks") || a == QLatin1String("--notes")) {
            bool ok = false;
            const int n = next.toInt(&ok);
            if (!ok || n < 0)
                return fail(QStringLiteral("%1 needs a count").arg(a));
            (a == QLatin1String("--stocks") ? stocks : notes) = n;
            ++i;
        } else if (a == QLatin1String("--pref") || a == QLatin1String("--pref-default") || a == QLatin1String("--box")) {
            const QString key = next.section(QLatin1Char('='), 0, 0);
            const auto value = typedValue(next.section(QLatin1Char('='), 1));
            if (key.isEmpty() || !value)
                return fail(QStringLiteral("%1 needs KEY=s:TEXT, KEY=b:true|false or KEY=r:REAL").arg(a));
            (a == QLatin1String("--pref") ? prefs : a == QLatin1String("--box") ? box : prefDefaults)
                .append({key, *value});
            ++i;
        } else {
            return fail(QStringLiteral("unknown option ") + a);
        }
    }
    for (const QString &dir : {paths.documents(), paths.settings(), paths.temporary(), paths.downloads()})
        QDir().mkpath(dir);
    if (stocks >= 0 || notes > 0)
        fillDatabase(paths.documents() + QStringLiteral("/stock_database.sqlite"), std::max(stocks, 0), notes);
    if (!prefs.isEmpty() || !prefDefaults.isEmpty()) {
        KeyValueFile store(paths.settings() + QStringLiteral("/preferences.cbor"));
        for (const auto &[key, value] : prefs)
            store.setValue(key, value);
        for (const auto &[key, value] : prefDefaults) {
            if (!store.contains(key))
                store.setValue(key, value);
        }
        store.flush();
    }
    if (!box.isEmpty()) {
        KeyValueFile store(paths.documents() + QStringLiteral("/yd_cache.cbor"));
        for (const auto &[key, value] : box)
            store.setValue(key, value);
        store.flush();
    }
    return 0;
}

// Reads a store file as the app does: one CBOR map, nothing after it.
int readStore(const QString &path, QJsonObject &out, const QString &name)
{
    QFile file(path);
    if (!file.exists()) {
        out.insert(name, QJsonValue::Null);
        return 0;
    }
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + path);
    const QByteArray bytes = file.readAll();
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError || !value.isMap() || error.offset != bytes.size()) {
        std::fprintf(stderr, "pelomar_e2e_tool: %s is not a whole store (%s at %lld)\n", qPrintable(path),
                     qPrintable(error.errorString()), qlonglong(error.offset));
        return 2;
    }
    out.insert(name, value.toMap().toJsonObject());
    return 0;
}

int stores(const QStringList &args)
{
    if (args.size() != 1)
        return fail(QStringLiteral("stores needs a home folder"));
    const AppPaths paths = AppPaths::forHome(args.first());
    QJsonObject out;
    int rc = readStore(paths.settings() + QStringLiteral("/preferences.cbor"), out, QStringLiteral("preferences"));
    rc = std::max(rc, readStore(paths.documents() + QStringLiteral("/yd_cache.cbor"), out, QStringLiteral("box")));
    for (const QString &dir : {paths.settings(), paths.documents()}) {
        const QStringList damaged = QDir(dir).entryList({QStringLiteral("*.damaged-*")}, QDir::Files);
        if (!damaged.isEmpty()) {
            std::fprintf(stderr, "pelomar_e2e_tool: stores set aside as damaged in %s: %s\n", qPrintable(dir),
                         qPrintable(damaged.join(QStringLiteral(", "))));
            rc = std::max(rc, 2);
        }
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return rc;
}

// X11 access without a Qt platform: the journeys look at the window from outside, as the desktop does.
class X11
{
public:
    X11() : m_c(xcb_connect(nullptr, nullptr)) {}
    ~X11() { xcb_disconnect(m_c); }
    X11(const X11 &) = delete;
    X11 &operator=(const X11 &) = delete;

    bool ok() const { return m_c && !xcb_connection_has_error(m_c); }
    xcb_connection_t *c() const { return m_c; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }

    xcb_atom_t atom(const char *name) const
    {
        auto *reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    QByteArray title(xcb_window_t w) const
    {
        for (const xcb_atom_t property : {atom("_NET_WM_NAME"), xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            auto *reply = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
            if (!reply)
                continue;
            const QByteArray text(static_cast<const char *>(xcb_get_property_value(reply)),
                                  xcb_get_property_value_length(reply));
            std::free(reply);
            if (!text.isEmpty())
                return text;
        }
        return {};
    }

    // The mapped top-level window of that title (the last one mapped when there are several).
    std::optional<xcb_window_t> find(const QByteArray &wanted) const
    {
        auto *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, root()), nullptr);
        if (!tree)
            return std::nullopt;
        std::optional<xcb_window_t> found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *attrs =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
            const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attrs);
            if (viewable && title(children[i]) == wanted)
                found = children[i];
        }
        std::free(tree);
        return found;
    }

    // Returns once the server has handled every request sent before.
    void sync() const { std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }

    QRect geometry(xcb_window_t w) const
    {
        auto *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr);
        auto *t = xcb_translate_coordinates_reply(m_c, xcb_translate_coordinates(m_c, w, root(), 0, 0), nullptr);
        QRect r;
        if (g && t)
            r = QRect(t->dst_x, t->dst_y, g->width, g->height);
        std::free(g);
        std::free(t);
        return r;
    }

private:
    xcb_connection_t *m_c;
};

int window(const QStringList &args)
{
    X11 x;
    if (args.size() != 1 || !x.ok())
        return fail(QStringLiteral("window needs a title and a display"));
    const auto w = x.find(args.first().toUtf8());
    if (!w)
        return fail(QStringLiteral("no shown window titled ") + args.first());
    const QRect r = x.geometry(*w);
    std::printf("{\"id\": %u, \"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d}\n", *w, r.x(), r.y(), r.width(),
                r.height());
    return 0;
}

int closeWindow(const QStringList &args)
{
    X11 x;
    if (args.size() != 1 || !x.ok())
        return fail(QStringLiteral("close needs a title and a display"));
    const auto w = x.find(args.first().toUtf8());
    if (!w)
        return fail(QStringLiteral("no shown window titled ") + args.first());
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = *w;
    event.type = x.atom("WM_PROTOCOLS");
    event.data.data32[0] = x.atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x.c(), 0, *w, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    // A request with a reply: the server has handled the send before this connection closes. (A server
    // that sees the hang-up first drops requests it has not read yet, and the close never arrives.)
    x.sync();
    return 0;
}

int shot(const QStringList &args)
{
    X11 x;
    if (args.isEmpty() || args.size() > 2 || !x.ok())
        return fail(QStringLiteral("shot needs an output file and a display"));
    QRect area = x.geometry(x.root());
    if (args.size() == 2) {
        const auto w = x.find(args[1].toUtf8());
        if (!w)
            return fail(QStringLiteral("no shown window titled ") + args[1]);
        area = x.geometry(*w).intersected(area);
    }
    if (area.isEmpty())
        return fail(QStringLiteral("nothing to take a picture of"));
    auto *image = xcb_get_image_reply(x.c(),
                                      xcb_get_image(x.c(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.root(), int16_t(area.x()),
                                                    int16_t(area.y()), uint16_t(area.width()),
                                                    uint16_t(area.height()), ~0u),
                                      nullptr);
    if (!image || (image->depth != 24 && image->depth != 32)) {
        std::free(image);
        return fail(QStringLiteral("the screen is not a 24-bit one"));
    }
    const int bytes = xcb_get_image_data_length(image);
    const int stride = bytes / area.height();
    const QImage picture(xcb_get_image_data(image), area.width(), area.height(), stride, QImage::Format_RGB32);
    const bool saved = picture.copy().save(args.first(), "PNG");
    std::free(image);
    return saved ? 0 : fail(QStringLiteral("cannot write ") + args.first());
}

int colourShare(const QStringList &args)
{
    if (args.size() != 2)
        return fail(QStringLiteral("share needs a picture and a colour"));
    const QImage picture = QImage(args[0]).convertToFormat(QImage::Format_RGB32);
    const QColor colour = QColor::fromString(args[1]);
    if (picture.isNull() || !colour.isValid())
        return fail(QStringLiteral("cannot read ") + args[0] + QStringLiteral(" or the colour ") + args[1]);
    const QRgb wanted = colour.rgb();
    qint64 same = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            same += (line[x] | 0xff000000u) == wanted;
    }
    std::printf("%.4f\n", double(same) / double(qint64(picture.width()) * picture.height()));
    return 0;
}

// How far (in any of red, green and blue) a pixel is from the ground to count as ink: text drawn on a chip
// or a button, not the faint edge of a tinted ground.
constexpr int kInkContrast = 64;

// The picture and the rectangle of the arguments PNG X Y W H; an empty rectangle when they cannot be read.
QRect pictureArea(const QStringList &args, QImage &picture)
{
    if (args.size() != 5)
        return {};
    picture = QImage(args[0]).convertToFormat(QImage::Format_RGB32);
    int v[4] = {};
    bool ok = !picture.isNull();
    for (int i = 0; i < 4 && ok; ++i)
        v[i] = args[i + 1].toInt(&ok);
    return ok ? QRect(v[0], v[1], v[2], v[3]).intersected(picture.rect()) : QRect();
}

// The most frequent colour of the rectangle.
QRgb groundOf(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            ground = it.key();
        }
    }
    return ground;
}

int groundColour(const QStringList &args)
{
    QImage picture;
    const QRect area = pictureArea(args, picture);
    if (area.isEmpty())
        return fail(QStringLiteral("ground needs a picture and a rectangle inside it"));
    std::printf("%s\n", qPrintable(QColor(groundOf(picture, area)).name()));
    return 0;
}

int inkBox(const QStringList &args)
{
    QImage picture;
    const QRect area = pictureArea(args, picture);
    if (area.isEmpty())
        return fail(QStringLiteral("ink needs a picture and a rectangle inside it"));
    const QRgb ground = groundOf(picture, area);
    QRect ink;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = line[x];
            const int d = std::max({std::abs(qRed(p) - qRed(ground)), std::abs(qGreen(p) - qGreen(ground)),
                                    std::abs(qBlue(p) - qBlue(ground))});
            if (d > kInkContrast)
                ink |= QRect(x, y, 1, 1);
        }
    }
    if (ink.isEmpty())
        std::printf("null\n");
    else
        std::printf("{\"x\": %d, \"y\": %d, \"width\": %d, \"height\": %d}\n", ink.x(), ink.y(), ink.width(),
                    ink.height());
    return 0;
}

// Runs of at least `min` pixels of exactly one colour on one line of the picture, top first, within a
// rectangle: what an underline of that colour looks like (a link of a text, which the accessibility bus
// does not offer). Prints a JSON list of {"x", "y", "width"}.
int colourRuns(const QStringList &args)
{
    if (args.size() != 7)
        return fail(QStringLiteral("runs needs a picture, a colour, a least length and a rectangle"));
    const QImage picture = QImage(args[0]).convertToFormat(QImage::Format_RGB32);
    const QColor colour = QColor::fromString(args[1]);
    int v[5] = {};
    bool ok = !picture.isNull() && colour.isValid();
    for (int i = 0; i < 5 && ok; ++i)
        v[i] = args[i + 2].toInt(&ok);
    const QRect area = QRect(v[1], v[2], v[3], v[4]).intersected(picture.rect());
    if (!ok || area.isEmpty())
        return fail(QStringLiteral("cannot read ") + args[0] + QStringLiteral(", the colour or the rectangle"));
    const QRgb wanted = colour.rgb();
    QJsonArray runs;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        int start = -1;
        for (int x = area.left(); x <= area.right() + 1; ++x) {
            const bool same = x <= area.right() && (line[x] | 0xff000000u) == wanted;
            if (same && start < 0)
                start = x;
            if (!same && start >= 0) {
                if (x - start >= v[0])
                    runs.append(QJsonObject{{QStringLiteral("x"), start}, {QStringLiteral("y"), y},
                                            {QStringLiteral("width"), x - start}});
                start = -1;
            }
        }
    }
    std::printf("%s\n", QJsonDocument(runs).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// The windows inside a shown top-level window, depth first: id, parent, place in the top-level window, size,
// whether viewable, title.
int windowTree(const QStringList &args)
{
    X11 x;
    if (args.size() != 1 || !x.ok())
        return fail(QStringLiteral("tree needs a title and a display"));
    const auto top = x.find(args.first().toUtf8());
    if (!top)
        return fail(QStringLiteral("no shown window titled ") + args.first());
    const QRect topRect = x.geometry(*top);
    QJsonArray out;
    std::vector<xcb_window_t> pending{*top};
    while (!pending.empty()) {
        const xcb_window_t parent = pending.back();
        pending.pop_back();
        auto *tree = xcb_query_tree_reply(x.c(), xcb_query_tree(x.c(), parent), nullptr);
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *attrs =
                xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), children[i]), nullptr);
            const QRect r = x.geometry(children[i]);
            QJsonObject w;
            w[QStringLiteral("id")] = qint64(children[i]);
            w[QStringLiteral("parent")] = qint64(parent);
            w[QStringLiteral("x")] = r.x() - topRect.x();
            w[QStringLiteral("y")] = r.y() - topRect.y();
            w[QStringLiteral("width")] = r.width();
            w[QStringLiteral("height")] = r.height();
            w[QStringLiteral("viewable")] = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
            w[QStringLiteral("title")] = QString::fromUtf8(x.title(children[i]));
            std::free(attrs);
            out.append(w);
            pending.push_back(children[i]);
        }
        std::free(tree);
    }
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// Gives a shown top-level window a new size, as a user dragging its border does (no window manager here).
int resizeWindow(const QStringList &args)
{
    X11 x;
    bool okWidth = false;
    bool okHeight = false;
    const int width = args.size() == 3 ? args[1].toInt(&okWidth) : 0;
    const int height = args.size() == 3 ? args[2].toInt(&okHeight) : 0;
    if (!okWidth || !okHeight || width <= 0 || height <= 0 || !x.ok())
        return fail(QStringLiteral("resize needs a title, a width, a height and a display"));
    const auto w = x.find(args.first().toUtf8());
    if (!w)
        return fail(QStringLiteral("no shown window titled ") + args.first());
    const uint32_t values[] = {uint32_t(width), uint32_t(height)};
    xcb_configure_window(x.c(), *w, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    x.sync();
    return 0;
}

// The share (0 to 1) of the pixels of two pictures of one size that differ by at most a tolerance in each of
// red, green and blue.
int sameShare(const QStringList &args)
{
    if (args.size() != 3)
        return fail(QStringLiteral("same needs two pictures and a tolerance"));
    const QImage a = QImage(args[0]).convertToFormat(QImage::Format_RGB32);
    const QImage b = QImage(args[1]).convertToFormat(QImage::Format_RGB32);
    bool ok = false;
    const int tolerance = args[2].toInt(&ok);
    if (a.isNull() || b.isNull() || !ok)
        return fail(QStringLiteral("cannot read ") + args[0] + QStringLiteral(" or ") + args[1]);
    if (a.size() != b.size()) {
        std::printf("0\n");
        return 0;
    }
    qint64 same = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            same += std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                              std::abs(qBlue(la[x]) - qBlue(lb[x]))})
                    <= tolerance;
    }
    std::printf("%.4f\n", double(same) / double(qint64(a.width()) * a.height()));
    return 0;
}

} // namespace

// clipboard FILE: owns the display's clipboard with the picture of FILE (its PNG bytes, and the decoded
// picture) until another program takes the clipboard, stdin closes or a minute has passed; prints "ready"
// once it holds the clipboard.
int clipboard(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(2);
    if (args.isEmpty())
        return fail(QStringLiteral("clipboard needs a picture file"));
    QFile file(args.first());
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read ") + args.first());
    const QByteArray bytes = file.readAll();
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("image/png"), bytes);
    mime->setImageData(QImage::fromData(bytes));
    QClipboard *board = QGuiApplication::clipboard();
    board->setMimeData(mime, QClipboard::Clipboard);
    bool held = true;
    QObject::connect(board, &QClipboard::dataChanged, &app, [&] {
        if (held && !board->ownsClipboard())
            app.quit();
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char c;
        if (::read(0, &c, 1) <= 0)
            app.quit();
    });
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    QTimer::singleShot(0, &app, [] {
        std::printf("ready\n");
        std::fflush(stdout);
    });
    const int rc = app.exec();
    held = false;
    return rc;
}

// read-clipboard [selection]: what the X clipboard (or the selection clipboard, which a mouse selection
// sets) holds, as JSON: {"formats": [...], "text": "...", "image": [w, h]}.
int readClipboard(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    const bool selection = argc >= 3 && std::strcmp(argv[2], "selection") == 0;
    QGuiApplication app(argc, argv);
    const QMimeData *data =
        QGuiApplication::clipboard()->mimeData(selection ? QClipboard::Selection : QClipboard::Clipboard);
    QJsonObject out;
    QJsonArray formats;
    QJsonArray image;
    if (data) {
        for (const QString &f : data->formats())
            formats.append(f);
        out.insert(QStringLiteral("text"), data->text());
        if (data->hasImage()) {
            const QImage picture = qvariant_cast<QImage>(data->imageData());
            image = QJsonArray{picture.width(), picture.height()};
        }
    }
    out.insert(QStringLiteral("formats"), formats);
    out.insert(QStringLiteral("image"), image);
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

int main(int argc, char **argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "clipboard") == 0)
        return clipboard(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "read-clipboard") == 0)
        return readClipboard(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return fail(QStringLiteral("usage: seed | stores | window | close | shot | share | ink | ground | runs | tree | same | resize | clipboard | read-clipboard"));
    const QString command = args.takeFirst();
    if (command == QLatin1String("seed"))
        return seed(args);
    if (command == QLatin1String("stores"))
        return stores(args);
    if (command == QLatin1String("window"))
        return window(args);
    if (command == QLatin1String("close"))
        return closeWindow(args);
    if (command == QLatin1String("shot"))
        return shot(args);
    if (command == QLatin1String("share"))
        return colourShare(args);
    if (command == QLatin1String("ink"))
        return inkBox(args);
    if (command == QLatin1String("ground"))
        return groundColour(args);
    if (command == QLatin1String("runs"))
        return colourRuns(args);
    if (command == QLatin1String("tree"))
        return windowTree(args);
    if (command == QLatin1String("same"))
        return sameShare(args);
    if (command == QLatin1String("resize"))
        return resizeWindow(args);
    return fail(QStringLiteral("unknown command ") + command);
}
