/*
 * Keeps the process-wide registry of named Database objects, keyed by lower-cased name or folder
 * path, and of Connections, one per canonical folder, held weakly so a connection lives only while
 * a caller holds it. connectionFor reuses a live open connection or makes a new one; closeFolder
 * and closeAll close the databases before the connections. setPrivateFolder also sends the
 * engine's temporary files to that folder.
 */
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/StoreRecovery.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace Platform::TableStore {

Session::Session() = default;

Session::~Session()
{
    // Everything is closed before the Database objects are destroyed.
    closeAll();
    databases_.clear();
}

Session& Session::instance()
{
    static Session session;
    return session;
}

bool Session::setPrivateFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QDir dir(folder);
    // A missing folder is created with any missing parents; failure leaves the private folder
    // unchanged.
    if (!dir.exists() && !QDir().mkpath(folder))
        return false;
    privateFolder_ = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The engine's temporary files (large sorts, VACUUM) go there.
    static QByteArray tempDir;
    tempDir = QDir::toNativeSeparators(privateFolder_).toUtf8();
    // The engine keeps the pointer; free the one of an earlier call.
    configureEngine();
    // The new string is set before the old one is freed, so the engine never holds a freed
    // pointer.
    char* previous = sqlite3_temp_directory;
    sqlite3_temp_directory = sqlite3_mprintf("%s", tempDir.constData());
    sqlite3_free(previous);
    return true;
}

QString Session::canonicalFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QFileInfo fi(folder);
    // An existing path has links resolved; a missing one is only made absolute and cleaned. On
    // Windows the result is lower-cased so paths differing in case give one key.
    QString c = fi.exists() ? fi.canonicalFilePath() : QDir::cleanPath(fi.absoluteFilePath());
#ifdef Q_OS_WIN
    c = c.toLower();
#endif
    return c;
}

Database& Session::database(const QString& name)
{
    // Names are case-insensitive; the first call for a name creates its Database with the name as
    // given.
    const QString key = name.toLower();
    auto it = databases_.find(key);
    if (it == databases_.end())
        it = databases_.emplace(key, std::make_unique<Database>(*this, name)).first;
    return *it->second;
}

Database* Session::findDatabase(const QString& nameOrFolder)
{
    if (nameOrFolder.isEmpty())
        return nullptr;
    // A registered name is tried first, then an existing folder by its canonical path; an unknown
    // folder gets a Database named by that path and registered under it.
    auto it = databases_.find(nameOrFolder.toLower());
    if (it != databases_.end())
        return it->second.get();
    QFileInfo fi(nameOrFolder);
    if (fi.exists() && fi.isDir()) {
        const QString c = canonicalFolder(nameOrFolder);
        auto jt = databases_.find(c.toLower());
        if (jt != databases_.end())
            return jt->second.get();
        auto db = std::make_unique<Database>(*this, c, c);
        Database* p = db.get();
        databases_.emplace(c.toLower(), std::move(db));
        return p;
    }
    return nullptr;
}

Database& Session::addDatabase(const QString& name, const QString& folder)
{
    Database& db = database(name);
    // On a name already registered this points its Database at the new folder.
    db.setFolder(folder);
    return db;
}

void Session::removeDatabase(const QString& name)
{
    databases_.erase(name.toLower());
}

std::shared_ptr<Connection> Session::connectionFor(const QString& folder)
{
    const QString c = canonicalFolder(folder);
    auto it = connections_.find(c);
    // A connection that is gone or closed is replaced; the map keeps only a weak reference to the
    // new one.
    if (it != connections_.end())
        if (auto conn = it->second.lock(); conn && conn->isOpen())
            return conn;
    auto conn = std::make_shared<Connection>(folder);
    connections_[c] = conn;
    return conn;
}

void Session::closeFolder(const QString& folder)
{
    const QString c = canonicalFolder(folder);
    // Databases are matched by canonical folder, so different spellings of one path close
    // together.
    for (auto& [key, db] : databases_)
        if (!db->folder().isEmpty() && canonicalFolder(db->folder()) == c)
            db->close();
    auto it = connections_.find(c);
    if (it != connections_.end()) {
        // Someone may still hold a statement: close under it all the same.
        if (auto conn = it->second.lock())
            conn->close();
        // Erased so the next connectionFor for the folder opens a fresh connection.
        connections_.erase(it);
    }
    // Whatever comes next to the folder's files finds no commit cut short in it.
    RecoverInterruptedCommits(folder);
}

void Session::closeAll()
{
    for (auto& [key, db] : databases_)
        db->close();
    // Connections no caller holds any more are skipped.
    for (auto& [folder, weak] : connections_)
        if (auto conn = weak.lock())
            conn->close();
    connections_.clear();
}

} // namespace Platform::TableStore
