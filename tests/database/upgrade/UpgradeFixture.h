#pragma once
// A program installed in a temporary folder with one herd database "Older Herd" (prefix
// 0003) made from the shipped empty tables, and the means to give it an older shape:
// integer keys, a missing table, missing and misnamed indexes, missing fields and checks,
// animals without their flags. Every older store is made here, by the tests themselves.

#include "database/pCommonDB.h"
#include "database/pCommonZip.h"
#include "database/pDatabaseInfo.h"
#include "database/upgrade/dUpdateDatabases.h"
#include "tests/InstalledProgramFixture.h"

#include "platform/tablestore/TableStore.h"

#include <QDir>
#include <QFile>

#include <ostream>

namespace ts = Platform::TableStore;

// Texts in the messages of failed expectations.
inline std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}
inline std::ostream& operator<<(std::ostream& os, const QStringList& list)
{
    return os << list.join(QStringLiteral(" | ")).toStdString();
}

class UpgradeFixture : public InstalledProgram {
protected:
    void SetUp() override
    {
        InstalledProgram::SetUp();
        m_herd = path(QStringLiteral("Herd"));
        ASSERT_TRUE(UnzipAll(m_herd, path(QStringLiteral("Common/EmptyTables.zip"))));
        ts::Table list(path(QStringLiteral("Common")), QStringLiteral("Databases.db"));
        list.open();
        list.append();
        list.setValue(QStringLiteral("Description"), QStringLiteral("Older Herd"));
        list.setValue(QStringLiteral("Database Path"), m_herd);
        list.setValue(QStringLiteral("DatabasePrefix"), QStringLiteral("0003"));
        list.post();
    }

    ts::Database& herd() { return RequireDatabase(m_herd); }

    // Every ID field of every table a Long Integer holding the counter of its key
    // ("000000000000017" becomes 17), the way older programs kept their keys.
    void integerKeys()
    {
        ts::Database& db = herd();
        for (const QString& table : db.tables()) {
            ts::TableDef def = db.tableDef(table);
            bool any = false;
            for (ts::FieldDef& f : def.fields)
                if (f.name.contains(QLatin1String("ID"))) {
                    f = ts::FieldDef(f.name, ts::FieldType::LongInteger);
                    any = true;
                }
            if (any)
                db.restructure(table, def);
        }
    }

    // The older shape of the herd: integer keys, "Pictures.db" missing, "Custom.db"
    // without any index, the animals without "Orphan", without the default of "Dead",
    // with "SI_TagNo" under another name and without "SI_DamID".
    void olderShape()
    {
        integerKeys();
        ts::Database& db = herd();
        db.dropTable(QStringLiteral("Pictures.db"));
        ts::TableDef custom = db.tableDef(QStringLiteral("Custom.db"));
        custom.indexes.clear();
        db.restructure(QStringLiteral("Custom.db"), custom);
        ts::TableDef animals = db.tableDef(QStringLiteral("LivestockData.DB"));
        animals.fields.removeAt(animals.fieldIndex(QStringLiteral("Orphan")));
        animals.fields[animals.fieldIndex(QStringLiteral("Dead"))].defaultValue.clear();
        QList<ts::IndexDef> indexes;
        for (ts::IndexDef ix : animals.indexes) {
            if (ix.name == QLatin1String("SI_DamID"))
                continue;
            if (ix.name == QLatin1String("SI_TagNo"))
                ix.name = QStringLiteral("TagNoIndex");
            indexes << ix;
        }
        animals.indexes = indexes;
        db.restructure(QStringLiteral("LivestockData.DB"), animals);
    }

    // A few animals as an older program left them: keys 42 (a bred cow), 7 (a bull
    // recorded dead without a date), 43 (her calf by him, parents' tags empty), 44 (a
    // steer with a date of death, no dam), no flags; one weighing of the calf.
    void olderAnimals()
    {
        ts::Database& db = herd();
        db.execute(QStringLiteral(
            "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Dam ID\", \"Sire ID\", \"Date Bred\", "
            "\"Expected Calving Date\", \"Bred To Sire ID\", \"Bred To Sire Tag No\", \"Date of Birth\", "
            "\"Date of Death\", \"Dead\", \"Birth Weight\", \"Weaning Weight\") VALUES "
            "(42, 'C42', 'F', -1, -1, '2020-03-01', '2020-12-08', 7, 'B7', '2016-04-01', NULL, NULL, NULL, NULL), "
            "(7, 'B7', 'B', -1, -1, NULL, NULL, NULL, NULL, '2015-05-01', NULL, 'Y', NULL, 500), "
            "(43, 'K43', 'M', 42, 7, NULL, NULL, NULL, NULL, '2020-12-10', NULL, NULL, 35, NULL), "
            "(44, 'S44', 'S', -1, NULL, NULL, NULL, NULL, NULL, '2019-01-01', '2021-05-01', NULL, NULL, NULL)"));
        db.execute(QStringLiteral("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", "
                                  "\"Weight\") VALUES (90, 43, '2021-02-01', 80)"));
    }

    QString infoFile() const { return DatabaseInfoFilePath(m_herd); }
    QString logFile() const { return m_herd + QStringLiteral("/UpdateLogFile.txt"); }

    QString readLog() const
    {
        QFile f(logFile());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Every table's fields, checks, indexes and rows, to see whether anything changed.
    QStringList dump()
    {
        ts::Database& db = herd();
        QStringList out;
        for (const QString& table : db.tables()) {
            const ts::TableDef def = db.tableDef(table);
            QStringList fields;
            for (const ts::FieldDef& f : def.fields)
                fields << QStringLiteral("%1 %2 %3 %4 %5")
                              .arg(f.name)
                              .arg(int(f.type))
                              .arg(f.size)
                              .arg(f.required)
                              .arg(f.defaultValue);
            QStringList indexes;
            for (const ts::IndexDef& ix : def.indexes)
                indexes << ix.name + QLatin1Char('=') + ix.fieldsText();
            out << table + QStringLiteral(": ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" | ")
                       + indexes.join(QStringLiteral(", "));
            ts::Statement rows(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(ts::sqlTableName(table)));
            while (rows.step()) {
                QStringList values;
                for (int c = 0; c < rows.columnCount(); ++c)
                    values << (rows.isNull(c) ? QStringLiteral("<null>") : rows.text(c));
                out << QStringLiteral("  ") + values.join(QLatin1Char('|'));
            }
        }
        return out;
    }

    QString value(const QString& sql, const QVariantList& params = {})
    {
        const QVariant v = herd().scalar(sql, params);
        return v.isValid() && !v.isNull() ? v.toString() : QStringLiteral("<null>");
    }

    QStringList tempFiles() const { return QDir(path(QStringLiteral("Temp"))).entryList(QDir::Files); }

    QString m_herd;
};
