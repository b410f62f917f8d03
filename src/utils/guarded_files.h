#pragma once

#include <QString>

#include <functional>
#include <map>

// The files the application itself keeps open or rewrites: its key-value stores, and those that the
// parts above add a check for (the open database, the data-source files). Nothing the user picks in a
// file dialog may be written over them.
class GuardedFiles
{
public:
    // Whether the check's owner keeps `path` (an absolute, clean path).
    using Check = std::function<bool(const QString &path)>;

    // The instance of the run, kept in the application's registry.
    static GuardedFiles &instance();

    // Adds `check` under `key`; a later check under the same key replaces it, an empty one removes it.
    void setCheck(const QString &key, Check check);

    // Whether `path` (absolute, or relative to the working folder) is one of these files or the journal
    // of a database among them, however it is spelled ("..", links to it, another case on Windows).
    static bool covers(const QString &path);

    // Whether `a` and `b` name the same file: the same file on disk when both exist, else the same path
    // with their folders resolved through links.
    static bool sameFile(const QString &a, const QString &b);

private:
    bool coversOne(const QString &path) const;

    std::map<QString, Check> m_checks;
};
