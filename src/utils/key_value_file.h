#pragma once

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFuture>
#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// A store of named values kept in memory and persisted as one CBOR file (a map from text keys to values).
// Reads are served from memory; every change is visible at once and is written in the background, in the
// order made, by replacing the whole file atomically; pending writes are finished when the app quits.
// CBOR keeps the order of map entries and tells integers, reals, texts and booleans apart, so every value
// reads back in the form it was written.
//
// A file whose contents cannot be read as such a map is damaged: it is moved aside (renamed with the suffix
// ".damaged-<time>") and the store starts empty. A file that cannot be opened or read at all (no
// permission, a lock of another program, a file that is not there yet) is not damaged: it stays where it
// is, untouched, and the store works from memory for this run without writing it; the next start reads it
// again.
class KeyValueFile
{
public:
    explicit KeyValueFile(const QString &filePath);
    ~KeyValueFile(); // waits for the pending writes
    KeyValueFile(const KeyValueFile &) = delete;
    KeyValueFile &operator=(const KeyValueFile &) = delete;

    QString filePath() const { return m_path; }
    // The file was there but could not be opened or read: changes stay in memory for this run.
    bool isUnreadable() const { return m_unreadable; }

    // The value under `key`, undefined when absent.
    QCborValue value(const QString &key) const;
    bool contains(const QString &key) const;

    // Stores `value` (an undefined or null value removes the key). The future finishes when a file holding
    // this change has been written, or fails with std::runtime_error when it could not be. For a file that
    // could not be read it finishes at once: the change is held in memory only.
    QFuture<void> setValue(const QString &key, const QCborValue &value);

    // Blocks until every write started so far has completed. When the last write failed, the values are
    // written once more first.
    void flush();

    // Whether the last write of the file failed (the values are kept in memory; the next change writes
    // them all again).
    bool lastWriteFailed() const;
    // Called on the writer's thread after each failed write, with the file's path; set it before the first
    // change. An empty function removes it; that waits for a call under way.
    void setWriteFailureHandler(std::function<void(const QString &path)> handler);

    // Map keys turned into text at every level (the form every stored value has).
    static QCborValue normalized(const QCborValue &value);

private:
    struct Writer;

    void load();
    QFuture<void> writeAll();
    void keepUnread(const QString &why);
    bool moveAside(const QString &why);

    QString m_path;
    QHash<QString, QCborValue> m_values;
    bool m_writable = true;
    bool m_unreadable = false;
    std::unique_ptr<Writer> m_writer;
    QMetaObject::Connection m_quitFlush;
    QMetaObject::Connection m_appGoneFlush;
};

// Takes a stored value as T. Absent (undefined or null) gives nothing; a value of another type also gives
// nothing, with one diagnostic line naming `key`, and the stored value stays as it is.
// Integers read as reals; a list reads as a text list only when every item is a text.
template<typename T>
std::optional<T> storedAs(const QCborValue &value, const QString &key);

template<> std::optional<bool> storedAs<bool>(const QCborValue &value, const QString &key);
template<> std::optional<int> storedAs<int>(const QCborValue &value, const QString &key);
template<> std::optional<qint64> storedAs<qint64>(const QCborValue &value, const QString &key);
template<> std::optional<double> storedAs<double>(const QCborValue &value, const QString &key);
template<> std::optional<QString> storedAs<QString>(const QCborValue &value, const QString &key);
template<> std::optional<QStringList> storedAs<QStringList>(const QCborValue &value, const QString &key);
template<> std::optional<QVariantList> storedAs<QVariantList>(const QCborValue &value, const QString &key);
template<> std::optional<QVariantMap> storedAs<QVariantMap>(const QCborValue &value, const QString &key);
template<> std::optional<QCborArray> storedAs<QCborArray>(const QCborValue &value, const QString &key);
template<> std::optional<QCborMap> storedAs<QCborMap>(const QCborValue &value, const QString &key);
