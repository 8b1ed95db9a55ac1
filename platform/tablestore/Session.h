#pragma once
// The program's one engine session: its private folder and its databases by name.
// Tests may make sessions of their own; datasets use Session::instance() unless told.

#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace Platform::TableStore {

class Database;
class Connection;

class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& instance();

    // Creates the folder when missing (false when that fails) and keeps the engine's
    // temporary files there.
    bool setPrivateFolder(const QString& folder);
    const QString& privateFolder() const { return privateFolder_; }

    // The database under this name, created (unconnected, no folder) when new.
    Database& database(const QString& name);
    // Looks a name up; a name that is not registered but is an existing folder path gives
    // a database of its own for that folder. nullptr otherwise.
    Database* findDatabase(const QString& nameOrFolder);
    // Registers (or re-points) a database name at a folder. Does not connect.
    Database& addDatabase(const QString& name, const QString& folder);
    void removeDatabase(const QString& name);

    // Checkpoints and closes every connection on the folder (all databases on it and
    // their open datasets). Call before zipping, copying, deleting or replacing its files.
    void closeFolder(const QString& folder);
    void closeAll();

    // Internal: one connection per folder, shared by every Database on it.
    std::shared_ptr<Connection> connectionFor(const QString& folder);
    static QString canonicalFolder(const QString& folder);

private:
    QString privateFolder_;
    std::map<QString, std::unique_ptr<Database>> databases_;   // key: name in lower case
    std::map<QString, std::weak_ptr<Connection>> connections_; // key: canonical folder
};

} // namespace Platform::TableStore
