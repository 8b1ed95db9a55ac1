#pragma once
// Moving and copying animals from the current herd database into another herd database
// folder, one animal at a time: its row and its detail rows of thirteen tables, the
// pasture records it has stays in coming after those stays. Rows keep their keys (with
// the source's prefix, which keeps them apart from the destination's own), so copying an
// animal again replaces its rows instead of doubling them. "EPDComparisons.DB" and
// "Custom.db" are not transferred.
//
//     AnimalTransfer transfer(GetDatabaseFolder(), destinationFolder);
//     for (const QString& id : ids)
//         if (!transfer.TransferAnimal(id, move)) break;
//
// Each animal is copied in a transaction of its own in the destination and, for a move,
// deleted in one of its own in the source that begins only after the destination's was
// committed: a failure or a killed program leaves the animal whole in
// the source, whole in the destination, or whole in both, never half of it anywhere and
// never in neither.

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
// the source's connection, the statements are prepared once.
class AnimalTransfer {
public:
    AnimalTransfer(const QString& sourceFolder, const QString& destFolder);
    ~AnimalTransfer();
    AnimalTransfer(const AnimalTransfer&) = delete;
    AnimalTransfer& operator=(const AnimalTransfer&) = delete;

    // CopyAnimalDetails' work for one animal; false without a message.
    bool CopyAnimal(const QString& animalID);
    // CopyAnimalToDatabase's work, with its messages.
    bool TransferAnimal(const QString& animalID, bool move);

    // The pasture records in which an animal transferred so far has a stay: their head
    // counts are to be counted again in the destination, and after a move in the source.
    QStringList PastureRecords() const;

private:
    struct Prepared;
    bool prepare();
    bool deleteInSource(const QString& animalID);

    QString m_source;
    QString m_dest;
    std::unique_ptr<Prepared> m_prepared;
    bool m_failed = false;
    QStringList m_pastureRecords;
    QSet<QString> m_pastureRecordsSeen; // a herd's big pasture records come with every animal
};

// The transfer of the wizard's Finish, after the destination was brought up to date:
// the animals moved or copied in turn (TransferAnimal), stopping at the first that fails
// (its message shown; those before it stay transferred), animalDone called after each;
// then the destination's record counter repaired from the keys copied into it, whatever
// came before (a failure there is reported: "Error: cannot update Max ID after
// moving/copying animals.").
struct TransferResult {
    int transferred = 0;
    bool ok = false; // every animal transferred
    bool counterRepaired = false;
    QStringList pastureRecords; // see AnimalTransfer::PastureRecords
};
TransferResult TransferAnimals(const QString& sourceFolder, const QString& destFolder, const QStringList& animalIDs,
                               bool move, const std::function<void()>& animalDone = {});

// Tests: called at each step of a transfer ("copy-begin", "copied" after each table,
// "copy-committed", "delete-begin", "details-deleted", "delete-committed").
void SetMoveCopyStepHookForTesting(std::function<void(const char* step)> hook);
