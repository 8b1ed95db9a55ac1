#pragma once
// Two small herds made by the test: "Main Database" (prefix 0001, open) with a few
// animals that have rows in every detail table, stays in shared pasture records, EPD
// comparisons and custom rows; "Second Herd" (prefix 0002) empty. Helpers read one
// animal's rows of the transferred tables back as text.

#include "tests/InstalledProgramFixture.h"

#include "database/pHerdDatabase.h"
#include "database/pMoveCopyAnimals.h"

#include "platform/tablestore/TableStore.h"

#include <QFileInfo>

namespace ts = Platform::TableStore;

class MoveCopyHerds : public InstalledProgram {
protected:
    void SetUp() override
    {
        InstalledProgram::SetUp();
        if (HasFatalFailure())
            return;
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd(nullptr, &source));
        ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("Second Herd")));
        dest = DM_Livestock->tblDatabases->fieldByName("Database Path").asString();
        ASSERT_TRUE(QFileInfo(dest + "/" + ts::StoreFileName).isFile());
        // Animals 1 and 2 share pasture record 1, animal 3 is alone in pasture record 2;
        // animal 1 is compared with animal 2.
        addAnimal(source, 1, {1}, "F");
        addAnimal(source, 2, {1}, "F");
        addAnimal(source, 3, {2}, "M");
        run(source, "INSERT INTO \"EPDComparisons\" (\"Comp_EPD_ID\", \"Animal_ID1\", \"Animal_ID2\") VALUES (?, ?, ?)",
            {"000000000000001", key(1), key(2)});
        m_messages.clear();
    }

public:
    static QString key(int n, const char* prefix = "0001")
    {
        return QString::fromLatin1(prefix) + QStringLiteral("%1").arg(n, 11, 10, QLatin1Char('0'));
    }

    static void run(const QString& folder, const QString& sql, const QVariantList& values = {})
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        db.execute(sql, values);
    }

    // One animal with two rows in each detail table and a stay in each pasture record
    // given (made when new, with head counts of 9 that no count gave).
    static void addAnimal(const QString& folder, int n, const QList<int>& pastures, const char* sex)
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        ts::Transaction tr(db);
        const QString id = key(n);
        db.execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Date of Birth\") "
                   "VALUES (?, ?, ?, ?)",
                   {id, QStringLiteral("T%1").arg(n), sex, "2015-04-01"});
        const std::pair<const char*, const char*> details[] = {
            {"MedicalRecords", "Medical Record ID"},
            {"FeedRecords", "Feed ID"},
            {"Expenses", "Expense ID"},
            {"RateOfGain", "Rate Of Gain ID"},
            {"BreedingData", "BreedingDataID"},
            {"EPDs", "EPD ID"},
            {"Pictures", "Picture ID"},
            {"Measurements", "Measurement ID"},
            {"CarcassRecords", "Carcass ID"},
            {"TestRecords", "Test Record ID"},
        };
        int row = n * 100;
        for (const auto& [table, keyField] : details)
            for (int k = 0; k < 2; ++k)
                db.execute(
                    QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"Animal ID\") VALUES (?, ?)").arg(table, keyField),
                    {key(++row), id});
        for (int p : pastures) {
            const QString pasture = key(9000 + p);
            db.execute("INSERT OR IGNORE INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\", "
                       "\"Number of Cows\", \"Total Number Pastured\") VALUES (?, ?, 9, 9)",
                       {pasture, QStringLiteral("Pasture %1").arg(p)});
            db.execute("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Animal ID\", "
                       "\"Pasture Records ID\", \"Date Moved In\") VALUES (?, ?, ?, ?)",
                       {key(++row), id, pasture, "2020-05-01"});
        }
        db.execute("INSERT INTO \"Custom\" (\"Custom ID\", \"Animal ID\") VALUES (?, ?)", {key(++row), id});
        tr.commit();
    }

    // The animal's rows of one table of the folder as text, in key order. For the pasture
    // records: those in which the animal has a stay in that folder.
    static QStringList rowsOf(const QString& folder, const QString& table, const QString& animalID)
    {
        const QString base = ts::baseTableName(table);
        ts::Database db(ts::Session::instance(), QString(), folder);
        const QString where = base.compare("PastureRecords", Qt::CaseInsensitive) == 0 ? QStringLiteral(
                                  "\"Pasture Records ID\" IN (SELECT \"Pasture Records ID\" FROM \"AnimalsPastured\" "
                                  "WHERE \"Animal ID\" = ?1)")
                              : base.compare("EPDComparisons", Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("\"Animal_ID1\" = ?1 OR \"Animal_ID2\" = ?1")
                                  : QStringLiteral("\"Animal ID\" = ?1");
        ts::Statement st(db, QStringLiteral("SELECT * FROM \"%1\" WHERE %2 ORDER BY 1").arg(base, where));
        st.bind(1, animalID);
        QStringList rows;
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.isNull(c) ? QStringLiteral("<null>") : st.text(c));
            rows << row.join('|');
        }
        return rows;
    }

    // The animal's rows of all thirteen tables, table by table.
    static QStringList animal(const QString& folder, const QString& animalID)
    {
        QStringList out;
        for (const char* table : MoveCopyTables()) {
            out << QStringLiteral("# ") + QString::fromLatin1(table);
            out << rowsOf(folder, QString::fromLatin1(table), animalID);
        }
        return out;
    }

    static qint64 count(const QString& folder, const QString& sql, const QVariantList& values = {})
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        return db.scalar(sql, values).toLongLong();
    }

protected:
    QString source;
    QString dest;
};
