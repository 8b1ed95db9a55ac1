#include "platform/tablestore/StoreRecovery.h"

#include "platform/tablestore/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QtEndian>

#include <sqlite3.h>

#include <cstring>

namespace Platform::TableStore {

namespace {

const QLatin1String kJournalSuffix("-journal");
const QLatin1String kSuperJournalSuffix("-mj");
// The engine ends a journal that belongs to a commit of several stores with the name of
// its super-journal: the name, its length and checksum (4 bytes each, big-endian), then
// these 8 bytes.
const unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
// No path the engine writes is longer.
constexpr quint32 kLongestName = 65536;

QString storeFileIn(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(StoreFileName));
}

QStringList superJournalsIn(const QString& folder)
{
    QStringList found;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QString::fromLatin1(StoreFileName) + kSuperJournalSuffix + QLatin1Char('*')},
                       QDir::Files | QDir::Hidden | QDir::System))
        found << QFileInfo(dir.filePath(name)).canonicalFilePath();
    return found;
}

// The journals a super-journal names, in the order it names them; false when it cannot
// be read.
bool readJournalsNamedBy(const QString& superJournal, QStringList& journals)
{
    journals.clear();
    QFile file(superJournal);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& name : file.readAll().split('\0'))
        if (!name.isEmpty())
            journals << QFile::decodeName(name);
    return true;
}

// One spelling per file, so that a store reached two ways is opened once.
QString samePath(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// The super-journal a journal names at its end; empty when it names none.
QString superJournalNamedBy(const QString& journal)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    if (size < 16 || !file.seek(size - 16))
        return {};
    const QByteArray tail = file.read(16);
    if (tail.size() != 16 || std::memcmp(tail.constData() + 8, kJournalMagic, sizeof kJournalMagic) != 0)
        return {};
    const quint32 length = qFromBigEndian<quint32>(tail.constData());
    quint32 checksum = qFromBigEndian<quint32>(tail.constData() + 4);
    if (length == 0 || length >= kLongestName || qint64(length) > size - 16 || !file.seek(size - 16 - length))
        return {};
    const QByteArray name = file.read(length);
    if (name.size() != qsizetype(length))
        return {};
    // As the engine sums it: over the name's chars as the compiler signs them.
    for (const char c : name)
        checksum -= quint32(c);
    if (checksum != 0 || name.contains('\0'))
        return {};
    return QFile::decodeName(name);
}

QString storeOfJournal(const QString& journal)
{
    return journal.endsWith(kJournalSuffix) ? journal.chopped(kJournalSuffix.size()) : QString();
}

// Opens the store and reads from it: the engine rolls back a journal it finds hot.
bool playBack(const QString& store)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(store).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

} // namespace

bool RecoverInterruptedCommits(const QString& folder)
{
    if (folder.isEmpty())
        return true;
    const QString journal = storeFileIn(folder) + kJournalSuffix;
    QStringList superJournals = superJournalsIn(folder);
    const bool journalLeft = QFileInfo::exists(journal);
    if (!journalLeft && superJournals.isEmpty())
        return true;
    if (journalLeft) {
        const QString named = superJournalNamedBy(journal);
        if (!named.isEmpty() && QFileInfo::exists(named) && !superJournals.contains(samePath(named)))
            superJournals << samePath(named);
    }

    // Every store of each commit, this folder's first.
    QStringList stores;
    if (journalLeft)
        stores << samePath(storeFileIn(folder));
    bool all = true;
    for (const QString& superJournal : superJournals) {
        QStringList journals;
        all = readJournalsNamedBy(superJournal, journals) && all;
        for (const QString& named : journals) {
            const QString store = storeOfJournal(named);
            if (!store.isEmpty() && QFileInfo::exists(named) && QFileInfo::exists(store)
                && !stores.contains(samePath(store)))
                stores << samePath(store);
        }
    }
    for (const QString& store : stores)
        all = playBack(store) && all;
    return all;
}

bool IsSuperJournalInUse(const QString& file)
{
    if (!QFileInfo(file).fileName().startsWith(QString::fromLatin1(StoreFileName) + kSuperJournalSuffix,
                                               Qt::CaseInsensitive))
        return false;
    QStringList journals;
    if (!readJournalsNamedBy(file, journals))
        return true; // unread, it is kept
    for (const QString& journal : journals)
        if (QFileInfo::exists(journal))
            return true;
    return false;
}

} // namespace Platform::TableStore
