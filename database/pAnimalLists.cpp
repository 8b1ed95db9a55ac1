/*
 * Fills the Available animal query and moves animals into and out of the Selected list for the
 * list wizards. Statements that read both stores run on the herd connection with the local store
 * attached under the alias: runLoader attaches it whenever a loader adds the not-selected filter,
 * AddSelectedAnimals attaches it before its insert, and DetachLocalTables lets it go. Each loader
 * builds its SQL text from the flags, binds date limits as values, then closes, re-sets and
 * reopens the query, turning any exception into a logged failure and false. Adding copies the
 * shared fields in one INSERT...SELECT driven by a JSON array of keys; removing deletes on the
 * local connection alone; both then re-read the Selected table.
 */
#include "database/pAnimalLists.h"

#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/pVRKCommon.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace ts = Platform::TableStore;

namespace {

QString alias()
{
    return QString::fromLatin1(LocalTablesAlias);
}

// The open local database's own folder wins; GetLocalFolder is used when the module, its local
// database or that folder is missing.
QString localFolder()
{
    if (DM_Livestock && DM_Livestock->dbLocal && !DM_Livestock->dbLocal->folder().isEmpty())
        return DM_Livestock->dbLocal->folder();
    return GetLocalFolder();
}

// The file the alias is attached to on this connection, empty when it is not attached.
QString attachedFile(ts::Database& db)
{
    return db.scalar(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = ?"), {alias()}).toString();
}

QString selectedTable()
{
    // Gives VRKLocal."SelectedAnimals", which a statement can only name while the alias is
    // attached to its connection.
    return QStringLiteral("%1.\"SelectedAnimals\"").arg(alias());
}

// "AND|WHERE (l."Animal ID" NOT IN (SELECT "Animal ID" FROM VRKLocal."SelectedAnimals"))"
QString notSelected()
{
    // The clause names the Livestockdata alias, so it fits only statements that alias the animals
    // table that way; every loader that appends it also passes true to runLoader, which attaches
    // the local store first.
    return QStringLiteral(
               "(Livestockdata.\"Animal ID\" NOT IN (SELECT SelectedAnimals.\"Animal ID\" FROM %1 SelectedAnimals))")
        .arg(selectedTable());
}

// A date limit (month/day/year, or ISO) as the stored ISO text; empty stays empty.
// Throws on a text that is no date.
QString isoDate(const QString& text)
{
    // Example: "3/7/2021" parses with M/d/yyyy as 7 March 2021 and becomes "2021-03-07";
    // "2021-03-07" fails that format and passes as ISO. The limits are compared as text in SQL,
    // which orders dates correctly only in this form.
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QDate d = QDate::fromString(t, QStringLiteral("M/d/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(t, Qt::ISODate);
    if (!d.isValid())
        throw ts::StoreError(ts::StoreError::Kind::Usage, QString(), QStringLiteral("load the animals"),
                             QStringLiteral("not a date: %1").arg(t));
    return d.toString(Qt::ISODate);
}

// Closes the query, gives it the statement and its values, attaches the local store to
// its database when the statement reads the Selected list, opens it.
void runLoader(ts::Query* query, const QString& sql, const QVariantList& values, bool readsSelected)
{
    if (!query)
        throw ts::StoreError(ts::StoreError::Kind::Usage, QString(), QStringLiteral("load the animals"),
                             QStringLiteral("no query"));
    // The query is closed before its statement and values are replaced, so open below runs the new
    // text rather than keeping the old result.
    query->close();
    query->setSql(sql);
    query->setParams(values);
    ts::Database* db = query->database();
    if (!db)
        throw ts::StoreError(ts::StoreError::Kind::MissingFolder, query->name(), QStringLiteral("load the animals"),
                             QStringLiteral("no herd database"));
    // The attachment has to exist before open, because the statement names
    // VRKLocal."SelectedAnimals".
    if (readsSelected)
        AttachLocalTables(*db);
    query->open();
}

// Every key is written as text into a compact array, e.g. 12 and "A7" give ["12","A7"]; json_each
// then yields them with keys 0, 1 in this order.
QString idsAsJson(const QVariantList& ids)
{
    QJsonArray array;
    for (const QVariant& id : ids)
        array.append(id.toString());
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The fields that both the herd's animals table and the Selected list have, quoted.
QStringList sharedFields(ts::Database& herd, ts::Database& local)
{
    // Names match without regard to case, but the Selected table's spelling and order are kept and
    // any double quote is doubled. Example: Selected "Tag No", "Animal ID", "Note" against animals
    // "tag no", "Animal ID" gives "Tag No" and "Animal ID"; Note is left to its default.
    const ts::TableDef from = herd.tableDef(QStringLiteral("LivestockData"));
    const ts::TableDef to = local.tableDef(QStringLiteral("SelectedAnimals"));
    QStringList names;
    for (const ts::FieldDef& f : to.fields)
        for (const ts::FieldDef& g : from.fields)
            if (f.name.compare(g.name, Qt::CaseInsensitive) == 0) {
                names << QStringLiteral("\"%1\"").arg(
                    QString(f.name).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
                break;
            }
    return names;
}

// %1 fills both places, and \r\n breaks the message into two lines.
void showNothingHighlighted(const QString& list, const QString& button)
{
    Platform::messages().showInformation(
        QStringLiteral("No animals are highlighted in the %1 list.\r\n"
                       "Please highlight the appropriate record(s) in the %1 list by holding the Ctrl key and "
                       "clicking on them then press the %2 button.")
            .arg(list, button));
}

void refreshSelected(ts::Table* selected)
{
    // A closed table is left alone; it reads the current rows when it is opened.
    if (selected && selected->isActive())
        selected->refresh();
}

QString countCaption(const QString& words, const ts::DataSet* dataSet)
{
    // A missing or closed dataset gives "Selected Animals (0)" rather than an error.
    const int n = dataSet && dataSet->isActive() ? dataSet->recordCount() : 0;
    return QStringLiteral("%1 (%2)").arg(words).arg(n);
}

} // namespace

void AttachLocalTables(ts::Database& herd)
{
    const QString file = QDir(localFolder()).filePath(QString::fromLatin1(ts::StoreFileName));
    const QString attached = attachedFile(herd);
    // Paths are compared after canonicalFilePath, so two spellings of the same file count as one
    // attachment.
    if (!attached.isEmpty()) {
        // A herd connection kept open while another herd was current keeps its attachment
        // when the local tables are laid out again (Quick Entry, the pasture wizard): it
        // would go on reading the deleted file's Selected list, never emptied again.
        if (QFileInfo(attached).canonicalFilePath() == QFileInfo(file).canonicalFilePath()
            && !herd.attachedFileReplaced(alias()))
            return;
        herd.detach(alias());
    }
    // The folder is attached, not the file path built above; that path serves only to compare with
    // the current attachment.
    herd.attachFolder(alias(), localFolder());
}

void DetachLocalTables()
{
    // Any failure inside is logged with this reason and swallowed; a missing or closed herd
    // connection returns without work.
    Platform::quietly("pAnimalLists", "the local tables stay attached until the herd is closed", [&] {
        if (!DM_Livestock || !DM_Livestock->dbLivestock || !DM_Livestock->dbLivestock->isOpen())
            return;
        ts::Database& herd = *DM_Livestock->dbLivestock;
        // Detaching happens only when the alias is attached, so an unattached connection is not
        // touched.
        if (!attachedFile(herd).isEmpty())
            herd.detach(alias());
    });
}

bool LoadAvailableAnimals(ts::Query* query, bool restrict, bool includeDead, bool includeSold)
{
    try {
        // With restrict false the statement has no WHERE and no order, and runLoader gets false,
        // so the Selected list is not read and nothing is attached.
        QString sql = QStringLiteral("SELECT Livestockdata.* FROM \"LivestockData\" Livestockdata");
        if (restrict) {
            QStringList where;
            // An empty flag is "N": the animal is not dead, not sold.
            if (!includeDead)
                where << QStringLiteral("(Livestockdata.\"Dead\" IS NOT 'Y')");
            if (!includeSold)
                where << QStringLiteral("(Livestockdata.\"Sold\" IS NOT 'Y')");
            where << notSelected();
            // Example: includeDead true, includeSold false gives WHERE (Sold IS NOT 'Y') AND (the
            // not-selected clause).
            sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        }
        runLoader(query, sql, {}, restrict);
        return true;
    } catch (...) {
        Platform::reportFailure("LoadAvailableAnimals", QStringLiteral("Error: cannot Load Animals Available."), false);
        return false;
    }
}

bool LoadUnpasturedAnimals(ts::Query* query, bool excludeSelected)
{
    try {
        // An animal with any stay that has no move-out date is left out. The inner IS NOT NULL
        // keeps NULL keys out of the NOT IN list, where one NULL would make the test fail for
        // every animal.
        QString sql = QStringLiteral(
            "SELECT Livestockdata.* FROM \"LivestockData\" Livestockdata "
            "WHERE (Livestockdata.\"Animal ID\" NOT IN ("
            "SELECT AnimalsPastured.\"Animal ID\" FROM \"AnimalsPastured\" AnimalsPastured "
            "WHERE (AnimalsPastured.\"Date Moved Out\" IS NULL) AND (AnimalsPastured.\"Animal ID\" IS NOT NULL)))");
        if (excludeSelected)
            sql += QStringLiteral(" AND ") + notSelected();
        sql += QStringLiteral(" ORDER BY Livestockdata.\"Tag No\", Livestockdata.\"Date of Birth\"");
        runLoader(query, sql, {}, excludeSelected);
        return true;
    } catch (...) {
        Platform::reportFailure("LoadUnpasturedAnimals", QStringLiteral("Error: cannot Load Animals Available."),
                                false);
        return false;
    }
}

bool LoadPasturedAnimals(ts::Query* query, const QString& pastureRecordsID, const QString& fromDate,
                         const QString& toDate, bool excludeSelected, bool openStaysOnly)
{
    try {
        // The inner join gives one row per stay, so an animal with several stays in this record
        // appears once per stay.
        QString sql = QStringLiteral(
            "SELECT Livestockdata.* FROM \"AnimalsPastured\" Animalspastured "
            "INNER JOIN \"LivestockData\" Livestockdata ON (Animalspastured.\"Animal ID\" = Livestockdata.\"Animal ID\") "
            "WHERE (Animalspastured.\"Pasture Records ID\" = ?)");
        // Values are appended in the order their ? marks are added below. Example: fromDate
        // "1/5/2022" and no toDate give {pastureRecordsID, "2022-01-05"}.
        QVariantList values{pastureRecordsID};
        const QString from = isoDate(fromDate);
        const QString to = isoDate(toDate);
        if (!from.isEmpty()) {
            sql += QStringLiteral(" AND (Animalspastured.\"Date Moved In\" >= ?)");
            values << from;
        }
        // A stay that has not ended is still within any upper limit.
        if (!to.isEmpty()) {
            sql += QStringLiteral(
                " AND ((Animalspastured.\"Date Moved Out\" IS NULL) OR (Animalspastured.\"Date Moved Out\" <= ?))");
            values << to;
        }
        // With openStaysOnly the toDate clause can no longer drop a row, because every remaining
        // stay has no move-out date.
        if (openStaysOnly)
            sql += QStringLiteral(" AND (Animalspastured.\"Date Moved Out\" IS NULL)");
        if (excludeSelected)
            sql += QStringLiteral(" AND ") + notSelected();
        sql += QStringLiteral(" ORDER BY Livestockdata.\"Tag No\", Livestockdata.\"Date of Birth\"");
        runLoader(query, sql, values, excludeSelected);
        return true;
    } catch (...) {
        Platform::reportFailure("LoadPasturedAnimals", QStringLiteral("Error: cannot Load Animals Pastured."), false);
        return false;
    }
}

bool AddSelectedAnimals(const QVariantList& highlightedIDs, ts::Table* selected)
{
    if (!selected)
        return false;
    // No key gives the message and true, with no table change and no wait cursor.
    if (highlightedIDs.isEmpty()) {
        showNothingHighlighted(QStringLiteral("Available"), QStringLiteral("Add"));
        return true;
    }
    Platform::WaitCursor wait;
    try {
        if (!DM_Livestock || !DM_Livestock->dbLivestock || !selected->database())
            return false;
        ts::Database& herd = *DM_Livestock->dbLivestock;
        // A pending edit is stored first, so the insert's NOT IN test and the refresh below see
        // that row.
        if (selected->isEditing())
            selected->post();
        AttachLocalTables(herd);
        const QString fields = sharedFields(herd, *selected->database()).join(QStringLiteral(", "));
        QStringList fromAnimal;
        // Each shared field gets the Livestockdata prefix for the SELECT side, in the same order
        // as the column list.
        for (const QString& f : fields.split(QStringLiteral(", ")))
            fromAnimal << QStringLiteral("Livestockdata.") + f;
        // One statement in the order the rows were highlighted; an animal already in the
        // list is left out here rather than failing on its key, so any failure is a real one.
        herd.execute(
            QStringLiteral(
                "INSERT INTO %1 (%2) SELECT %3 FROM json_each(?) Highlighted "
                "INNER JOIN \"LivestockData\" Livestockdata ON Livestockdata.\"Animal ID\" = Highlighted.value "
                "WHERE Livestockdata.\"Animal ID\" NOT IN (SELECT \"Animal ID\" FROM %1) "
                "GROUP BY Livestockdata.\"Animal ID\" ORDER BY MIN(Highlighted.key)")
                .arg(selectedTable(), fields, fromAnimal.join(QStringLiteral(", "))),
            {idsAsJson(highlightedIDs)});
        refreshSelected(selected);
        return true;
    } catch (...) {
        // Any exception is logged here and shown to no one; the caller decides what the user sees
        // from false.
        Platform::loggedQuietly("AddSelectedAnimals", "the caller gets the animals as not added");
        return false;
    }
}

// Runs on the local connection alone, so no attachment is needed; keys not in the list delete
// nothing.
bool RemoveSelectedAnimals(const QVariantList& highlightedIDs, ts::Table* selected)
{
    if (!selected)
        return false;
    if (highlightedIDs.isEmpty()) {
        showNothingHighlighted(QStringLiteral("Selected"), QStringLiteral("Remove"));
        return true;
    }
    Platform::WaitCursor wait;
    try {
        ts::Database* local = selected->database();
        if (!local)
            return false;
        // A pending edit is discarded, not stored, before the rows are deleted.
        if (selected->isEditing())
            selected->cancel();
        local->execute(
            QStringLiteral("DELETE FROM \"SelectedAnimals\" WHERE \"Animal ID\" IN (SELECT value FROM json_each(?))"),
            {idsAsJson(highlightedIDs)});
        refreshSelected(selected);
        return true;
    } catch (...) {
        Platform::loggedQuietly("RemoveSelectedAnimals", "the caller gets the animals as not removed");
        return false;
    }
}

// Both captions share countCaption, so a closed query shows a count of 0.
QString AvailableAnimalsCaption(const ts::DataSet* available)
{
    return countCaption(QStringLiteral("Available Animals"), available);
}

QString SelectedAnimalsCaption(const ts::DataSet* selected)
{
    return countCaption(QStringLiteral("Selected Animals"), selected);
}
