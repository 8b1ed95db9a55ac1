#pragma once
// Moving and copying animals from the current herd database into another herd database
// folder, one animal at a time: its row and its detail rows of thirteen tables, the
// pasture records it has stays in coming after those stays. Rows keep their keys (with
// the source's prefix, which keeps them apart from the destination's own), so copying an
// animal again replaces its rows instead of doubling them. "EPDComparisons.DB" and
// "Custom.db" are not transferred.
//
//     AnimalTransfer transfer(GetDatabaseFolder(), destinationFolder, move);
//     for (const QString& id : ids)
//         if (!transfer.TransferAnimal(id)) break;
//     transfer.Finish();
//
// A move of one animal is one change of both stores: its rows appear in the destination
// and leave the source in the same commit, so a failure, a killed program or a power cut
// leaves each animal whole in exactly one of them (a copy: whole in the destination, or
// not there at all). The engine commits two stores at once only with a rollback journal
// (it ties their journals together by one more file): for the transfer both stores leave
// their write-ahead logs, and they go back to them after it. The animals are committed in
// groups, each group waiting for the disk once (both stores synced before the commit
// counts). A commit cut short is rolled back in both stores before either folder is used
// again (platform/tablestore/StoreRecovery.h).

#include "database/pPastureRecountsDue.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>

// The tables transferred, in their order.
std::span<const char* const> MoveCopyTables();

// Whether two folder texts name one folder (links and ".." resolved; the case of the
// letters counts only where the file system makes it count).
bool SameHerdFolder(const QString& a, const QString& b);

// Replaces the destination's rows of the animal in the thirteen tables by the source's.
// All or nothing: on a failure the destination keeps what it had. False, without a
// message, on any failure, also when both texts name one folder or the destination has
// no tables.
bool CopyAnimalDetails(const QString& sourceFolder, const QString& destFolder, const QString& animalID);

// Copies the animal of the current herd database into the destination and, with move,
// then deletes it (details and row, in one transaction) in the current database.
// Reports "Error: cannot copy the current animal.", "Error: cannot move the data linked
// to the current animal." or "Error: cannot move the current animal."; false then.
bool CopyAnimalToDatabase(const QString& destFolder, const QString& animalID, bool move);

// One transfer of many animals between two folders: the destination is written through
// the source's connection, the statements are prepared once. What is transferred is
// committed in groups of animals; Finish commits the last group and puts both stores back
// in their usual journal (the destructor does, when Finish was not called).
class AnimalTransfer {
public:
    AnimalTransfer(const QString& sourceFolder, const QString& destFolder, bool move);
    ~AnimalTransfer();
    AnimalTransfer(const AnimalTransfer&) = delete;
    AnimalTransfer& operator=(const AnimalTransfer&) = delete;

    // CopyAnimalDetails' work for one animal (also for a move); false without a message.
    bool CopyAnimal(const QString& animalID);
    // CopyAnimalToDatabase's work, with its messages. False when the animal failed (it
    // stays as it was in both stores) or when the commit of its group failed (the whole
    // group stays in the source).
    bool TransferAnimal(const QString& animalID);
    // Commits what is not yet committed; false when that fails (those animals stay as they
    // were in both stores, "Error: cannot copy the current animal." reported).
    bool Finish();
    // The animals transferred and committed so far.
    int Committed() const { return m_committed; }

    // The pasture records in which an animal transferred so far has a stay: their head
    // counts are to be counted again in the destination, and after a move in the source.
    QStringList PastureRecords() const;
    // Each group's pasture records are added to due before the group is committed (a group
    // whose records cannot be added is not committed). None: nothing is kept.
    void KeepRecountsDueIn(PastureRecountsDue* due) { m_due = due; }

private:
    struct Prepared;
    bool prepare();
    bool copyInGroup(const QString& animalID);
    QStringList deleteInSource(const QString& animalID);
    bool commitGroup();

    QString m_source;
    QString m_dest;
    bool m_move = false;
    std::unique_ptr<Prepared> m_prepared;
    bool m_failed = false;
    int m_pending = 0;   // transferred in the open group
    int m_committed = 0; // transferred and committed
    QStringList m_pastureRecords;
    QSet<QString> m_pastureRecordsSeen; // a herd's big pasture records come with every animal
    PastureRecountsDue* m_due = nullptr;
    qsizetype m_pastureRecordsDue = 0; // the first ones, added to m_due
};

// The transfer of the wizard's Finish, after the destination was brought up to date:
// the animals moved or copied in turn (TransferAnimal), stopping at the first that fails
// (its message shown; those before it stay transferred), animalDone called after each
// (before its group is committed);
// then the destination's record counter repaired from the keys copied into it, whatever
// came before (a failure there is reported: "Error: cannot update Max ID after
// moving/copying animals."). The pasture records whose head counts it changed are due to be
// counted again from before each commit (PastureRecountsDue): the caller counts them
// (RecountPastureRecordsDue), or the next start does.
struct TransferResult {
    int transferred = 0; // transferred and committed
    bool ok = false;     // every animal transferred
    bool counterRepaired = false;
    QStringList pastureRecords; // see AnimalTransfer::PastureRecords
    QString recountsDue;        // the file of PastureRecountsDue; empty when none is due
};
TransferResult TransferAnimals(const QString& sourceFolder, const QString& destFolder, const QStringList& animalIDs,
                               bool move, const std::function<void()>& animalDone = {});

// Tests: the animals committed together (0: the usual number).
void SetAnimalsPerCommitForTesting(int animals);
