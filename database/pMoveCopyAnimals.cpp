#include "pMoveCopyAnimals.h"

#include "pAnimalRules.h"
#include "pCommon.h"
#include "pCommonDB.h"
#include "pVRKCommon.h"

#include "core/Cursor.h"
#include "core/FilePaths.h"
#include "tablestore/Database.h"
#include "tablestore/Session.h"
#include "tablestore/Statement.h"

#include <QDir>
#include <QFileInfo>

#include <vector>

using namespace Platform::TableStore;

namespace {

const QString kSource = QStringLiteral("pMoveCopyAnimals");
const QString kAlias = QStringLiteral("transfer_destination");

const char* const kTables[] = {
    "LivestockData.DB", "MedicalRecords.DB", "FeedRecords.DB", "Expenses.DB",  "RateOfGain.DB",
    "BreedingData.DB",  "EPDs.DB",           "AnimalsPastured.DB", "PastureRecords.DB", "Pictures.DB",
    "Measurements.DB",  "CarcassRecords.DB", "TestRecords.DB",
};
const QLatin1String kPastureRecords("PastureRecords.DB");

// A commit per animal writes the pages it changed into the write-ahead log again for every
// animal (some 36 pages a side). Copied back into the store every 1,000 pages (the engine's
// default), each copy waiting for the disk three times, the waits would cost more than the
// transfer itself. During a transfer the log of each side may grow to this many pages
// (128 MB) before it is copied; 5,000 animals then wait for the disk some 30 times instead of
// over a thousand.
constexpr int kTransferCheckpointPages = 32768;
constexpr int kDefaultCheckpointPages = 1000;

// The limit belongs to the connection and counts for every store it writes.
void setCheckpointPages(Database& db, int pages)
{
    db.execute(QStringLiteral("PRAGMA wal_autocheckpoint=%1").arg(pages));
}

std::function<void(const char*)>& stepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void step(const char* name)
{
    if (stepHook())
        stepHook()(name);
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

void SetMoveCopyStepHookForTesting(std::function<void(const char*)> hook)
{
    stepHook() = std::move(hook);
}

// The statements of one transfer, all on the source's connection with the destination
// attached to it: one connection writes both stores, so neither side's pages have to be
// read again after the other side's commit, as they would be on a second connection.
struct AnimalTransfer::Prepared {
    Database* dest = nullptr;
    Database* source = nullptr;
    bool attached = false;
    std::vector<Statement> deletes; // per table, in the destination
    std::vector<Statement> inserts; // per table, from the source into the destination
    std::unique_ptr<Statement> stays; // the animal's pasture records in the source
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
        if (!source)
            return;
        // The logs go back into the stores now, and the usual limit comes back.
        try {
            setCheckpointPages(*source, kDefaultCheckpointPages);
            if (attached)
                source->execute(QStringLiteral("PRAGMA %1.wal_checkpoint(PASSIVE)").arg(quoteIdentifier(kAlias)));
            source->execute(QStringLiteral("PRAGMA main.wal_checkpoint(PASSIVE)"));
        } catch (...) {
        }
        if (attached) {
            try {
                source->detach(kAlias);
            } catch (...) {
            }
        }
    }
};

AnimalTransfer::AnimalTransfer(const QString& sourceFolder, const QString& destFolder)
    : m_source(sourceFolder), m_dest(destFolder)
{
}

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
        if (folder.trimmed().isEmpty() || !QFileInfo(QDir(folder).filePath(QString::fromLatin1(StoreFileName))).isFile())
            return false;
    auto p = std::make_unique<Prepared>();
    p->dest = FindDatabase(m_dest);
    p->source = FindDatabase(m_source);
    if (!p->dest || !p->source)
        return false;
    p->source->attachFolder(kAlias, m_dest);
    p->attached = true;
    const QString destSchema = quoteIdentifier(kAlias);
    // An attached store takes the engine's defaults; the destination is written as the table
    // store writes every store: in its write-ahead log, waiting for the disk at checkpoints.
    p->source->execute(QStringLiteral("PRAGMA %1.journal_mode=WAL").arg(destSchema));
    p->source->execute(QStringLiteral("PRAGMA %1.synchronous=NORMAL").arg(destSchema));
    setCheckpointPages(*p->source, kTransferCheckpointPages);

    const QString pasturedHere = sqlTableName(p->dest->storedTableName(QStringLiteral("AnimalsPastured.DB")));
    const QString pasturedThere = sqlTableName(p->source->storedTableName(QStringLiteral("AnimalsPastured.DB")));
    const QString sourceSchema = QStringLiteral("main");
    for (const char* t : kTables) {
        const QString table = QString::fromLatin1(t);
        const QString here = p->dest->storedTableName(table);
        const QString there = p->source->storedTableName(table);
        if (here.isEmpty() || there.isEmpty())
            return false;
        // Every field the two tables share, with its value as it is: empty fields and
        // read-only ones are copied too.
        const TableDef from = p->source->tableDef(table);
        QStringList columns;
        for (const FieldDef& f : p->dest->tableDef(table).fields)
            if (from.fieldIndex(f.name) >= 0)
                columns << quoteIdentifier(f.name);
        const QString list = columns.join(QStringLiteral(", "));
        p->deletes.emplace_back(*p->source, QStringLiteral("DELETE FROM %1.%2 AS tbl WHERE %3")
                                                .arg(destSchema, quoteIdentifier(here), conditionIn(table, destSchema, pasturedHere)));
        p->inserts.emplace_back(*p->source, QStringLiteral("INSERT INTO %1.%2 (%3) SELECT %3 FROM main.%4 AS tbl WHERE %5")
                                                .arg(destSchema, quoteIdentifier(here), list, quoteIdentifier(there),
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
        p->sourceDeletes.emplace_back(*p->source, QStringLiteral("DELETE FROM %1 AS tbl WHERE %2")
                                                      .arg(quoteIdentifier(there), detail.condition));
        p->sourceDeleteFailures << detail.failure;
    }
    p->sourceAnimalDelete = std::make_unique<Statement>(
        *p->source, QStringLiteral("DELETE FROM %1 AS tbl WHERE %2")
                        .arg(quoteIdentifier(p->source->storedTableName(QStringLiteral("LivestockData.DB"))),
                             animalIs(QStringLiteral("tbl"))));
    m_prepared = std::move(p);
    m_failed = false;
    return true;
}

bool AnimalTransfer::CopyAnimal(const QString& animalID)
{
    Platform::WaitCursor wait;
    try {
        if (animalID.trimmed().isEmpty() || !prepare())
            return false;
        Prepared& p = *m_prepared;
        // An animal the source does not hold is no copy to make: replacing the
        // destination's rows by none would delete the animal there.
        p.present->reset();
        p.present->bind(1, animalID);
        const bool present = p.present->step() && p.present->integer(0) > 0;
        p.present->reset();
        if (!present)
            return false;
        QStringList stays;
        {
            // The transaction writes only the destination; its commit is the destination's.
            Transaction transaction(*p.source);
            step("copy-begin");
            // Each table's destination rows go only after the source's were found, and all
            // in one transaction: a failure at any table leaves the destination as it was.
            for (size_t i = 0; i < p.deletes.size(); ++i) {
                p.deletes[i].reset();
                p.deletes[i].bind(1, animalID).execute();
                p.deletes[i].reset();
                p.inserts[i].reset();
                p.inserts[i].bind(1, animalID).execute();
                p.inserts[i].reset();
                step("copied");
            }
            p.stays->reset();
            p.stays->bind(1, animalID);
            while (p.stays->step())
                stays << p.stays->text(0);
            p.stays->reset();
            transaction.commit();
        }
        step("copy-committed");
        for (const QString& id : stays)
            if (!m_pastureRecordsSeen.contains(id)) {
                m_pastureRecordsSeen.insert(id);
                m_pastureRecords << id;
            }
        return true;
    } catch (...) {
        return false;
    }
}

bool AnimalTransfer::deleteInSource(const QString& animalID)
{
    Prepared& p = *m_prepared;
    Transaction transaction(*p.source);
    step("delete-begin");
    // DeleteAnimalDetails' work with its statements prepared once for the whole transfer;
    // a failure takes back every table of the animal. The messages are those of a failed
    // delete, shown after the failure is handled.
    QStringList failures;
    for (size_t i = 0; i < p.sourceDeletes.size() && failures.isEmpty(); ++i) {
        try {
            p.sourceDeletes[i].reset();
            p.sourceDeletes[i].bind(1, animalID).execute();
            p.sourceDeletes[i].reset();
        } catch (...) {
            p.sourceDeletes[i].reset();
            failures << p.sourceDeleteFailures.value(int(i))
                     << QStringLiteral("Error: cannot move the data linked to the current animal.");
        }
    }
    if (failures.isEmpty()) {
        step("details-deleted");
        try {
            p.sourceAnimalDelete->reset();
            p.sourceAnimalDelete->bind(1, animalID).execute();
            p.sourceAnimalDelete->reset();
        } catch (...) {
            p.sourceAnimalDelete->reset();
            failures << QStringLiteral("Error: cannot move the current animal.");
        }
    }
    if (!failures.isEmpty()) {
        transaction.rollback();
        for (const QString& failure : failures)
            ShowError(failure, kSource);
        return false;
    }
    transaction.commit();
    step("delete-committed");
    return true;
}

bool AnimalTransfer::TransferAnimal(const QString& animalID, bool move)
{
    try {
        if (!CopyAnimal(animalID)) {
            ShowError(QStringLiteral("Error: cannot copy the current animal."), kSource);
            return false;
        }
        // Only a copy that is committed in the destination is deleted in the source.
        return !move || deleteInSource(animalID);
    } catch (...) {
        return false;
    }
}

QStringList AnimalTransfer::PastureRecords() const
{
    return m_pastureRecords;
}

bool CopyAnimalDetails(const QString& sourceFolder, const QString& destFolder, const QString& animalID)
{
    AnimalTransfer transfer(sourceFolder, destFolder);
    return transfer.CopyAnimal(animalID);
}

bool CopyAnimalToDatabase(const QString& destFolder, const QString& animalID, bool move)
{
    AnimalTransfer transfer(GetDatabaseFolder(), destFolder);
    return transfer.TransferAnimal(animalID, move);
}

TransferResult TransferAnimals(const QString& sourceFolder, const QString& destFolder, const QStringList& animalIDs,
                               bool move, const std::function<void()>& animalDone)
{
    TransferResult result;
    {
        AnimalTransfer transfer(sourceFolder, destFolder);
        result.ok = true;
        // One animal at a time, each copied and committed in the destination before it is
        // deleted (in a transaction of its own) in the source.
        for (const QString& id : animalIDs) {
            if (!transfer.TransferAnimal(id, move)) {
                result.ok = false;
                break;
            }
            ++result.transferred;
            if (animalDone)
                animalDone();
        }
        result.pastureRecords = transfer.PastureRecords();
    }
    // The keys copied in carry counters the destination's own counter may lie below; left
    // so, its next new record could take a key that is already in use.
    try {
        result.counterRepaired = UpdateMaxID(destFolder, QString(), QStringLiteral("IDTable.db"), QStringLiteral("ID"));
    } catch (...) {
        result.counterRepaired = false;
    }
    if (!result.counterRepaired)
        ShowError(QStringLiteral("Error: cannot update Max ID after moving/copying animals."), kSource);
    return result;
}
