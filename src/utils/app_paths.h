#pragma once

#include <QString>

// The folders the application writes to. One current set serves the whole run; tests point it at a
// temporary home so that no test touches the real one.
class AppPaths
{
public:
    // The platform's folders of the current user.
    static AppPaths system();
    // The same layout below a given home folder.
    static AppPaths forHome(const QString &home);

    static const AppPaths &current();
    static void setCurrent(const AppPaths &paths);

    QString documents() const { return m_documents; }
    QString temporary() const { return m_temporary; }
    // Empty when the platform has no downloads folder.
    QString downloads() const { return m_downloads; }
    // The preferences store's folder.
    QString settings() const { return m_settings; }
    // The application's own asset files (read only); empty when unknown.
    QString assets() const { return m_assets; }

    void setDocuments(const QString &p) { m_documents = p; }
    void setTemporary(const QString &p) { m_temporary = p; }
    void setDownloads(const QString &p) { m_downloads = p; }
    void setSettings(const QString &p) { m_settings = p; }
    void setAssets(const QString &p) { m_assets = p; }

private:
    QString m_documents;
    QString m_temporary;
    QString m_downloads;
    QString m_settings;
    QString m_assets;
};
