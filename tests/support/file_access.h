#pragma once

#include <QString>

struct sqlite3;

// Takes read access to a file away while it lives: its mode becomes 0, and a test run as root also loses,
// on the calling thread, the capabilities that read past a file's mode. The global thread pool is emptied
// on both ends, so that its threads are made anew from this thread (work run through it sees the same).
class NoReadAccess
{
public:
    explicit NoReadAccess(const QString &path);
    ~NoReadAccess();
    NoReadAccess(const NoReadAccess &) = delete;
    NoReadAccess &operator=(const NoReadAccess &) = delete;

    // Whether the file cannot be read now.
    bool isValid() const { return m_valid; }

private:
    QString m_path;
    int m_mode = 0;
    bool m_capsDropped = false;
    bool m_valid = false;
};

// Another program's hold on an SQLite file: a connection of its own in an exclusive transaction, which
// readers meet as "database is locked". With `writing`, a change is under way too (its journal has content).
class HeldLock
{
public:
    HeldLock(const QString &path, bool writing);
    ~HeldLock();
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

    bool isValid() const { return m_valid; }

private:
    sqlite3 *m_db = nullptr;
    bool m_valid = false;
};
