// Continuing on a future of the database or the network, with failures logged to the caller's category.
#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QLoggingCategory>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace FutureUtils {

namespace detail {

// Where a continuation for `context` is queued. QFuture::then(context, f) reads the context on the thread that
// finishes the future and posts to it there, which races with the context being destroyed on its own thread
// (a page closed while its query runs on the database worker). The application object outlives every
// pending future and lives on the contexts' thread, so continuations are posted to it and the context is
// checked where it lives.
inline QObject *relayFor(QObject *context)
{
    QCoreApplication *app = QCoreApplication::instance();
    return app && context && context->thread() == app->thread() ? app : context;
}

// Whether a finished future holds an exception (a canceled one may hold none).
template<class T>
bool hasException(const QFuture<T> &future)
{
    try {
        QFuture<T>(future).waitForFinished();
    } catch (...) {
        return true;
    }
    return false;
}

} // namespace detail

// QFuture::then(context, f), also safe when the context is destroyed on its thread while another thread
// finishes the future: f runs on the context's thread once the future is done, and not at all when the
// context is gone first (the result is then canceled). f takes the QFuture, the value, or (for a void
// future) nothing; as with QFuture::then, a failure reaches only the QFuture form and is otherwise passed on,
// and a cancellation without failure is passed on without running f.
template<class T, class F>
auto then(const QFuture<T> &future, QObject *context, F &&f)
{
    constexpr bool takesFuture = std::is_invocable_v<F, QFuture<T>>;
    using R = typename decltype([] {
        if constexpr (takesFuture)
            return std::type_identity<std::invoke_result_t<F, QFuture<T>>>();
        else if constexpr (std::is_void_v<T>)
            return std::type_identity<std::invoke_result_t<F>>();
        else
            return std::type_identity<std::invoke_result_t<F, T>>();
    }())::type;
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> out = promise->future();
    promise->start();
    QFuture<T>(future).then(
        detail::relayFor(context),
        [guard = QPointer<QObject>(context), promise, fn = std::forward<F>(f)](QFuture<T> done) mutable {
            const bool failed = done.isCanceled() && detail::hasException(done);
            if (!guard || (done.isCanceled() && !failed)) {
                promise->future().cancel();
                promise->finish();
                return;
            }
            try {
                if constexpr (takesFuture) {
                    if constexpr (std::is_void_v<R>)
                        fn(done);
                    else
                        promise->addResult(fn(done));
                } else {
                    done.waitForFinished(); // passes a failure on
                    if constexpr (std::is_void_v<T> && std::is_void_v<R>)
                        fn();
                    else if constexpr (std::is_void_v<T>)
                        promise->addResult(fn());
                    else if constexpr (std::is_void_v<R>)
                        fn(done.result());
                    else
                        promise->addResult(fn(done.result()));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    return out;
}

// Runs callback(future) on the context's thread once the future is done, also when it failed. Nothing runs
// when the context is gone first.
template<class T, class F>
void onDone(const QFuture<T> &future, QObject *context, F &&callback)
{
    then(future, context, [cb = std::forward<F>(callback)](QFuture<T> done) mutable { cb(done); });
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
