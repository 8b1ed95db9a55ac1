/*
 * Builds and keeps the BirthAverages table: one row per cow with her male and female calf counts
 * and comma-joined tag lists of all, dead, orphaned and culled calves, each cut to its field's
 * size in the store. UpdateBirthAverages reads the cows, then every calf of the herd in dam order,
 * tallies each dam in a hash, and empties and refills the table in one transaction.
 * UpdateDamBirthAverage redoes one cow's row. DamTally counts the same way for stored calves and
 * for calves a caller passes to CalculateDamBirthAverage. TDM_Views declares the module's datasets
 * and sets the global DM_Views.
 */
#include "calculations/dViews.h"

#include "calculations/pHerdSql.h"

#include "database/pCommonDB.h"

#include "platform/core/Clock.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableStore.h"

#include <QByteArray>
#include <QHash>

#include <string_view>
#include <vector>

using Platform::TableStore::Database;
using Platform::TableStore::Statement;
using Platform::TableStore::Transaction;

// Set by the TDM_Views constructor and cleared by its destructor only while it still points at
// that module.
TDM_Views* DM_Views = nullptr;

namespace {

// Set through SetViewsScreen. While it is null, a rebuild refreshes no screen.
ViewsScreenHooks* g_viewsScreen = nullptr;

// The inner join leaves out any averages row whose Animal_ID has no row in LivestockData.
// TotalCount is added in the query, not stored.
const QString kBirthAveragesSql = QStringLiteral(
    "SELECT Birthaverages.\"Animal_ID\", Birthaverages.\"DamTagNo\", Birthaverages.\"OffspringTagNos\", "
    "Birthaverages.\"MaleCount\", Birthaverages.\"FemaleCount\", "
    "(Birthaverages.\"MaleCount\" + Birthaverages.\"FemaleCount\") AS \"TotalCount\", Birthaverages.\"Group\", "
    "Birthaverages.\"DeadOffspringTagNos\", Birthaverages.\"OrphanOffspringTagNos\", "
    "Birthaverages.\"CulledOffspringTagNos\", Livestockdata.\"Comments\" "
    "FROM \"BirthAverages\" Birthaverages "
    "INNER JOIN \"LivestockData\" Livestockdata ON (Birthaverages.\"Animal_ID\" = Livestockdata.\"Animal ID\")");

// An aggregate with no GROUP BY, so it returns one row even when the table is empty.
const QString kTotalOffspringSql =
    QStringLiteral("SELECT SUM(Birthaverages.\"MaleCount\") + SUM(Birthaverages.\"FemaleCount\") AS \"TotalOffspring\" "
                   "FROM \"BirthAverages\" Birthaverages");

// The calves of every cow, in the order of the index on "Dam ID" (then their key).
const QString kOffspringSql =
    QStringLiteral("SELECT \"Dam ID\", \"Tag No\", \"Sex\", \"Date of Birth\", \"Dead\", \"Orphan\", \"Culled\" "
                   "FROM \"LivestockData\" WHERE \"Dam ID\" IS NOT NULL ORDER BY \"Dam ID\", \"Animal ID\"");

// The same for one cow, found through the case-insensitive index and held to her key.
const QString kOneDamOffspringSql = QStringLiteral(
    "SELECT \"Dam ID\", \"Tag No\", \"Sex\", \"Date of Birth\", \"Dead\", \"Orphan\", \"Culled\" "
    "FROM \"LivestockData\" WHERE \"Dam ID\" = ?1 COLLATE NOCASE AND \"Dam ID\" = ?1 ORDER BY \"Animal ID\"");

// Nine parameters, in the column order bindRow binds them.
const QString kInsertRowSql = QStringLiteral(
    "INSERT INTO \"BirthAverages\" (\"Animal_ID\", \"DamTagNo\", \"OffspringTagNos\", \"MaleCount\", "
    "\"FemaleCount\", \"Group\", \"DeadOffspringTagNos\", \"OrphanOffspringTagNos\", \"CulledOffspringTagNos\") "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The cows of a rebuild: the females of the year's rule, in the group when one is given.
// Sex codes are compared without case, like the calves' codes.
QString cowsSql(bool allYears, bool oneGroup)
{
    QString sql =
        QStringLiteral("SELECT Livestockdata.\"Animal ID\", Livestockdata.\"Tag No\", Livestockdata.\"Dam ID\", "
                       "Livestockdata.\"Group\", Livestockdata.\"Date of Birth\" "
                       "FROM \"LivestockData\" Livestockdata "
                       "WHERE (UPPER(TRIM(Livestockdata.\"Sex\")) = 'F') AND ");
    // For one year, a cow counts when she was born before that year or has no birth year. With
    // 2020, cows with YearOfBirth 2019 or earlier, or none, are kept.
    sql += allYears ? QStringLiteral("((Livestockdata.\"Date of Birth\" < :BornBefore) OR "
                                     "(Livestockdata.\"Date of Birth\" IS NULL))")
                    : QStringLiteral("((Livestockdata.\"YearOfBirth\" < :Year) OR "
                                     "(Livestockdata.\"YearOfBirth\" IS NULL))");
    // The :Group parameter exists only in this form, and UpdateBirthAverages binds it only when
    // oneGroup is set.
    if (oneGroup)
        sql += QStringLiteral(" AND (Livestockdata.\"Group\" = :Group)");
    return sql;
}

// The room of each list: its field's size in the store (255 as shipped).
struct ListSizes {
    // Defaults used when the store gives no size: a missing field, or a size of 0, keeps 255.
    int offspring = 255, dead = 255, orphan = 255, culled = 255;
    ListSizes() = default;
    explicit ListSizes(int all) : offspring(all), dead(all), orphan(all), culled(all) {}
    explicit ListSizes(Database& db)
    {
        const Platform::TableStore::TableDef def = db.tableDef(QStringLiteral("BirthAverages"));
        const auto size = [&def](const char* field, int& out) {
            const int i = def.fieldIndex(QString::fromLatin1(field));
            if (i >= 0 && def.fields[i].size > 0)
                out = def.fields[i].size;
        };
        size("OffspringTagNos", offspring);
        size("DeadOffspringTagNos", dead);
        size("OrphanOffspringTagNos", orphan);
        size("CulledOffspringTagNos", culled);
    }
};

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

// Checks plain ASCII bytes without decoding: space and tab through carriage return count as blank.
// The first byte of 0x80 or above sends the whole text through UTF-8 decoding, so non-ASCII spaces
// count as well. Empty text is blank.
bool isBlank(std::string_view stored)
{
    for (const char c : stored) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return isBlank(QString::fromUtf8(stored.data(), qsizetype(stored.size())));
        if (c != ' ' && (c < '\t' || c > '\r'))
            return false;
    }
    return true;
}

// A one-letter code as a user may have typed it (" f", "y"): trimmed and in upper case; 0
// when empty, -1 for a longer text, which matches no code.
int codeLetter(QStringView code)
{
    // " f" gives 'F', an empty or all-space code gives 0, and "yes" gives -1.
    const QString letter = code.trimmed().toString().toUpper();
    if (letter.isEmpty())
        return 0;
    return letter.size() == 1 ? letter.front().unicode() : -1;
}

// The same straight from the stored bytes: most codes are one plain letter.
int codeLetter(std::string_view stored)
{
    // A single printable ASCII byte is upper-cased without decoding; "m" gives 'M'. Anything else,
    // including one space or a multi-byte letter, is decoded and trimmed.
    if (stored.size() == 1 && stored.front() > ' ' && stored.front() < 0x7f)
        return QChar::toUpper(char16_t(stored.front()));
    return codeLetter(QString::fromUtf8(stored.data(), qsizetype(stored.size())));
}

// One cow's figures, her calves added in their order. Calf gives tagIsBlank(), tagNo(),
// sex(), dead(), orphan() and culled() (codes as codeLetter) and born(), read only when one
// year is counted.
class DamTally {
public:
    template <class Calf>
    void add(const Calf& calf, int year)
    {
        // A calf with a blank tag is not counted and not listed.
        if (calf.tagIsBlank())
            return;
        const int sex = calf.sex();
        // A calf with no sex code is left out entirely. A code of -1 passes this check but falls
        // in neither count below, though it is still listed.
        if (sex == 0)
            return;
        // year 0 counts calves of every year. Otherwise a calf with no valid birth date is
        // skipped.
        if (year != 0) {
            const QDate born = calf.born();
            if (!born.isValid() || born.year() != year)
                return;
        }
        // M, B and S all count as males. Any other non-empty code is listed without being counted,
        // so a list can be longer than males plus females.
        if (sex == 'M' || sex == 'B' || sex == 'S')
            ++m_males;
        else if (sex == 'F')
            ++m_females;
        // Every counted calf goes into the full list, and also into each of the culled, orphan and
        // dead lists whose code is 'Y'.
        const QString tagNo = calf.tagNo();
        m_all << tagNo;
        if (calf.culled() == 'Y')
            m_culled << tagNo;
        if (calf.orphan() == 'Y')
            m_orphans << tagNo;
        if (calf.dead() == 'Y')
            m_dead << tagNo;
    }

    // Each list is cut to its own field's room by JoinTagList; the counts are never cut.
    DamBirthAverage row(const ListSizes& sizes) const
    {
        DamBirthAverage r;
        r.maleCount = m_males;
        r.femaleCount = m_females;
        r.offspringTagNos = JoinTagList(m_all, sizes.offspring);
        r.deadOffspringTagNos = JoinTagList(m_dead, sizes.dead);
        r.orphanOffspringTagNos = JoinTagList(m_orphans, sizes.orphan);
        r.culledOffspringTagNos = JoinTagList(m_culled, sizes.culled);
        return r;
    }

private:
    QStringList m_all, m_dead, m_orphans, m_culled;
    int m_males = 0, m_females = 0;
};

// A calf as a caller hands it over.
struct GivenCalf {
    // Holds a reference to the caller's calf, so it is only valid while that calf lives;
    // CalculateDamBirthAverage uses each one inside its loop.
    const BirthOffspring& o;
    bool tagIsBlank() const { return isBlank(o.tagNo); }
    QString tagNo() const { return o.tagNo; }
    int sex() const { return codeLetter(o.sex); }
    QDate born() const { return o.dateOfBirth; }
    int dead() const { return codeLetter(o.dead); }
    int orphan() const { return codeLetter(o.orphan); }
    int culled() const { return codeLetter(o.culled); }
};

// A calf on the current row of a statement of kOffspringSql's columns, read from the stored
// bytes: a rebuild reads every calf of the herd.
struct StoredCalf {
    // Columns 1 to 6 are Tag No, Sex, Date of Birth, Dead, Orphan and Culled. The byte views are
    // valid only while the statement stays on that row.
    const Statement& st;
    bool tagIsBlank() const { return isBlank(st.bytes(1)); }
    QString tagNo() const { return st.text(1); }
    int sex() const { return codeLetter(st.bytes(2)); }
    QDate born() const { return StoredDate(st.value(3)); }
    int dead() const { return codeLetter(st.bytes(4)); }
    int orphan() const { return codeLetter(st.bytes(5)); }
    int culled() const { return codeLetter(st.bytes(6)); }
};

// A cow's row bound to kInsertRowSql, each value by its type: a rebuild binds one per cow.
void bindRow(Statement& insert, const QString& animalID, const QString& tagNo, const QString& group,
             const DamBirthAverage& r)
{
    // Parameters 1 to 9 follow kInsertRowSql's column list; the counts are bound as integers and
    // everything else as text.
    insert.bindText(1, animalID)
        .bindText(2, tagNo)
        .bindText(3, r.offspringTagNos)
        .bindInteger(4, r.maleCount)
        .bindInteger(5, r.femaleCount)
        .bindText(6, group)
        .bindText(7, r.deadOffspringTagNos)
        .bindText(8, r.orphanOffspringTagNos)
        .bindText(9, r.culledOffspringTagNos);
}

} // namespace

void SetViewsScreen(ViewsScreenHooks* screen)
{
    g_viewsScreen = screen;
}

ViewsScreenHooks* ViewsScreen()
{
    return g_viewsScreen;
}

QString JoinTagList(const QStringList& tags, int listSize)
{
    const QString separator = QStringLiteral(", ");
    const QString whole = tags.join(separator);
    // A list that fits is returned uncut, joined with ", ".
    if (whole.size() <= listSize)
        return whole;
    const QString cutMark = QStringLiteral("...");
    QString kept;
    for (const QString& tag : tags) {
        // Tags are kept while the kept text plus ", ..." still fits. With "A1", "B22", "C3" and
        // room for 10, the whole list is 11 characters; "A1" needs 7 with the mark but "A1, B22"
        // needs 12, so the result is "A1, ...".
        const QString next = kept.isEmpty() ? tag : kept + separator + tag;
        if (next.size() + separator.size() + cutMark.size() > listSize)
            break;
        kept = next;
    }
    // When not even the first tag fits with the mark, only the mark is returned, shortened to the
    // room: a size of 2 gives "..".
    return kept.isEmpty() ? cutMark.left(listSize) : kept + separator + cutMark;
}

// Counts a caller's list of calves exactly as a rebuild counts stored ones, with all four lists
// cut to the one listSize.
DamBirthAverage CalculateDamBirthAverage(const QList<BirthOffspring>& offspring, int year, int listSize)
{
    DamTally tally;
    for (const BirthOffspring& calf : offspring)
        tally.add(GivenCalf{calf}, year);
    return tally.row(ListSizes(listSize));
}

// ---- the module ------------------------------------------------------------------------

const QList<DataSetDecl>& viewsDataSetDecls()
{
    // Built once, on the first call, and shared by every later caller.
    static const QList<DataSetDecl> decls = [] {
        const auto table = [](const char* name, const char* file) {
            DataSetDecl d;
            d.name = QString::fromLatin1(name);
            d.kind = DataSetKind::Table;
            d.databaseName = HerdDatabaseName;
            d.tableName = QString::fromLatin1(file);
            return d;
        };
        const auto query = [](const char* name, const QString& sql) {
            DataSetDecl d;
            d.name = QString::fromLatin1(name);
            d.kind = DataSetKind::Query;
            d.databaseName = HerdDatabaseName;
            d.sql = sql;
            return d;
        };
        const QList<FieldDecl> rowFields = {
            Fld("Animal_ID", "A15"),
            Fld("DamTagNo", "A30"),
            Fld("OffspringTagNos", "A255"),
            Fld("MaleCount", "I"),
            Fld("FemaleCount", "I"),
            Fld("Group", "A50"),
            Fld("DeadOffspringTagNos", "A255"),
            Fld("OrphanOffspringTagNos", "A255"),
            Fld("CulledOffspringTagNos", "A255"),
        };
        QList<DataSetDecl> l;
        DataSetDecl d = table("tblBirthAverages", "BirthAverages.DB");
        d.fields = rowFields;
        l << d;
        d = query("qryBirthAverages", kBirthAveragesSql);
        d.fields = rowFields;
        // TotalCount goes in at position 5, right after FemaleCount, and Comments goes last,
        // matching the order of kBirthAveragesSql's columns.
        d.fields.insert(5, Fld("TotalCount", "I"));
        d.fields << Fld("Comments", "M200");
        l << d;
        d = table("tblLivestockDataComments", "LivestockData.DB");
        d.indexFieldNames = QStringLiteral("Animal ID");
        // Follows dsBirthAverages: each averages row's Animal_ID selects the animal's row through
        // the Animal ID index.
        d.masterSource = QStringLiteral("dsBirthAverages");
        d.masterFields = QStringLiteral("Animal_ID");
        l << d;
        l << table("tblLivestockDataLookup", "LivestockData.DB");
        // The declared cows query uses the all-years form with no group condition.
        l << query("qryLivestockDataTemp", cowsSql(true, false));
        d = table("tblLivestockDataChildrenTemp", "LivestockData.DB");
        // The calves of the cow on dsLivestockDataTemp's current row, through the SI_DamID index.
        d.indexName = QStringLiteral("SI_DamID");
        d.masterSource = QStringLiteral("dsLivestockDataTemp");
        d.masterFields = QStringLiteral("Animal ID");
        l << d;
        l << query("qryTotalOffspring", kTotalOffspringSql);
        // Declared with no SQL; a user sets it before opening it.
        l << query("qryTemp", QString());
        return l;
    }();
    return decls;
}

const QList<DataSourceDecl>& viewsDataSourceDecls()
{
    static const QList<DataSourceDecl> decls = {
        {QStringLiteral("dsBirthAverages"), QStringLiteral("qryBirthAverages"), {}},
        {QStringLiteral("dslLivestockDataComments"), QStringLiteral("tblLivestockDataComments"), {}},
        {QStringLiteral("dsLivestockDataTemp"), QStringLiteral("qryLivestockDataTemp"), {}},
    };
    return decls;
}

// Each lookup name must match a name declared above. DM_Views is set last, after every member is
// found.
TDM_Views::TDM_Views(QObject* parent)
    : TDeclaredDataModule(QStringLiteral("DM_Views"), viewsDataSetDecls(), viewsDataSourceDecls(), parent)
{
    tblBirthAverages = table(QStringLiteral("tblBirthAverages"));
    qryBirthAverages = query(QStringLiteral("qryBirthAverages"));
    tblLivestockDataComments = table(QStringLiteral("tblLivestockDataComments"));
    tblLivestockDataLookup = table(QStringLiteral("tblLivestockDataLookup"));
    qryLivestockDataTemp = query(QStringLiteral("qryLivestockDataTemp"));
    tblLivestockDataChildrenTemp = table(QStringLiteral("tblLivestockDataChildrenTemp"));
    qryTotalOffspring = query(QStringLiteral("qryTotalOffspring"));
    qryTemp = query(QStringLiteral("qryTemp"));
    dsBirthAverages = dataSource(QStringLiteral("dsBirthAverages"));
    dslLivestockDataComments = dataSource(QStringLiteral("dslLivestockDataComments"));
    dsLivestockDataTemp = dataSource(QStringLiteral("dsLivestockDataTemp"));
    DM_Views = this;
}

TDM_Views::~TDM_Views()
{
    DM_ViewsDestroy();
    // Cleared only when it still points here, so a module made later is not unset.
    if (DM_Views == this)
        DM_Views = nullptr;
}

void TDM_Views::DM_ViewsDestroy()
{
    // Every active, writable dataset with tag 0 is brought back to browse mode, and any failure is
    // swallowed.
    for (DataSet* ds : dataSetsWithTag(0)) {
        Platform::quietly("dViews", "a module going away cannot report; the rows stay as last posted", [&] {
            if (ds->isActive() && !ds->isReadOnly())
                ds->checkBrowseMode();
        });
    }
}

// The year is either AllYearsText or an integer with spaces allowed, so " 2019 " gives 2019. Any
// other text returns false before anything is touched.
bool TDM_Views::UpdateBirthAverages(const QString& year, const QString& group)
{
    const bool allYears = year == AllYearsText;
    bool isNumber = allYears;
    const int y = allYears ? 0 : year.trimmed().toInt(&isNumber);
    if (!isNumber)
        return false;
    // An empty group text means all groups, just as AllGroupsText does.
    const bool oneGroup = group != AllGroupsText && !group.isEmpty();

    Platform::WaitCursor wait;
    bool ok = false;
    // Controls stay disabled while both datasets close and the table is refilled. They are enabled
    // again below whether or not the rebuild worked.
    qryBirthAverages->disableControls();
    tblBirthAverages->disableControls();
    try {
        qryBirthAverages->close();
        tblBirthAverages->close();
        Database& db = DatabaseOf(*tblBirthAverages);
        const ListSizes sizes(db);

        Statement cows(db, cowsSql(allYears, oneGroup));
        // Cows younger than 365 days on the current date are left out when all years are counted.
        if (allYears)
            cows.bind(QStringLiteral("BornBefore"), Platform::currentDate().addDays(-365));
        else
            cows.bind(QStringLiteral("Year"), y);
        if (oneGroup)
            cows.bind(QStringLiteral("Group"), group);
        struct Cow {
            QString id, tagNo, group;
        };
        // The cows are collected first; their count sets the length of the progress bar.
        std::vector<Cow> herdCows;
        while (cows.step())
            herdCows.push_back({cows.text(0), cows.text(1), cows.text(3)});

        ShowProgressBar(QStringLiteral("Updating the Birth Averages List for %1 animals...").arg(herdCows.size()),
                        int(herdCows.size()));

        // The calves come grouped by dam: her tally is looked up once per dam, not per calf.
        QHash<QString, DamTally> tallies;
        {
            Statement offspring(db, kOffspringSql);
            QByteArray dam;
            DamTally* tally = nullptr;
            while (offspring.step()) {
                const std::string_view damID = offspring.bytes(0);
                // Comparing the raw bytes avoids decoding the Dam ID for every calf; only a change
                // of dam decodes it and goes to the hash.
                if (!tally || damID != std::string_view(dam.constData(), size_t(dam.size()))) {
                    dam = QByteArray(damID.data(), qsizetype(damID.size()));
                    // This may insert an empty tally, and an insert may move the hash's entries.
                    // The pointer is only used until the next new dam, which looks its entry up
                    // again, so it is never used after a move. A dam whose calves come back later
                    // finds her existing tally.
                    tally = &tallies[QString::fromUtf8(dam)];
                }
                tally->add(StoredCalf{offspring}, y);
            }
        }

        // One transaction: the rows of the last rebuild stay until the new ones are all written.
        Transaction transaction(db);
        db.emptyTable(QStringLiteral("BirthAverages"));
        Statement insert(db, kInsertRowSql);
        // A cow with no calves gets this empty tally: zero counts and empty lists.
        const DamTally none;
        for (const Cow& cow : herdCows) {
            const auto found = tallies.constFind(cow.id);
            const DamBirthAverage row = (found == tallies.constEnd() ? none : *found).row(sizes);
            insert.reset();
            bindRow(insert, cow.id, cow.tagNo, cow.group, row);
            insert.execute();
            StepProgressBar();
        }
        transaction.commit();
        ok = true;
    } catch (...) {
        Platform::loggedQuietly("TDM_Views::UpdateBirthAverages", "the birth averages stay as they were");
        ok = false;
    }
    CloseProgressBar();
    // The table is reopened even after a failure, so the screen shows what the store holds. A
    // failed reopen or refresh also makes the result false.
    try {
        tblBirthAverages->open();
        Platform::loggedQuietly("TDM_Views::UpdateBirthAverages", "the birth averages show on the grid's next refresh",
                                RefreshDataSet(qryBirthAverages));
    } catch (...) {
        Platform::loggedQuietly("TDM_Views::UpdateBirthAverages", "the birth averages show on the grid's next refresh");
        ok = false;
    }
    tblBirthAverages->enableControls();
    qryBirthAverages->enableControls();
    // A registered Views screen gets its grid refreshed; any error there is swallowed.
    if (ViewsScreenHooks* screen = ViewsScreen()) {
        Platform::quietly("dViews", "a screen refresh; the averages are written",
                          [&] { screen->RefreshBirthAveragesGrid(); });
    }
    return ok;
}

// Replaces the averages row of the cow on the dataset's current row, with year 0 meaning all
// years. Her ID, Tag No and Group come from that row, and her old row is deleted and the new one
// inserted in one transaction.
bool TDM_Views::UpdateDamBirthAverage(DataSet& cows, int year)
{
    try {
        Database& db = DatabaseOf(*tblBirthAverages);
        const QString id = cows.fieldByName(QStringLiteral("Animal ID")).asString();
        DamTally tally;
        {
            Statement calves(db, kOneDamOffspringSql);
            // The one parameter serves both ?1 places in the query.
            calves.bind(1, id);
            while (calves.step())
                tally.add(StoredCalf{calves}, year);
        }
        const DamBirthAverage row = tally.row(ListSizes(db));
        Transaction transaction(db);
        db.execute(QStringLiteral("DELETE FROM \"BirthAverages\" WHERE \"Animal_ID\" = ?"), {id});
        Statement insert(db, kInsertRowSql);
        bindRow(insert, id, cows.fieldByName(QStringLiteral("Tag No")).asString(),
                cows.fieldByName(QStringLiteral("Group")).asString(), row);
        insert.execute();
        transaction.commit();
        // The table is refreshed only when open, so a closed table stays closed.
        if (tblBirthAverages->isActive())
            tblBirthAverages->refresh();
        return true;
    } catch (...) {
        Platform::loggedQuietly("TDM_Views::UpdateDamBirthAverage", "the dam's birth average stays as it was");
        return false;
    }
}

int TDM_Views::GetTotalOffspring()
{
    try {
        qryTotalOffspring->close();
        qryTotalOffspring->open();
        // Closing and reopening reruns the sum over the table's current rows; no row gives 0.
        const int total =
            qryTotalOffspring->isEmpty() ? 0 : qryTotalOffspring->fieldByName(QStringLiteral("TotalOffspring")).asInt();
        qryTotalOffspring->close();
        return total;
    } catch (...) {
        Platform::loggedQuietly("TDM_Views::GetTotalOffspring", "the total offspring is taken as not counted");
        // -1 can never be a count, so a failure is told apart from a herd with no calves.
        return -1;
    }
}
