#pragma once

#include "common/database/stock_list_row.h"
#include "common/database/tables.h"

#include <QFuture>
#include <QList>

#include <memory>
#include <optional>

class AppDatabase;
class Registry;

// One load of the stock list, issued at once: the rows of a mode with their tags, all stock tags and the
// unread message count. One worker serves them in this order, so once the count is read the other two are
// done.
struct HomestockLoad
{
    QFuture<QList<StockListRow>> rows;
    QFuture<QList<StockItemTag>> tags;
    QFuture<int> unread;
};

// The stock list's first read of its file, issued by start-up as soon as the file is open, so that the
// database worker reads while the views are being made. The list's controller takes it for its first
// load when that asks the same file for the same mode; any take empties it.
class HomestockFirstLoad
{
public:
    HomestockFirstLoad(const std::shared_ptr<AppDatabase> &db, int mode);

    // Issues the read of the stored list mode and puts it into `registry`.
    static void start(Registry &registry, const std::shared_ptr<AppDatabase> &db);

    // The load issued for `db` in `mode`, once; nothing when it was issued for another file or mode.
    std::optional<HomestockLoad> take(const AppDatabase *db, int mode);

private:
    std::weak_ptr<AppDatabase> m_db;
    int m_mode = 0;
    std::optional<HomestockLoad> m_load;
};
