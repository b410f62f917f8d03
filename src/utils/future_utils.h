// Continuing on a future of the database or the network, with failures logged to the caller's category.
#pragma once

#include <QFuture>
#include <QLoggingCategory>
#include <QObject>

#include <exception>
#include <optional>
#include <utility>

namespace FutureUtils {

// Runs callback(future) on the context's thread once the future is done, also when it failed. Nothing runs
// when the context is gone first.
template<class T, class F>
void onDone(const QFuture<T> &future, QObject *context, F &&callback)
{
    QFuture<T>(future).then(context, [cb = std::forward<F>(callback)](QFuture<T> done) mutable { cb(done); });
}

// Whether the finished future holds no error; an error is logged as "<what> failed: <reason>".
template<class T>
bool succeeded(const QFuture<T> &future, const QLoggingCategory &log, const char *what)
{
    try {
        QFuture<T>(future).waitForFinished();
        return true;
    } catch (const std::exception &e) {
        qCWarning(log) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(log) << what << "failed";
    }
    return false;
}

// The result of a finished future, or nothing (logged as succeeded() does) when it failed.
template<class T>
std::optional<T> resultOf(const QFuture<T> &future, const QLoggingCategory &log, const char *what)
{
    try {
        return QFuture<T>(future).result();
    } catch (const std::exception &e) {
        qCWarning(log) << what << "failed:" << e.what();
    } catch (...) {
        qCWarning(log) << what << "failed";
    }
    return std::nullopt;
}

// Fire and forget: only a failure is of interest, logged once the future is done.
template<class T>
void logFailure(const QFuture<T> &future, QObject *context, const QLoggingCategory &log, const char *what)
{
    onDone(future, context, [&log, what](const QFuture<T> &done) { succeeded(done, log, what); });
}

} // namespace FutureUtils
