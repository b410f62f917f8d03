#pragma once

// For storage tests and benchmarks: work of their own on an AppDatabase's connection, in issue order.

#include "common/database/app_database.h"

struct AppDatabaseInternals
{
    template<typename T>
    static QFuture<T> run(AppDatabase &db, std::function<T(DatabaseConnection &)> work)
    {
        return db.run<T>(std::move(work));
    }
    // As one transaction.
    template<typename T>
    static QFuture<T> batch(AppDatabase &db, std::function<T(DatabaseConnection &)> work)
    {
        return db.batch<T>(std::move(work));
    }
};
