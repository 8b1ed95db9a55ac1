#pragma once
// The animal-rules herd with the real head count bound, a Pasture screen that can be
// switched on and records what it was asked, and helpers for pasture records and stays.

#include "tests/database/animalrules/AnimalHerdFixture.h"

#include "database/pCurrentPasture.h"
#include "database/pPastureRules.h"

#include "calculations/pPastureHeadCounts.h"

#include <QDate>

// What the Pasture screen was asked to do.
class PastureScreenRecorder : public PastureScreenHooks {
public:
    void SetAnimalsInPasturesStale(bool s) override { stale = s; }
    bool PostPastureTables(bool) override { return true; }
    Platform::Outcome UpdatePastureCurrentPasture() override
    {
        ++currentPastureUpdates;
        // As the screen does: its current record's animals.
        return ::UpdatePastureCurrentPasture(
            DM_Livestock->tblPastureRecords->fieldByName("Pasture Records ID").asString());
    }
    void RefreshPasturesGrid() override { ++pastureGridRefreshes; }
    void RefreshAnimalsInCurrentPastureGrid() override { ++animalGridRefreshes; }

    bool stale = false;
    int currentPastureUpdates = 0;
    int pastureGridRefreshes = 0;
    int animalGridRefreshes = 0;
};

class PastureHerd : public AnimalHerd {
protected:
    void SetUp() override
    {
        AnimalHerd::SetUp();
        BindPastureCalculations();
        SavedSettings.CalcAnimalsInPastureAutomatically = false;
    }

    ts::Table& records() { return *DM_Livestock->tblPastureRecords; }
    ts::Table& stays() { return *DM_Livestock->tblAnimalsPastured; }

    // A posted pasture record, made the current one; its key.
    QString addRecord(const QString& pasture, const QString& season = {})
    {
        records().append();
        records().fieldByName("Pasture").setValue(pasture);
        if (!season.isEmpty())
            records().fieldByName("Pasture Season").setValue(season);
        records().post();
        const QString id = records().fieldByName("Pasture Records ID").asString();
        EXPECT_TRUE(records().locate("Pasture Records ID", id));
        return id;
    }

    // A posted stay of the animal in the current pasture record; its key.
    QString addStay(const QString& animalID, const QDate& in, const QDate& out = {})
    {
        stays().append();
        stays().fieldByName("Animal ID").setValue(animalID);
        if (in.isValid())
            stays().fieldByName("Date Moved In").setValue(in);
        if (out.isValid())
            stays().fieldByName("Date Moved Out").setValue(out);
        stays().post();
        return stays().fieldByName("Animals Pastured ID").asString();
    }

    QVariant record(const QString& id, const QString& field)
    {
        return herd().scalar(
            QStringLiteral("SELECT \"%1\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?").arg(field), {id});
    }
    QString currentPasture(const QString& animalID) { return stored(animalID, "Current Pasture").toString(); }
    QList<int> counts(const QString& id)
    {
        QList<int> out;
        for (const char* f :
             {"Number of Bulls", "Number of Cows", "Number of Calves", "Number of Steers", "Total Number Pastured"})
            out << record(id, f).toInt();
        return out;
    }
    qint64 staysOf(const QString& id) { return count("AnimalsPastured", "\"Pasture Records ID\" = ?", {id}); }
    // Makes every statement of that kind on the table fail.
    void refuse(const QString& table, const QString& what)
    {
        herd().execute(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON \"%1\" "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                           .arg(table, what));
    }
    void allow(const QString& table, const QString& what)
    {
        herd().execute(QStringLiteral("DROP TRIGGER refuse_%1_%2").arg(table, what));
    }

    PastureScreenRecorder screen;
};
