#include "database/upgrade/pUpgradeSteps.h"

#include "database/pCommonDB.h"
#include "database/pCommonZip.h"
#include "database/pMostRecentWeights.h"
#include "database/pVRKCommon.h"
#include "database/upgrade/UpgradeSupport.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Clock.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Failure.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Platform::TableStore;
using Upgrade::ContactLine;
using Upgrade::CRLF;

namespace {

const QString kSource = QStringLiteral("pUpdateVRK");
const QString kAnimals = QStringLiteral("LivestockData.DB");

// "" and NULL alike: stores written by older programs may hold empty text.
QString blank(const QString& column)
{
    return QStringLiteral("(%1 IS NULL OR %1 = '')").arg(quoteIdentifier(column));
}

// The number of animals, after which the step's progress window shows; 0: nothing to do.
int startAnimalStep(Database& db, const QString& text)
{
    const int animals = int(db.rowCount(kAnimals));
    if (animals > 0)
        ShowProgressBar(text, animals);
    return animals;
}

void finishProgress(int steps)
{
    for (int i = 0; i < steps; ++i)
        StepProgressBar();
}

// Deletes every file of the folder (not its sub-folders); the folder's store is closed
// first. An empty folder is fine.
bool emptyFolder(const QString& folder)
{
    Session::instance().closeFolder(Upgrade::WithoutSeparator(folder));
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files) {
        if (QFile::remove(file.absoluteFilePath()))
            continue;
        QFile::setPermissions(file.absoluteFilePath(), file.permissions() | QFileDevice::WriteOwner);
        if (!QFile::remove(file.absoluteFilePath()))
            return false;
    }
    return true;
}

// Every row of the source table appended to the destination table (both datasets).
bool copyAllRows(const QString& sourceFolder, const QString& destinationFolder, const QString& table)
{
    Table source(Upgrade::WithoutSeparator(sourceFolder), table);
    Table destination(Upgrade::WithoutSeparator(destinationFolder), table);
    source.open();
    destination.open();
    return CopyTableData(&source, &destination, 0, false, false, false);
}

} // namespace

bool SetLivestockDefaults(const QString& folder)
{
    Upgrade::ProgressCloser closer;
    try {
        Database& db = Upgrade::FolderStore(folder);
        const int animals = startAnimalStep(db, QStringLiteral("Updating default values in the Livestock table..."));
        if (animals == 0)
            return true;
        QStringList sets;
        for (const char* flag : {"Purchased", "Sold", "Twin", "Replacement"})
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN 'N' ELSE %1 END")
                        .arg(quoteIdentifier(QString::fromLatin1(flag)), blank(QString::fromLatin1(flag)));
        for (const char* flag : {"Show In Reports", "Show In Lists"})
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN 'Y' ELSE %1 END")
                        .arg(quoteIdentifier(QString::fromLatin1(flag)), blank(QString::fromLatin1(flag)));
        // An animal recorded as dead without a date of death stays dead.
        sets << QStringLiteral("\"Dead\" = CASE WHEN NOT %1 THEN 'Y' WHEN upper(trim(\"Dead\")) = 'Y' THEN 'Y' "
                               "ELSE 'N' END")
                    .arg(blank(QStringLiteral("Date of Death")));
        db.execute(QStringLiteral("UPDATE \"LivestockData\" SET ") + sets.join(QStringLiteral(", ")));
        finishProgress(animals);
        return true;
    } catch (...) {
        Platform::reportFailure("SetLivestockDefaults",
                                QStringLiteral("Error 160: cannot set the defaults in the Livestock table."));
        return false;
    }
}

bool FillParentTagNos(const QString& folder)
{
    Upgrade::ProgressCloser closer;
    try {
        Database& db = Upgrade::FolderStore(folder);
        const int animals = startAnimalStep(db, QStringLiteral("Updating the Dam and Sire Tag Numbers..."));
        if (animals == 0)
            return true;
        // The tag of every animal that has one, by its key as stored (no affinity: keys of
        // either kind are compared as the animals table compares them), small enough to be
        // looked up in memory instead of in the animals table once per parent.
        db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.\"upgrade_tags\""));
        db.execute(QStringLiteral("CREATE TEMP TABLE \"upgrade_tags\" (id PRIMARY KEY, tag) WITHOUT ROWID"));
        db.execute(QStringLiteral("INSERT OR IGNORE INTO temp.\"upgrade_tags\" SELECT \"Animal ID\", \"Tag No\" "
                                  "FROM \"LivestockData\" WHERE \"Animal ID\" IS NOT NULL AND \"Tag No\" <> ''"));
        // Both parents in one pass over the animals: each row is written once. The parent by
        // its key, exactly; a parent without a tag number gives nothing. A parent is looked
        // up once to set its tag (coalesce keeps the stored one), not a second time to ask
        // whether it has one.
        QStringList sets, due;
        for (const auto& [tag, id] : {std::pair{"Sire Tag No", "Sire ID"}, std::pair{"Dam Tag No", "Dam ID"}}) {
            const QString tagColumn = quoteIdentifier(QString::fromLatin1(tag));
            const QString parentTag = QStringLiteral("(SELECT p.tag FROM temp.\"upgrade_tags\" p "
                                                     "WHERE p.id = \"LivestockData\".%1)")
                                          .arg(quoteIdentifier(QString::fromLatin1(id)));
            const QString wanted =
                QStringLiteral("(%1 AND NOT %2)").arg(blank(QString::fromLatin1(tag)), blank(QString::fromLatin1(id)));
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN coalesce(%3, %1) ELSE %1 END")
                        .arg(tagColumn, wanted, parentTag);
            due << QStringLiteral("(%1 AND %2 IS NOT NULL)").arg(wanted, parentTag);
        }
        db.execute(QStringLiteral("UPDATE \"LivestockData\" SET %1 WHERE %2")
                       .arg(sets.join(QStringLiteral(", ")), due.join(QStringLiteral(" OR "))));
        db.execute(QStringLiteral("DROP TABLE temp.\"upgrade_tags\""));
        finishProgress(animals);
        return true;
    } catch (...) {
        Platform::reportFailure("FillParentTagNos",
                                QStringLiteral("Error 170: cannot update the Dam and Sire Tag Numbers."));
        return false;
    }
}

bool FillMostRecentWeights(const QString& folder, QStringList& notes)
{
    Upgrade::ProgressCloser closer;
    try {
        Database& db = Upgrade::FolderStore(folder);
        const int count = startAnimalStep(db, QStringLiteral("Updating the most recent weights..."));
        if (count == 0)
            return true;
        auto number = [](const Statement& st, int c) {
            return st.isNull(c) ? std::optional<double>() : std::optional<double>(st.real(c));
        };
        QList<MostRecentWeightRow> animals;
        animals.reserve(count);
        {
            Statement read(db, QStringLiteral("SELECT rowid, \"Animal ID\", \"Tag No\", \"Birth Weight\", "
                                              "\"Weaning Weight\", \"Yearling Weight\", \"Most Recent Weight\" "
                                              "FROM \"LivestockData\""));
            while (read.step())
                animals.append({read.integer(0), read.text(1), read.text(2), number(read, 3), number(read, 4),
                                number(read, 5), number(read, 6)});
        }
        // One transaction for the whole herd rather than one for each animal's row; an animal
        // that fails leaves the others written.
        RunKeepingWrites(db, [&] {
            MostRecentWeightWriter writer(db, true);
            for (const MostRecentWeightRow& a : animals) {
                try {
                    writer.write(a);
                } catch (...) {
                    Platform::loggedQuietly("FillMostRecentWeights", "named in the upgrade notes");
                    // One animal whose weight cannot be worked out does not hold up every
                    // later opening of the database: it is named in the log.
                    notes << QStringLiteral("Error 180: cannot update the most recent weight for Tag No: ") + a.tagNo;
                }
                StepProgressBar();
            }
        });
        return true;
    } catch (...) {
        Platform::reportFailure(
            "FillMostRecentWeights",
            QStringLiteral("Error 190: cannot update the most recent weight for the current animal."));
        return false;
    }
}

namespace {

// The herd's breeding-methods list replaced by the shipped one when it has no row. The
// archive is extracted whole into a scratch folder first: a failed extraction leaves the
// herd's list as it was.
void fillBreedingMethods(Database& db, const QString& folder)
{
    const QString list = QStringLiteral("BreedingMethodList.DB");
    try {
        if (db.hasTable(list) && db.rowCount(list) > 0)
            return;
        QTemporaryDir scratch(GetTempFolder() + QStringLiteral("BreedingMethods-XXXXXX"));
        const QString archive =
            GetUpdateCommonTablesFolder() + Platform::pathSeparator() + QStringLiteral("BreedingMethodsList.zip");
        const Platform::Outcome unzipped =
            scratch.isValid() ? UnzipAll(scratch.path(), archive) : Platform::Outcome::refused();
        if (!unzipped) {
            ShowError(QStringLiteral("Error 192c: cannot add the default values to the breeding methods list."),
                      kSource, unzipped);
            return;
        }
        try {
            Database& shipped = Upgrade::FolderStore(scratch.path());
            const TableDef def = shipped.tableDef(list);
            db.dropTable(list);
            db.createTable(def);
            const bool copied = copyAllRows(scratch.path(), folder, list);
            Session::instance().closeFolder(scratch.path());
            if (!copied)
                throw StoreError(StoreError::Kind::Usage, list, QStringLiteral("copy the rows"), QString());
        } catch (...) {
            Session::instance().closeFolder(scratch.path());
            Platform::reportFailure("fillBreedingMethods",
                                    QStringLiteral("Error 192b: cannot initialize the breeding methods list."));
        }
    } catch (...) {
        Platform::reportFailure(
            "fillBreedingMethods",
            QStringLiteral("Error 192d: cannot add the default values to the breeding methods list."));
    }
}

} // namespace

bool MoveBreedingInfo(const QString& folder)
{
    Upgrade::ProgressCloser closer;
    try {
        Database& db = Upgrade::FolderStore(folder);
        fillBreedingMethods(db, folder);
        const int animals = startAnimalStep(db, QStringLiteral("Updating the breeding information..."));
        if (animals == 0)
            return true;
        // A breeding row keyed by the cow's own key, the field defaults as a new row gets them.
        QString calved = QStringLiteral("NULL");
        const TableDef breeding = db.tableDef(QStringLiteral("BreedingData.DB"));
        const int calvedField = breeding.fieldIndex(QStringLiteral("Calved"));
        QVariantList values;
        if (calvedField >= 0 && !breeding.fields[calvedField].defaultValue.isEmpty()) {
            calved = QStringLiteral("?");
            values << breeding.fields[calvedField].defaultValue;
        }
        db.execute(
            QStringLiteral("INSERT INTO \"BreedingData\" (\"BreedingDataID\", \"Animal ID\", \"BreedingDate\", "
                           "\"LastDateExposed\", \"DueDate\", \"BredToSireTagNo\", \"BredToSireID\", \"Calved\") "
                           "SELECT a.\"Animal ID\", a.\"Animal ID\", a.\"Date Bred\", a.\"Date Bred\", "
                           "a.\"Expected Calving Date\", NULLIF(a.\"Bred To Sire Tag No\", ''), "
                           "NULLIF(a.\"Bred To Sire ID\", ''), %1 FROM \"LivestockData\" a "
                           "WHERE a.\"Sex\" = 'F' AND NOT %2 AND NOT %3 AND NOT EXISTS "
                           "(SELECT 1 FROM \"BreedingData\" b WHERE b.\"Animal ID\" = a.\"Animal ID\" "
                           "COLLATE NOCASE AND b.\"Animal ID\" = a.\"Animal ID\")")
                .arg(calved, QStringLiteral("(a.\"Date Bred\" IS NULL OR a.\"Date Bred\" = '')"),
                     QStringLiteral("(a.\"Expected Calving Date\" IS NULL OR a.\"Expected Calving Date\" = '')")),
            values);
        finishProgress(animals);

        // The calved flags go to this database: a dam's breeding rows before the birth of
        // her latest calf (SetCalvedStatus for every calf, in one statement).
        ShowProgressBar(QStringLiteral("Updating the calved status..."), animals);
        db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.\"upgrade_births\""));
        db.execute(
            QStringLiteral("CREATE TEMP TABLE \"upgrade_births\" (dam TEXT PRIMARY KEY, born TEXT) WITHOUT ROWID"));
        db.execute(QStringLiteral("INSERT INTO temp.\"upgrade_births\" SELECT \"Dam ID\", MAX(\"Date of Birth\") "
                                  "FROM \"LivestockData\" WHERE \"Dam ID\" <> '' AND \"Dam ID\" <> '-1' "
                                  "AND \"Date of Birth\" <> '' GROUP BY \"Dam ID\""));
        db.execute(QStringLiteral("UPDATE \"BreedingData\" SET \"Calved\" = 'Y' WHERE EXISTS (SELECT 1 FROM "
                                  "temp.\"upgrade_births\" c WHERE c.dam = \"BreedingData\".\"Animal ID\" "
                                  "AND (\"BreedingData\".\"BreedingDate\" < c.born "
                                  "OR \"BreedingData\".\"LastDateExposed\" < c.born))"));
        db.execute(QStringLiteral("DROP TABLE temp.\"upgrade_births\""));
        finishProgress(animals);
        return true;
    } catch (...) {
        Platform::reportFailure(
            "MoveBreedingInfo",
            QStringLiteral("Error 195: cannot update the breeding information for the current animal."));
        return false;
    }
}

namespace {

// The characters a text's trimming drops (QChar::isSpace), for the engine's trim().
QString spaceCharacters()
{
    QString spaces;
    for (char16_t c = 0; c < 0x3001; ++c)
        if (QChar(c).isSpace())
            spaces += QChar(c);
    return spaces;
}

} // namespace

bool SetNewFieldDefaults(const QString& folder)
{
    Upgrade::ProgressCloser closer;
    try {
        Database& db = Upgrade::FolderStore(folder);
        const int animals = startAnimalStep(db, QStringLiteral("Updating the defaults to the new fields..."));
        if (animals == 0)
            return true;
        // What the record rule (SetDerivedFields) gives an animal edited and saved, for every
        // animal in one statement: ?1 the characters trimmed, ?2 the time of the change.
        // A text is blank when nothing but spaces; a date when it gives no day.
        auto text = [](const char* column) { return quoteIdentifier(QString::fromLatin1(column)); };
        auto blank = [&](const char* column) {
            return QStringLiteral("(%1 IS NULL OR trim(%1, ?1) = '')").arg(text(column));
        };
        auto day = [&](const char* column) { return storedDaySql(text(column)); };
        // A whole number as the field reads it: a fraction rounded, a text that is none 0.
        auto whole = [&](const char* column) {
            return QStringLiteral("CASE typeof(%1) WHEN 'null' THEN NULL WHEN 'integer' THEN %1 "
                                  "WHEN 'real' THEN CAST(round(%1) AS INTEGER) ELSE 0 END")
                .arg(text(column));
        };
        const QString sex = QStringLiteral("coalesce(trim(\"Sex\", ?1), '')");
        QStringList sets;
        sets << QStringLiteral("\"Date Last Modified\" = ?2");
        // An animal marked dead stays dead; one with a date of death is dead.
        sets << QStringLiteral("\"Dead\" = CASE WHEN upper(trim(\"Dead\", ?1)) = 'Y' OR %1 IS NOT NULL THEN 'Y' "
                               "ELSE 'N' END")
                    .arg(day("Date of Death"));
        for (const char* flag : {"Twin", "Replacement", "Culled", "Orphan"})
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN 'N' ELSE %1 END").arg(text(flag), blank(flag));
        sets << QStringLiteral("\"MonthOfBirth\" = CAST(substr(%1, 6, 2) AS INTEGER)").arg(day("Date of Birth"))
             << QStringLiteral("\"YearOfBirth\" = CAST(substr(%1, 1, 4) AS INTEGER)").arg(day("Date of Birth"));
        sets << QStringLiteral("\"Image Number\" = CASE %1 WHEN 'F' THEN 0 WHEN '' THEN 4 WHEN 'B' THEN 3 "
                               "WHEN 'M' THEN 1 WHEN 'S' THEN 2 ELSE \"Image Number\" END")
                    .arg(sex);
        // A female's expected calving date: the breeding date plus the gestation period, else
        // the pregnancy check's date plus the gestation period less the days from conception.
        const QString gestation = whole("Gestation Period");
        sets << QStringLiteral("\"Expected Calving Date\" = CASE WHEN %1 <> 'F' THEN \"Expected Calving Date\" "
                               "WHEN %2 IS NOT NULL AND %3 IS NOT NULL THEN date(%2, (%3) || ' days') "
                               "WHEN %4 IS NOT NULL AND %5 IS NOT NULL AND %3 IS NOT NULL "
                               "THEN date(%4, ((%3) - (%5)) || ' days') END")
                    .arg(sex, day("Date Bred"), gestation, day("Date Preg Checked"), whole("Days From Conception"));
        for (const auto& [flag, date] : {std::pair{"Purchased", "Date Purchased"}, std::pair{"Sold", "Date Sold"}})
            sets << QStringLiteral("%1 = CASE WHEN %2 IS NOT NULL THEN 'Y' ELSE %1 END").arg(text(flag), day(date));
        const QVariantList values{spaceCharacters(), Platform::currentDateTime()};
        db.execute(QStringLiteral("UPDATE \"LivestockData\" SET ") + sets.join(QStringLiteral(", ")), values);
        // The parents apart, on the animals without one: each parent written moves its entry
        // in the parent's index.
        QStringList parents, due;
        for (const char* parent : {"Dam ID", "Sire ID"}) {
            parents << QStringLiteral("%1 = CASE WHEN %2 THEN '-1' ELSE %1 END").arg(text(parent), blank(parent));
            due << blank(parent);
        }
        db.execute(QStringLiteral("UPDATE \"LivestockData\" SET %1 WHERE %2")
                       .arg(parents.join(QStringLiteral(", ")), due.join(QStringLiteral(" OR "))),
                   values.mid(0, 1));
        finishProgress(animals);
        return true;
    } catch (...) {
        Platform::reportFailure("SetNewFieldDefaults",
                                QStringLiteral("Error 190a: cannot set the defaults to the new fields."));
        return false;
    }
}

bool AddNewListTables(const QString& folder)
{
    Upgrade::ProgressCloser closer;
    const QString tempLists = GetTempListsFolder();
    if (!emptyFolder(tempLists)) {
        ShowError(QStringLiteral("Error 200: cannot initialize the temporary lists folder: ") + tempLists + CRLF
                      + ContactLine,
                  kSource);
        return false;
    }
    if (const Platform::Outcome unzipped =
            UnzipAll(tempLists, GetCommonFolder() + Platform::pathSeparator() + QStringLiteral("EmptyTables.zip"));
        !unzipped) {
        ShowError(QStringLiteral("Error 210: cannot extract the file to the temporary lists folder: ") + tempLists
                      + CRLF + ContactLine,
                  kSource, unzipped);
        return false;
    }
    QStringList tables;
    if (!ListTables(Upgrade::WithoutSeparator(tempLists), tables)) {
        ShowError(QStringLiteral("Error 220: cannot get a list of tables in the temporary lists folder: ") + tempLists
                      + CRLF + ContactLine,
                  kSource);
        return false;
    }
    if (tables.isEmpty()) {
        ShowError(QStringLiteral("Error 230: tables are missing from the temporary lists folder: ") + tempLists + CRLF
                      + ContactLine,
                  kSource);
        return false;
    }
    bool ok = true;
    try {
        Database& herd = Upgrade::FolderStore(folder);
        ShowProgressBar(QStringLiteral("Updating new list tables..."), int(tables.size()));
        for (const QString& table : tables) {
            // A list whose rows could not be copied is reported: the step has failed.
            if (table.contains(QLatin1String("List"), Qt::CaseInsensitive) && herd.rowCount(table) == 0
                && !copyAllRows(tempLists, folder, table)) {
                ShowError(QStringLiteral("Error: cannot copy the default values of the list: \"") + table
                              + QStringLiteral("\"") + CRLF + ContactLine,
                          kSource);
                ok = false;
                break;
            }
            StepProgressBar();
        }
    } catch (...) {
        Platform::loggedQuietly("AddNewListTables", "the caller gets the list tables as not added");
        ok = false;
    }
    Session::instance().closeFolder(Upgrade::WithoutSeparator(tempLists));
    return ok;
}

bool MergeCommonTables()
{
    Upgrade::ProgressCloser closer;
    const QString updates = GetUpdateCommonTablesFolder();
    const QString common = GetCommonFolder();
    QStringList tables;
    if (!QFileInfo(updates).isDir() || !ListTables(updates, tables)) {
        ShowError(QStringLiteral("Error 250: cannot get a list of tables in the update common tables folder: ")
                      + updates + CRLF + ContactLine,
                  kSource);
        return false;
    }
    if (tables.isEmpty()) {
        ShowError(QStringLiteral("Error 260: tables are missing from the update common tables folder: ") + updates
                      + CRLF + ContactLine,
                  kSource);
        return false;
    }
    try {
        ShowProgressBar(QStringLiteral("Updating common tables..."), int(tables.size()));
        for (const QString& table : tables) {
            Table update(updates, table);
            update.open();
            if (update.isEmpty()) {
                StepProgressBar();
                continue;
            }
            // Report rows without a file name go; rows whose file is missing stay (an
            // installation moved to another folder keeps its reports).
            if (table.compare(QLatin1String("ReportsList"), Qt::CaseInsensitive) == 0
                && !DeleteRecords(common, table, SqlCondition::isNull(QStringLiteral("Report Path"))))
                return false;
            Table target(common, table);
            target.open();
            if (!CopyTableData(&update, &target, 1, true, false, false)) {
                CloseProgressBar();
                ShowError(QStringLiteral("Error 270: cannot update common tables: ") + CRLF + ContactLine, kSource);
                return false;
            }
            StepProgressBar();
        }
        return true;
    } catch (...) {
        Platform::loggedQuietly("MergeCommonTables", "the caller gets the common tables as not merged");
        return false;
    }
}
