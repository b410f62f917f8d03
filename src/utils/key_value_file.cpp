/*
 * Holds the values in a hash and turns a change into a snapshot of the whole store, which a pool
 * of one thread writes to disk. setValue() changes the hash and goes through writeAll() to
 * Writer::schedule(); drain() then writes the newest snapshot and finishes the promises of all
 * changes it holds. The hash is used without a lock, so only the snapshots, promises and outcome
 * cross threads, under the writer's mutex. The storedAs() functions read a value back as a C++
 * type without changing the store.
 */
#include "utils/key_value_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// Different keys can give the same text: integer 1, real 1.0 and text "1" all become "1". In
// rebuild() the later entry then replaces the earlier one.
QString keyText(const QCborValue &key)
{
    if (key.isString())
        return key.toString();
    if (key.isInteger())
        return QString::number(key.toInteger());
    if (key.isDouble())
        return QString::number(key.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (key.isBool())
        return key.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (key.isNull())
        return QStringLiteral("null");
    return key.toDiagnosticNotation();
}

// Searches maps and lists at every depth and stops at the first key that is not text, so that
// normalized() copies only values that need it.
bool needsNormalizing(const QCborValue &value)
{
    if (value.isMap()) {
        const QCborMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (!it.key().isString() || needsNormalizing(it.value()))
                return true;
        }
    } else if (value.isArray()) {
        const QCborArray list = value.toArray();
        for (const QCborValue &item : list) {
            if (needsNormalizing(item))
                return true;
        }
    }
    return false;
}

QCborValue rebuild(const QCborValue &value)
{
    if (value.isMap()) {
        const QCborMap map = value.toMap();
        QCborMap out;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            out.insert(keyText(it.key()), rebuild(it.value()));
        return out;
    }
    if (value.isArray()) {
        const QCborArray list = value.toArray();
        QCborArray out;
        for (const QCborValue &item : list)
            out.append(rebuild(item));
        return out;
    }
    return value;
}

void typeMismatch(const QString &key, const char *wanted, const QCborValue &value)
{
    qWarning("stored value of \"%s\" is %s, not %s: read as absent", qUtf8Printable(key),
             qUtf8Printable(value.toDiagnosticNotation().left(40)), wanted);
}

bool isAbsent(const QCborValue &value)
{
    return value.isUndefined() || value.isNull() || value.isInvalid();
}

// The future is taken first and the exception set before finish(), so whoever waits on it gets the
// exception thrown.
QFuture<void> failedFuture(const QString &message)
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message.toStdString())));
    promise.finish();
    return future;
}

} // namespace

// Shared by the callers' thread and the pool's thread: `mutex` guards pending, waiting, running
// and lastFailed, while `path` does not change after construction.
struct KeyValueFile::Writer
{
    QString path;
    // Destroyed after the members declared below it, which drain() uses, so it must be idle by
    // then; the flush() in ~KeyValueFile() sees to that.
    QThreadPool pool;
    QMutex mutex;
    std::optional<QCborMap> pending;
    // Promises of the changes made since drain() last took a snapshot; they belong to the one in
    // `pending`.
    std::vector<QPromise<void>> waiting;
    bool running = false;
    bool lastFailed = false;
    std::function<void(const QString &)> onFailure;
    QMutex failureMutex; // held while onFailure runs, so that removing it waits for a call under way

    explicit Writer(const QString &p) : path(p) { pool.setMaxThreadCount(1); }

    // Replaces a snapshot that still waits, since the new one holds its changes too. Three changes
    // made during one slow write lead to a single further write, which finishes all three
    // promises.
    void schedule(QCborMap snapshot, QPromise<void> promise)
    {
        QMutexLocker lock(&mutex);
        pending = std::move(snapshot);
        waiting.push_back(std::move(promise));
        if (!running) {
            running = true;
            pool.start([this] { drain(); });
        }
    }

    // Writes the newest snapshot until none is pending; every write holds all changes made before it.
    void drain()
    {
        for (;;) {
            QCborMap snapshot;
            std::vector<QPromise<void>> done;
            {
                QMutexLocker lock(&mutex);
                // Checked and cleared under the lock that schedule() takes: a snapshot is either
                // seen here or finds `running` false and starts a new task.
                if (!pending) {
                    running = false;
                    return;
                }
                snapshot = std::move(*pending);
                pending.reset();
                // Taken together with the snapshot, so no promise is finished by a write that
                // lacks its change.
                done.swap(waiting);
            }
            // Runs without the lock, so that setValue() does not wait for the disk.
            const QString error = write(snapshot);
            if (!error.isEmpty())
                qWarning("%s", qUtf8Printable(error));
            {
                // Recorded before the promises finish, so that a caller who waited for its future
                // finds the outcome in lastWriteFailed().
                QMutexLocker lock(&mutex);
                lastFailed = !error.isEmpty();
            }
            if (!error.isEmpty()) {
                // A mutex apart from `mutex` lets the handler call lastWriteFailed(). It must not
                // call setWriteFailureHandler(), which would wait for this same lock forever.
                QMutexLocker lock(&failureMutex);
                if (onFailure)
                    onFailure(path);
            }
            for (QPromise<void> &p : done) {
                if (!error.isEmpty())
                    p.setException(std::make_exception_ptr(std::runtime_error(error.toStdString())));
                p.finish();
            }
        }
    }

    // Gives an empty text on success, else the message for the log and the promises. QSaveFile
    // writes to a temporary file and replaces the real one in commit(), so a failure on the way
    // leaves the old contents whole.
    QString write(const QCborMap &snapshot) const
    {
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath()))
            return QStringLiteral("cannot create the folder of %1").arg(path);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        const QByteArray bytes = QCborValue(snapshot).toCbor();
        if (file.write(bytes) != bytes.size() || !file.commit())
            return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return {};
    }
};

KeyValueFile::KeyValueFile(const QString &filePath)
    : m_path(filePath), m_writer(std::make_unique<Writer>(filePath))
{
    load();
    if (QCoreApplication *app = QCoreApplication::instance()) {
        // When the event loop ends, and again when the application object goes: views torn down in
        // between may still change values.
        m_quitFlush = QObject::connect(app, &QCoreApplication::aboutToQuit, app, [this] { flush(); });
        m_appGoneFlush = QObject::connect(app, &QObject::destroyed, [this] { flush(); });
    }
}

KeyValueFile::~KeyValueFile()
{
    // Both connections call flush() on this object, so they must go before it does.
    QObject::disconnect(m_quitFlush);
    QObject::disconnect(m_appGoneFlush);
    flush();
}

// No file means an empty store that may be written. A file that cannot be read goes to
// keepUnread(), and one that reads but makes no sense goes to moveAside().
void KeyValueFile::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        keepUnread(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error; without this check a partly read file would
    // pass for a damaged one.
    if (file.error() != QFileDevice::NoError) {
        keepUnread(file.errorString());
        return;
    }
    // Closed before moveAside() may rename it, as Windows does not rename a file held open this
    // way.
    file.close();
    // Even a store without values is saved as one byte, the empty CBOR map, so a file of zero
    // bytes was not written whole.
    if (bytes.isEmpty()) {
        moveAside(QStringLiteral("is empty"));
        return;
    }
    QCborParserError error;
    const QCborValue root = QCborValue::fromCbor(bytes, &error);
    // Bytes left over after a complete map count as damage too.
    if (error.error != QCborError::NoError || error.offset != bytes.size() || !root.isMap()) {
        moveAside(QStringLiteral("is damaged"));
        return;
    }
    const QCborMap map = normalized(root).toMap();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // Absent values are dropped here as in setValue(), so contains() is true only for keys
        // with a real value.
        if (!isAbsent(it.value()))
            m_values.insert(it.key().toString(), it.value());
    }
}

void KeyValueFile::keepUnread(const QString &why)
{
    m_unreadable = true;
    m_writable = false;
    qWarning("%s cannot be read (%s): left as it is; changes are kept in memory for this run only",
             qUtf8Printable(m_path), qUtf8Printable(why));
}

bool KeyValueFile::moveAside(const QString &why)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    // The stamp counts whole seconds; a second file set aside within one gets "-2" at the end, the
    // next "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = m_path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(m_path, target)) {
        qWarning("%s %s: kept as %s, starting empty", qUtf8Printable(m_path), qUtf8Printable(why),
                 qUtf8Printable(target));
        return true;
    }
    // Never overwrite what could not be set aside: keep changes in memory only.
    m_writable = false;
    qWarning("%s %s and cannot be moved aside: changes are not saved this run", qUtf8Printable(m_path),
             qUtf8Printable(why));
    return false;
}

QCborValue KeyValueFile::value(const QString &key) const
{
    return m_values.value(key, QCborValue(QCborSimpleType::Undefined));
}

bool KeyValueFile::contains(const QString &key) const
{
    return m_values.contains(key);
}

// The hash changes first, whatever becomes of the write. Setting a value equal to the old one
// still writes the file.
QFuture<void> KeyValueFile::setValue(const QString &key, const QCborValue &value)
{
    if (isAbsent(value))
        m_values.remove(key);
    else
        m_values.insert(key, normalized(value));
    // Asked before m_writable, which keepUnread() clears as well; the other way round these
    // changes would be reported as failed.
    if (m_unreadable)
        return QtFuture::makeReadyFuture(); // held in memory: the file that could not be read stays as it is
    if (!m_writable) {
        // Said as a failed write is: the value stays in memory only.
        QMutexLocker lock(&m_writer->failureMutex);
        // Here the handler runs on the caller's thread, with failureMutex held.
        if (m_writer->onFailure)
            m_writer->onFailure(m_path);
        return failedFuture(QStringLiteral("%1 is not saved: the damaged file could not be moved aside").arg(m_path));
    }
    return writeAll();
}

QFuture<void> KeyValueFile::writeAll()
{
    // A hash has no fixed order; sorting makes equal stores give their top-level keys in the same
    // order in the file.
    QStringList keys = m_values.keys();
    keys.sort();
    QCborMap snapshot;
    for (const QString &k : std::as_const(keys))
        snapshot.insert(k, m_values.value(k));

    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    m_writer->schedule(std::move(snapshot), std::move(promise));
    return future;
}

// Must not be called from the failure handler when that runs on the pool's thread: the wait would
// be for itself. The retry happens once, so a disk that stays full does not hold up the quit.
void KeyValueFile::flush()
{
    m_writer->pool.waitForDone();
    if (lastWriteFailed() && m_writable && !m_unreadable) {
        // The values that did not reach the file get one more try before the app ends.
        writeAll();
        m_writer->pool.waitForDone();
    }
}

bool KeyValueFile::lastWriteFailed() const
{
    QMutexLocker lock(&m_writer->mutex);
    return m_writer->lastFailed;
}

void KeyValueFile::setWriteFailureHandler(std::function<void(const QString &)> handler)
{
    QMutexLocker lock(&m_writer->failureMutex);
    m_writer->onFailure = std::move(handler);
}

QCborValue KeyValueFile::normalized(const QCborValue &value)
{
    return needsNormalizing(value) ? rebuild(value) : value;
}

template<>
std::optional<bool> storedAs<bool>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    if (value.isBool())
        return value.toBool();
    typeMismatch(key, "a boolean", value);
    return std::nullopt;
}

template<>
std::optional<qint64> storedAs<qint64>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    if (value.isInteger())
        return value.toInteger();
    typeMismatch(key, "an integer", value);
    return std::nullopt;
}

template<>
std::optional<int> storedAs<int>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    // The range is tested before the cast: 2147483648 is a valid qint64 but not an int, so it is
    // reported and read as absent instead of being cut.
    if (value.isInteger() && value.toInteger() >= std::numeric_limits<int>::min()
        && value.toInteger() <= std::numeric_limits<int>::max())
        return int(value.toInteger());
    typeMismatch(key, "an integer", value);
    return std::nullopt;
}

template<>
std::optional<double> storedAs<double>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    // Integer 3 reads as 3.0; beyond 2^53 neighbouring integers can fall on the same real.
    if (value.isDouble() || value.isInteger())
        return value.toDouble();
    typeMismatch(key, "a real", value);
    return std::nullopt;
}

template<>
std::optional<QString> storedAs<QString>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    if (value.isString())
        return value.toString();
    typeMismatch(key, "a text", value);
    return std::nullopt;
}

template<>
std::optional<QStringList> storedAs<QStringList>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    if (value.isArray()) {
        const QCborArray list = value.toArray();
        QStringList out;
        out.reserve(list.size());
        for (const QCborValue &item : list) {
            if (!item.isString())
                break;
            out.append(item.toString());
        }
        // The loop stops at the first item that is not text, so ["a", 1, "b"] gives one text
        // against three items and is refused. An empty list passes as an empty result.
        if (out.size() == list.size())
            return out;
    }
    typeMismatch(key, "a list of texts", value);
    return std::nullopt;
}

template<>
std::optional<QVariantList> storedAs<QVariantList>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    if (value.isArray())
        return value.toArray().toVariantList();
    typeMismatch(key, "a list", value);
    return std::nullopt;
}

template<>
std::optional<QVariantMap> storedAs<QVariantMap>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    // Values from elsewhere may still have other keys; normalizing gives them the spelling that
    // the store uses.
    if (value.isMap())
        return KeyValueFile::normalized(value).toMap().toVariantMap();
    typeMismatch(key, "a map", value);
    return std::nullopt;
}

template<>
std::optional<QCborArray> storedAs<QCborArray>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    // The list itself has no keys, but maps inside it may.
    if (value.isArray())
        return KeyValueFile::normalized(value).toArray();
    typeMismatch(key, "a list", value);
    return std::nullopt;
}

template<>
std::optional<QCborMap> storedAs<QCborMap>(const QCborValue &value, const QString &key)
{
    if (isAbsent(value))
        return std::nullopt;
    if (value.isMap())
        return KeyValueFile::normalized(value).toMap();
    typeMismatch(key, "a map", value);
    return std::nullopt;
}
