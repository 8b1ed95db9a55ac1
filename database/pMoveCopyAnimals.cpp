#include "database/pMoveCopyAnimals.h"

#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/FilePaths.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <stdexcept>
#include <vector>

using namespace Platform::TableStore;

namespace {

const QString kSource = QStringLiteral("pMoveCopyAnimals");
const QString kAlias = QStringLiteral("transfer_destination");

const char* const kTables[] = {
    "LivestockData.DB", "MedicalRecords.DB", "FeedRecords.DB",     "Expenses.DB",       "RateOfGain.DB",
    "BreedingData.DB",  "EPDs.DB",           "AnimalsPastured.DB", "PastureRecords.DB", "Pictures.DB",
    "Measurements.DB",  "CarcassRecords.DB", "TestRecords.DB",
};
const QLatin1String kPastureRecords("PastureRecords.DB");

// Animals committed together: each commit waits for the disk some ten times (both stores,
// their journals and the file that ties them), so a commit per animal would cost more than
// the transfer itself; a kill or a failed commit sends a whole group back to the source.
constexpr int kAnimalsPerCommit = 250;
// Pages of each store kept in memory during a transfer (in KiB): a group's changes stay
// in memory until its commit instead of going to the store early, which would wait for
// the disk once more each time.
constexpr int kTransferCacheKiB = 65536;

int& animalsPerCommitForTesting()
{
    static int animals = 0;
    return animals;
}

int animalsPerCommit()
{
    return animalsPerCommitForTesting() > 0 ? animalsPerCommitForTesting() : kAnimalsPerCommit;
}

// Sets a store's journal; true when the engine took it (it refuses to leave the
// write-ahead log while another connection has the store open).
bool setJournal(Database& db, const QString& schema, const char* mode)
{
    const QString taken =
        db.scalar(QStringLiteral("PRAGMA %1.journal_mode=%2").arg(schema, QLatin1String(mode))).toString();
    return taken.compare(QLatin1String(mode), Qt::CaseInsensitive) == 0;
}

QString animalIs(const QString& alias)
{
    return QStringLiteral("%1.\"Animal ID\" = ?1 COLLATE NOCASE AND %1.\"Animal ID\" = ?1").arg(alias);
}

// The condition on the animal's rows of one table in the schema given ("main" or the
// attached source): the animal's own rows, or for the pasture records those in which it
// has a stay in that same schema.
QString conditionIn(const QString& table, const QString& schema, const QString& pastured)
{
    // Each comparison twice: the NOCASE one lets the case-insensitive indexes find the rows,
    // the plain one keeps the match exact.
    if (table == kPastureRecords)
        return QStringLiteral("(tbl.\"Pasture Records ID\" IN (SELECT tbl1.\"Pasture Records ID\" FROM %1.%2 tbl1 "
                              "WHERE (%3)))")
            .arg(schema, pastured, animalIs(QStringLiteral("tbl1")));
    return animalIs(QStringLiteral("tbl"));
}

} // namespace

std::span<const char* const> MoveCopyTables()
{
    return kTables;
}

bool SameHerdFolder(const QString& a, const QString& b)
{
    return Platform::SameFileSystemPath(a, b);
}

void SetAnimalsPerCommitForTesting(int animals)
{
    animalsPerCommitForTesting() = animals;
}

// The statements of one transfer, all on the source's connection with the destination
// attached to it: one connection writes both stores, and one commit of it commits both.
struct AnimalTransfer::Prepared {
    Database* source = nullptr;
    bool attached = false;
    bool sourceJournalChanged = false;
    QVariant sourceCache;
    std::optional<Transaction> group;   // the animals not yet committed
    std::vector<Statement> deletes;     // per table, in the destination
    std::vector<Statement> inserts;     // per table, from the source into the destination
    std::unique_ptr<Statement> stays;   // the animal's pasture records in the source
    std::unique_ptr<Statement> present; // whether the source holds the animal
    // In the source: the detail tables as DeleteAnimalDetails empties them (with their
    // failure messages), then the animal's row.
    std::vector<Statement> sourceDeletes;
    QStringList sourceDeleteFailures;
    std::unique_ptr<Statement> sourceAnimalDelete;

    ~Prepared()
    {
        deletes.clear();
        inserts.clear();
        stays.reset();
        present.reset();
        sourceDeletes.clear();
        sourceAnimalDelete.reset();
        group.reset(); // what was not committed goes back
        if (!source)
            return;
        // Both stores go back to their write-ahead logs; a store left in the rollback
        // journal by a failure here takes its log again when it is next opened.
        const auto restore = [this](const QString& sql) {
            Platform::quietly("pMoveCopyAnimals", "the move is done; the store takes its log again when next opened",
                              [&] { source->execute(sql); });
        };
        if (attached)
            restore(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(quoteIdentifier(kAlias)));
        if (sourceJournalChanged) {
            restore(QStringLiteral("PRAGMA main.journal_mode=WAL"));
            restore(QStringLiteral("PRAGMA main.synchronous=NORMAL"));
        }
        if (sourceCache.isValid())
            restore(QStringLiteral("PRAGMA main.cache_size=%1").arg(sourceCache.toLongLong()));
        if (attached) {
            Platform::quietly("pMoveCopyAnimals", "the move is done; the attachment ends with the connection",
                              [&] { source->detach(kAlias); });
        }
    }
};

AnimalTransfer::AnimalTransfer(const QString& sourceFolder, const QString& destFolder, bool move)
    : m_source(sourceFolder), m_dest(destFolder), m_move(move)
{}

AnimalTransfer::~AnimalTransfer() = default;

bool AnimalTransfer::prepare()
{
    if (m_prepared)
        return true;
    if (m_failed)
        return false;
    m_failed = true;
    // Both folders must hold a store; the same folder twice would delete what it copies.
    if (SameHerdFolder(m_source, m_dest))
        return false;
    for (const QString& folder : {m_source, m_dest})
        if (folder.trimmed().isEmpty()
            || !QFileInfo(QDir(folder).filePath(QString::fromLatin1(StoreFileName))).isFile())
            return false;
    auto p = std::make_unique<Prepared>();
    Database* dest = FindDatabase(m_dest);
    p->source = FindDatabase(m_source);
    if (!dest || !p->source)
        return false;

    // What the destination's tables hold, read before its own connection lets go of it.
    struct Columns {
        QString here, there, list;
    };
    std::vector<Columns> columns;
    for (const char* t : kTables) {
        const QString table = QString::fromLatin1(t);
        const QString here = dest->storedTableName(table);
        const QString there = p->source->storedTableName(table);
        if (here.isEmpty() || there.isEmpty())
            return false;
        // Every field the two tables share, with its value as it is: empty fields and
        // read-only ones are copied too.
        const TableDef from = p->source->tableDef(table);
        QStringList shared;
        for (const FieldDef& f : dest->tableDef(table).fields)
            if (from.fieldIndex(f.name) >= 0)
                shared << quoteIdentifier(f.name);
        columns.push_back({here, there, shared.join(QStringLiteral(", "))});
    }
    const QString pasturedHere = sqlTableName(dest->storedTableName(QStringLiteral("AnimalsPastured.DB")));
    Platform::TableStore::Session::instance().closeFolder(m_dest);

    p->source->attachFolder(kAlias, m_dest);
    p->attached = true;
    const QString destSchema = quoteIdentifier(kAlias);
    // The rollback journal on both stores written (a copy writes the destination only),
    // each commit waiting until the rows are on the disk.
    if (!setJournal(*p->source, destSchema, "DELETE"))
        return false;
    p->source->execute(QStringLiteral("PRAGMA %1.synchronous=FULL").arg(destSchema));
    p->source->execute(QStringLiteral("PRAGMA %1.cache_size=-%2").arg(destSchema).arg(kTransferCacheKiB));
    if (m_move) {
        p->sourceJournalChanged = true;
        if (!setJournal(*p->source, QStringLiteral("main"), "DELETE"))
            return false;
        p->source->execute(QStringLiteral("PRAGMA main.synchronous=FULL"));
    }
    p->sourceCache = p->source->scalar(QStringLiteral("PRAGMA main.cache_size"));
    p->source->execute(QStringLiteral("PRAGMA main.cache_size=-%1").arg(kTransferCacheKiB));

    const QString pasturedThere = sqlTableName(p->source->storedTableName(QStringLiteral("AnimalsPastured.DB")));
    const QString sourceSchema = QStringLiteral("main");
    for (size_t i = 0; i < columns.size(); ++i) {
        const QString table = QString::fromLatin1(kTables[i]);
        const Columns& c = columns[i];
        p->deletes.emplace_back(
            *p->source, QStringLiteral("DELETE FROM %1.%2 AS tbl WHERE %3")
                            .arg(destSchema, quoteIdentifier(c.here), conditionIn(table, destSchema, pasturedHere)));
        p->inserts.emplace_back(*p->source,
                                QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM main.%4 AS tbl WHERE %5")
                                    .arg(destSchema, quoteIdentifier(c.here), c.list, quoteIdentifier(c.there),
                                         conditionIn(table, sourceSchema, pasturedThere)));
    }
    p->stays = std::make_unique<Statement>(
        *p->source, QStringLiteral("SELECT DISTINCT tbl.\"Pasture Records ID\" FROM main.%1 tbl WHERE %2")
                        .arg(pasturedThere, animalIs(QStringLiteral("tbl"))));
    p->present = std::make_unique<Statement>(
        *p->source, QStringLiteral("SELECT COUNT(*) FROM main.%1 WHERE \"Animal ID\" = ?1")
                        .arg(quoteIdentifier(p->source->storedTableName(QStringLiteral("LivestockData.DB")))));
    for (const AnimalDetailTable& detail : AnimalDetailTables()) {
        const QString there = p->source->storedTableName(detail.table);
        if (there.isEmpty())
            return false;
        p->sourceDeletes.emplace_back(
            *p->source,
            QStringLiteral("DELETE FROM main.%1 AS tbl WHERE %2").arg(quoteIdentifier(there), detail.condition));
        p->sourceDeleteFailures << detail.failure;
    }
    p->sourceAnimalDelete = std::make_unique<Statement>(
        *p->source, QStringLiteral("DELETE FROM main.%1 AS tbl WHERE %2")
                        .arg(quoteIdentifier(p->source->storedTableName(QStringLiteral("LivestockData.DB"))),
                             animalIs(QStringLiteral("tbl"))));
    m_prepared = std::move(p);
    m_failed = false;
    return true;
}

bool AnimalTransfer::copyInGroup(const QString& animalID)
{
    Prepared& p = *m_prepared;
    // An animal the source does not hold is no copy to make: replacing the destination's
    // rows by none would delete the animal there.
    p.present->reset();
    p.present->bind(1, animalID);
    const bool present = p.present->step() && p.present->integer(0) > 0;
    p.present->reset();
    if (!present)
        return false;
    // Each table's destination rows go only after the source's were found, and all in the
    // animal's savepoint: a failure at any table leaves the destination as it was.
    for (size_t i = 0; i < p.deletes.size(); ++i) {
        p.deletes[i].reset();
        p.deletes[i].bind(1, animalID).execute();
        p.deletes[i].reset();
        p.inserts[i].reset();
        p.inserts[i].bind(1, animalID).execute();
        p.inserts[i].reset();
    }
    return true;
}

QStringList AnimalTransfer::deleteInSource(const QString& animalID)
{
    Prepared& p = *m_prepared;
    // DeleteAnimalDetails' work with its statements prepared once for the whole transfer.
    // The messages are those of a failed delete.
    QStringList failures;
    for (size_t i = 0; i < p.sourceDeletes.size() && failures.isEmpty(); ++i) {
        try {
            p.sourceDeletes[i].reset();
            p.sourceDeletes[i].bind(1, animalID).execute();
            p.sourceDeletes[i].reset();
        } catch (...) {
            Platform::loggedQuietly("AnimalTransfer::deleteInSource", "told with the animal's failures");
            p.sourceDeletes[i].reset();
            failures << p.sourceDeleteFailures.value(int(i))
                     << QStringLiteral("Error: cannot move the data linked to the current animal.");
        }
    }
    if (failures.isEmpty()) {
        try {
            p.sourceAnimalDelete->reset();
            p.sourceAnimalDelete->bind(1, animalID).execute();
            p.sourceAnimalDelete->reset();
        } catch (...) {
            Platform::loggedQuietly("AnimalTransfer::deleteInSource", "told with the animal's failures");
            p.sourceAnimalDelete->reset();
            failures << QStringLiteral("Error: cannot move the current animal.");
        }
    }
    return failures;
}

bool AnimalTransfer::CopyAnimal(const QString& animalID)
{
    Platform::WaitCursor wait;
    try {
        if (animalID.trimmed().isEmpty() || !prepare())
            return false;
        Prepared& p = *m_prepared;
        if (!p.group)
            p.group.emplace(*p.source);
        Transaction animal(*p.source);
        if (!copyInGroup(animalID))
            return false;
        animal.commit();
        ++m_pending;
        return true;
    } catch (...) {
        Platform::loggedQuietly("AnimalTransfer::CopyAnimal", "the caller tells the animal was not copied");
        return false;
    }
}

bool AnimalTransfer::TransferAnimal(const QString& animalID)
{
    const QString copyFailed = QStringLiteral("Error: cannot copy the current animal.");
    Platform::WaitCursor wait;
    try {
        if (animalID.trimmed().isEmpty() || !prepare()) {
            ShowError(copyFailed, kSource);
            return false;
        }
        Prepared& p = *m_prepared;
        if (!p.group)
            p.group.emplace(*p.source);
        QStringList stays;
        QStringList failures;
        {
            // The copy and the delete of one animal stand or fall together.
            Transaction animal(*p.source);
            try {
                if (!copyInGroup(animalID))
                    failures << copyFailed;
            } catch (...) {
                Platform::loggedQuietly("AnimalTransfer::TransferAnimal", "told with the animal's failures");
                failures << copyFailed;
            }
            if (failures.isEmpty()) {
                p.stays->reset();
                p.stays->bind(1, animalID);
                while (p.stays->step())
                    stays << p.stays->text(0);
                p.stays->reset();
                if (m_move)
                    failures = deleteInSource(animalID);
            }
            if (failures.isEmpty())
                animal.commit();
            else
                animal.rollback();
        }
        if (!failures.isEmpty()) {
            // The animals before this one are kept before the user is told.
            if (!commitGroup())
                failures << copyFailed;
            failures.removeDuplicates();
            for (const QString& failure : failures)
                ShowError(failure, kSource);
            return false;
        }
        for (const QString& id : stays)
            if (!m_pastureRecordsSeen.contains(id)) {
                m_pastureRecordsSeen.insert(id);
                m_pastureRecords << id;
            }
        ++m_pending;
        if (m_pending >= animalsPerCommit() && !commitGroup()) {
            ShowError(copyFailed, kSource);
            return false;
        }
        return true;
    } catch (...) {
        Platform::reportFailure("AnimalTransfer::TransferAnimal", copyFailed);
        return false;
    }
}

bool AnimalTransfer::commitGroup()
{
    if (!m_prepared || !m_prepared->group)
        return true;
    try {
        // The counts the group changes are due before the group counts.
        if (m_due && m_pastureRecordsDue < m_pastureRecords.size()) {
            if (!m_due->Add(m_pastureRecords.mid(m_pastureRecordsDue)))
                throw std::runtime_error("the pasture records whose head counts change cannot be kept");
            m_pastureRecordsDue = m_pastureRecords.size();
        }
        m_prepared->group->commit();
        m_prepared->group.reset();
        m_committed += m_pending;
        m_pending = 0;
        return true;
    } catch (...) {
        Platform::loggedQuietly("AnimalTransfer::commitGroup", "the caller tells the copy failed");
        m_prepared->group.reset();
        m_pending = 0;
        return false;
    }
}

bool AnimalTransfer::Finish()
{
    const bool committed = commitGroup();
    m_prepared.reset();
    return committed;
}

QStringList AnimalTransfer::PastureRecords() const
{
    return m_pastureRecords;
}

bool CopyAnimalDetails(const QString& sourceFolder, const QString& destFolder, const QString& animalID)
{
    AnimalTransfer transfer(sourceFolder, destFolder, false);
    return transfer.CopyAnimal(animalID) && transfer.Finish();
}

bool CopyAnimalToDatabase(const QString& destFolder, const QString& animalID, bool move)
{
    AnimalTransfer transfer(GetDatabaseFolder(), destFolder, move);
    if (!transfer.TransferAnimal(animalID))
        return false;
    if (transfer.Finish())
        return true;
    ShowError(QStringLiteral("Error: cannot copy the current animal."), kSource);
    return false;
}

TransferResult TransferAnimals(const QString& sourceFolder, const QString& destFolder, const QStringList& animalIDs,
                               bool move, const std::function<void()>& animalDone)
{
    TransferResult result;
    PastureRecountsDue recountsDue(sourceFolder, destFolder, move);
    {
        AnimalTransfer transfer(sourceFolder, destFolder, move);
        transfer.KeepRecountsDueIn(&recountsDue);
        result.ok = true;
        for (const QString& id : animalIDs) {
            if (!transfer.TransferAnimal(id)) {
                result.ok = false;
                break;
            }
            if (animalDone)
                animalDone();
        }
        if (!transfer.Finish() && result.ok) {
            ShowError(QStringLiteral("Error: cannot copy the current animal."), kSource);
            result.ok = false;
        }
        result.transferred = transfer.Committed();
        result.pastureRecords = transfer.PastureRecords();
    }
    result.recountsDue = recountsDue.FileName();
    // The keys copied in carry counters the destination's own counter may lie below; left
    // so, its next new record could take a key that is already in use.
    const Platform::Outcome repair = Platform::attempt([&] {
        result.counterRepaired = UpdateMaxID(destFolder, QString(), QStringLiteral("IDTable.db"), QStringLiteral("ID"));
    });
    if (!repair)
        result.counterRepaired = false;
    if (!result.counterRepaired)
        ShowError(QStringLiteral("Error: cannot update Max ID after moving/copying animals."), kSource,
                  repair.evenIfTold());
    return result;
}
