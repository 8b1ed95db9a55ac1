#include "platform/tablestore/Database.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreRecovery.h"
#include "platform/tablestore/Values.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <sqlite3.h>

namespace Platform::TableStore {

namespace {
// The primary index has no name of its own. It is stored as "<table>.$primary", and readDef
// recognises this suffix to mark an index as primary.
const QString PrimarySuffix = QStringLiteral("$primary");

// Example: table Cows with secondary index ByTag gives "Cows.ByTag", and its primary index gives
// "Cows.$primary". The table prefix keeps indexes of different tables apart, because SQLite index
// names share one namespace per schema.
QString indexSqlName(const QString& table, const IndexDef& ix)
{
    return table + QLatin1Char('.') + (ix.primary ? PrimarySuffix : ix.name);
}

QString createIndexSql(const QString& table, const IndexDef& ix)
{
    QStringList cols;
    for (const QString& f : ix.fields) {
        QString c = quoteIdentifier(f);
        // The collation is applied column by column, and a primary index never gets NOCASE even
        // when caseInsensitive is set.
        if (ix.caseInsensitive && !ix.primary)
            c += QStringLiteral(" COLLATE NOCASE");
        if (ix.descending)
            c += QStringLiteral(" DESC");
        cols << c;
    }
    // Primary and unique indexes both become CREATE UNIQUE INDEX. The name and the table are
    // quoted, and the columns keep the order of ix.fields.
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(ix.primary || ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteIdentifier(indexSqlName(table, ix)),
             quoteIdentifier(table), cols.join(QStringLiteral(", ")));
}

bool isSystemTable(const QString& name)
{
    // Names starting with an underscore, or with "sqlite_" in any case, are hidden from tables()
    // and storedTableName() and cannot be created. The "_restructure_" scratch tables fall under
    // this rule.
    return name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

// Throws a Usage StoreError at the first problem found, in this order: bad table name, no fields,
// a nameless or untyped field, a duplicate field, then index problems. A definition with no
// primary index passes.
void validateDef(const TableDef& def)
{
    const QString base = baseTableName(def.name);
    const QString op = QStringLiteral("create the table");
    if (base.isEmpty() || isSystemTable(base))
        throw StoreError(StoreError::Kind::Usage, def.name, op, QStringLiteral("invalid table name"));
    if (def.fields.isEmpty())
        throw StoreError(StoreError::Kind::Usage, def.name, op, QStringLiteral("no fields"));
    for (int i = 0; i < def.fields.size(); ++i) {
        const FieldDef& f = def.fields[i];
        if (f.name.trimmed().isEmpty() || f.type == FieldType::None)
            throw StoreError(StoreError::Kind::Usage, def.name, op,
                             QStringLiteral("field %1 has no name or no type").arg(i + 1));
        // fieldIndex gives the first match, so any other result means an earlier field already has
        // this name.
        if (def.fieldIndex(f.name) != i)
            throw StoreError(StoreError::Kind::Usage, def.name, op,
                             QStringLiteral("field \"%1\" is defined twice").arg(f.name));
    }
    // Zero primary indexes are allowed; only a second one is refused.
    int primaries = 0;
    for (const IndexDef& ix : def.indexes) {
        primaries += ix.primary ? 1 : 0;
        if (!ix.primary && ix.name.isEmpty())
            throw StoreError(StoreError::Kind::Usage, def.name, op, QStringLiteral("a secondary index has no name"));
        if (ix.fields.isEmpty())
            throw StoreError(StoreError::Kind::Usage, def.name, op, QStringLiteral("an index has no fields"));
        for (const QString& f : ix.fields)
            if (def.fieldIndex(f) < 0)
                throw StoreError(StoreError::Kind::Usage, def.name, op,
                                 QStringLiteral("index field \"%1\" is not a field of the table").arg(f));
    }
    if (primaries > 1)
        throw StoreError(StoreError::Kind::Usage, def.name, op, QStringLiteral("more than one primary index"));
}
} // namespace

// Wraps the expression in a call to the SQL function named by DayFunction, giving
// "<DayFunction>(<expression>)".
QString storedDaySql(const QString& expression)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(DayFunction), expression);
}

Database::Database(Session& session, const QString& name, const QString& folder)
    : session_(session), name_(name), folder_(folder)
{}

Database::~Database()
{
    closeDataSets();
}

void Database::setFolder(const QString& folder)
{
    // When the folder resolves to the same canonical folder as the current non-empty one, only the
    // spelling changes and the open connection is kept.
    if (Session::canonicalFolder(folder) == Session::canonicalFolder(folder_) && !folder_.isEmpty()) {
        folder_ = folder;
        return;
    }
    // Any other folder closes the data sets and drops the connection, so the next connection()
    // call opens the new folder.
    close();
    folder_ = folder;
}

void Database::open()
{
    // Opens by asking for the connection, so it throws MissingFolder when no folder is set.
    connection();
}

void Database::close()
{
    closeDataSets();
    // Data sets are closed before this Database drops its reference. The Session may still hold
    // the connection.
    conn_.reset();
}

bool Database::isOpen() const
{
    return conn_ && conn_->isOpen();
}

std::shared_ptr<Connection> Database::connection()
{
    // An open connection is reused. A missing or closed one is requested from the session again.
    if (conn_ && conn_->isOpen())
        return conn_;
    if (folder_.isEmpty())
        throw StoreError(StoreError::Kind::MissingFolder, QString(), QStringLiteral("open the database"),
                         QStringLiteral("database \"%1\" has no folder").arg(name_));
    conn_ = session_.connectionFor(folder_);
    return conn_;
}

void Database::registerDataSet(DataSet* ds)
{
    // Registering the same data set twice keeps a single entry.
    if (std::find(dataSets_.begin(), dataSets_.end(), ds) == dataSets_.end())
        dataSets_.push_back(ds);
}

void Database::unregisterDataSet(DataSet* ds)
{
    // The erase-remove idiom drops every entry for ds. An unknown pointer leaves the list
    // unchanged.
    dataSets_.erase(std::remove(dataSets_.begin(), dataSets_.end(), ds), dataSets_.end());
}

void Database::closeDataSets()
{
    // Closing a dataset unregisters it; work on a copy.
    const auto copy = dataSets_;
    for (DataSet* ds : copy) {
        // Each close goes through Platform::quietly with a label and a reason, so one data set's
        // close does not stop the others from being closed.
        Platform::quietly("Database", "a close never fails for a caller that is tearing down the connection",
                          [&] { ds->close(); });
        // The data set is unregistered here as well, so it leaves the list even if its close did
        // not unregister it.
        unregisterDataSet(ds);
    }
}

// --- tables -------------------------------------------------------------------------

QString Database::storedTableName(const QString& name) const
{
    // The const methods cast away const because opening the connection sets conn_.
    auto conn = const_cast<Database*>(this)->connection();
    // The name is matched without regard to case, so a caller's spelling returns the name as
    // stored. The result is empty when no table matches or the match is a system table.
    Statement st(
        conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"), name);
    st.bind(1, baseTableName(name));
    if (st.step()) {
        const QString n = st.text(0);
        if (!isSystemTable(n))
            return n;
    }
    return {};
}

QStringList Database::tables() const
{
    auto conn = const_cast<Database*>(this)->connection();
    // The result is sorted without regard to case, and system tables are skipped.
    Statement st(conn,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name COLLATE NOCASE"),
                 QString());
    QStringList out;
    while (st.step()) {
        const QString n = st.text(0);
        if (!isSystemTable(n))
            out << n;
    }
    return out;
}

bool Database::hasTable(const QString& name) const
{
    return !storedTableName(name).isEmpty();
}

namespace {
// Builds a TableDef for table stored in schema, which is either "main" or an attached alias such
// as "import_src". The plain Connection reference goes unused; every statement runs on sp.
TableDef readDef(Connection& conn, const std::shared_ptr<Connection>& sp, const QString& schema, const QString& stored)
{
    Q_UNUSED(conn);
    TableDef def;
    def.name = stored;
    const QString sch = quoteIdentifier(schema);
    {
        Statement st(sp, QStringLiteral("PRAGMA %1.table_info(%2)").arg(sch, quoteIdentifier(stored)), stored);
        while (st.step()) {
            FieldDef f;
            f.name = st.text(1);
            parseDeclaredType(st.text(2), f.type, f.size);
            // A declared type that parseDeclaredType cannot map becomes Binary, so every field
            // read back has a type, as validateDef requires.
            if (f.type == FieldType::None)
                f.type = FieldType::Binary;
            def.fields << f;
        }
    }
    {
        // The checks table is optional and is read only when it exists in this schema.
        Statement has(sp, QStringLiteral("SELECT 1 FROM %1.sqlite_master WHERE type = 'table' AND name = ?").arg(sch),
                      stored);
        has.bind(1, QString::fromLatin1(ChecksTable));
        if (has.step()) {
            Statement st(
                sp,
                QStringLiteral("SELECT field, required, minv, maxv, defv, picture FROM %1.\"%2\" WHERE tbl = ?")
                    .arg(sch, QLatin1String(ChecksTable)),
                stored);
            st.bind(1, stored);
            while (st.step()) {
                // Rules for a field the table no longer has are ignored.
                const int i = def.fieldIndex(st.text(0));
                if (i < 0)
                    continue;
                FieldDef& f = def.fields[i];
                f.required = st.integer(1) != 0;
                f.minValue = st.text(2);
                f.maxValue = st.text(3);
                f.defaultValue = st.text(4);
                f.picture = st.text(5);
            }
        }
    }
    {
        // "sql IS NOT NULL" leaves out the automatic indexes that SQLite makes for UNIQUE and
        // PRIMARY KEY constraints, since their sql is null.
        Statement st(sp,
                     QStringLiteral("SELECT name, sql FROM %1.sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                    "AND sql IS NOT NULL ORDER BY name")
                         .arg(sch),
                     stored);
        st.bind(1, stored);
        struct Raw {
            QString name;
            QString sql;
        };
        // All index rows are read first, and each index is then examined with an index_xinfo
        // statement of its own.
        std::vector<Raw> raws;
        while (st.step())
            raws.push_back({st.text(0), st.text(1)});
        for (const Raw& r : raws) {
            IndexDef ix;
            const QString prefix = stored + QLatin1Char('.');
            // The table prefix is stripped without regard to case. For example, "Cows.ByTag"
            // becomes ByTag and "Cows.$primary" marks the primary index. A name without the prefix
            // is kept whole.
            QString n = r.name.startsWith(prefix, Qt::CaseInsensitive) ? r.name.mid(prefix.size()) : r.name;
            ix.primary = n == PrimarySuffix;
            ix.name = ix.primary ? QString() : n;
            ix.unique = ix.primary || r.sql.startsWith(QLatin1String("CREATE UNIQUE"), Qt::CaseInsensitive);
            Statement xi(sp, QStringLiteral("PRAGMA %1.index_xinfo(%2)").arg(sch, quoteIdentifier(r.name)), stored);
            bool anyNoCase = false;
            while (xi.step()) {
                // In the index_xinfo columns, 2 is the column name, 3 the DESC flag, 4 the
                // collation and 5 the key flag. Non-key columns and columns without a name are
                // skipped.
                if (xi.integer(5) == 0 || xi.isNull(2))
                    continue; // rowid and auxiliary columns
                ix.fields << xi.text(2);
                // One NOCASE column makes the whole index case-insensitive, and one DESC column
                // makes it descending. Per-column differences are reduced to index-level flags.
                if (xi.text(4).compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
                    anyNoCase = true;
                if (xi.integer(3) != 0)
                    ix.descending = true;
            }
            ix.caseInsensitive = anyNoCase;
            // The primary index is put first in def.indexes.
            if (ix.primary)
                def.indexes.prepend(ix);
            else
                def.indexes << ix;
        }
    }
    return def;
}

// Replaces every row of the checks table for this table with one row per field that has a rule. An
// empty field list deletes the table's rows. The checks table is created only when there is a rule
// to write or it already exists.
void writeChecks(Connection& conn, const std::shared_ptr<Connection>& sp, const QString& table,
                 const QList<FieldDef>& fields)
{
    bool any = false;
    for (const FieldDef& f : fields)
        any = any || f.required || !f.minValue.isEmpty() || !f.maxValue.isEmpty() || !f.defaultValue.isEmpty()
              || !f.picture.isEmpty();
    Statement has(sp, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), table);
    has.bind(1, QString::fromLatin1(ChecksTable));
    const bool exists = has.step();
    // The probe statement is reset before other statements run on the connection.
    has.reset();
    if (!any && !exists)
        return;
    conn.ensureChecksTable();
    // Deleting first means rules of removed fields do not linger.
    Statement del(sp, QStringLiteral("DELETE FROM \"%1\" WHERE tbl = ?").arg(QLatin1String(ChecksTable)), table);
    del.bind(1, table).execute();
    Statement ins(sp,
                  QStringLiteral("INSERT INTO \"%1\" (tbl, field, required, minv, maxv, defv, picture) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)")
                      .arg(QLatin1String(ChecksTable)),
                  table);
    for (const FieldDef& f : fields) {
        if (!(f.required || !f.minValue.isEmpty() || !f.maxValue.isEmpty() || !f.defaultValue.isEmpty()
              || !f.picture.isEmpty()))
            continue;
        ins.bindAll({table, f.name, f.required ? 1 : 0, f.minValue, f.maxValue, f.defaultValue, f.picture});
        ins.execute();
    }
}

// Each column gets a declared type and nothing else. Rows keep SQLite's implicit rowid, which the
// row copies and the import carry over.
QString createTableSql(const QString& name, const QList<FieldDef>& fields)
{
    QStringList cols;
    for (const FieldDef& f : fields)
        cols << quoteIdentifier(f.name) + QLatin1Char(' ') + declaredType(f.type, f.size);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(name), cols.join(QStringLiteral(", ")));
}

// A restructure's new definition: the old table's name unless it gives another, checked.
TableDef restructuredDef(const TableDef& old, const TableDef& newDefIn)
{
    // An empty base name keeps the old table's name. A non-empty one renames the table during the
    // rebuild.
    TableDef newDef = newDefIn;
    if (baseTableName(newDef.name).isEmpty())
        newDef.name = old.name;
    validateDef(newDef);
    return newDef;
}

// A restructure builds the new table as a scratch table, which `copyRows` fills, and then
// puts it in the old one's place with its indexes and checks. Runs in the caller's
// transaction.
void rebuildTable(const std::shared_ptr<Connection>& conn, const QString& name, const QString& op, const TableDef& old,
                  const TableDef& newDef, const std::function<void(const QString& scratch)>& copyRows)
{
    const QString target = baseTableName(newDef.name);
    const QString scratch = QStringLiteral("_restructure_") + target;
    // Dropping any existing table of the scratch name first keeps the CREATE from failing.
    conn->exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(scratch)), name, op);
    conn->exec(createTableSql(scratch, newDef.fields), name, op);
    copyRows(scratch);
    // Dropping the old table also drops its indexes, and the new definition's indexes are created
    // on the renamed table afterwards.
    conn->exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(old.name)), name, op);
    conn->exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoteIdentifier(scratch), quoteIdentifier(target)),
               name, op);
    for (const IndexDef& ix : newDef.indexes)
        conn->exec(createIndexSql(target, ix), name, op);
    // The old name's rules are cleared and then the target's are written. When the two names are
    // the same, the second call simply rewrites them.
    writeChecks(*conn, conn, old.name, {});
    writeChecks(*conn, conn, target, newDef.fields);
}
} // namespace

TableDef Database::tableDef(const QString& name) const
{
    const QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw StoreError(StoreError::Kind::MissingTable, name, QStringLiteral("read the table definition"),
                         QStringLiteral("the table does not exist in %1").arg(folder_));
    auto conn = const_cast<Database*>(this)->connection();
    // A definition is always read from the main schema, never from attached databases.
    return readDef(*conn, conn, QStringLiteral("main"), stored);
}

void Database::createTable(const TableDef& def)
{
    // Everything happens in one transaction: if an index or a rule fails, the Transaction
    // destructor rolls back the table as well.
    validateDef(def);
    const QString base = baseTableName(def.name);
    if (hasTable(base))
        throw StoreError(StoreError::Kind::Usage, def.name, QStringLiteral("create the table"),
                         QStringLiteral("the table already exists"));
    auto conn = connection();
    Transaction tr(*this);
    conn->exec(createTableSql(base, def.fields), def.name, QStringLiteral("create the table"));
    for (const IndexDef& ix : def.indexes)
        conn->exec(createIndexSql(base, ix), def.name, QStringLiteral("create an index"));
    writeChecks(*conn, conn, base, def.fields);
    tr.commit();
}

void Database::dropTable(const QString& name)
{
    const QString stored = storedTableName(name);
    if (stored.isEmpty())
        return;
    auto conn = connection();
    Transaction tr(*this);
    conn->exec(QStringLiteral("DROP TABLE %1").arg(quoteIdentifier(stored)), name, QStringLiteral("delete the table"));
    writeChecks(*conn, conn, stored, {});
    tr.commit();
}

void Database::emptyTable(const QString& name)
{
    const QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw StoreError(StoreError::Kind::MissingTable, name, QStringLiteral("empty the table"),
                         QStringLiteral("the table does not exist"));
    // Runs on the connection without a Transaction of its own.
    connection()->exec(QStringLiteral("DELETE FROM %1").arg(quoteIdentifier(stored)), name,
                       QStringLiteral("empty the table"));
}

qint64 Database::rowCount(const QString& name) const
{
    const QString stored = storedTableName(name);
    if (stored.isEmpty())
        throw StoreError(StoreError::Kind::MissingTable, name, QStringLiteral("count the rows"),
                         QStringLiteral("the table does not exist"));
    return scalarOf(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(stored))).toLongLong();
}

// --- structure changes ----------------------------------------------------------------

void Database::restructure(const QString& name, const TableDef& newDefIn)
{
    const QString op = QStringLiteral("restructure the table");
    // The old definition is read first, so a missing table throws MissingTable before anything is
    // changed.
    const TableDef old = tableDef(name);
    const TableDef newDef = restructuredDef(old, newDefIn);
    auto conn = connection();
    Transaction tr(*this);
    rebuildTable(conn, name, op, old, newDef, [&](const QString& scratch) {
        // Copy row by row so every value goes through the new field's conversion.
        std::vector<int> from; // old column per new field, -1 = none
        // Example: old fields (A, B) and new fields (B, C) give from = [1, -1]. New field B reads
        // result column from[0] + 1 = 2, because column 0 is the rowid, and C is written as NULL.
        QStringList oldCols;
        for (const FieldDef& f : old.fields)
            oldCols << quoteIdentifier(f.name);
        for (const FieldDef& f : newDef.fields)
            from.push_back(old.fieldIndex(f.name));
        QStringList newCols{QStringLiteral("rowid")}, marks{QStringLiteral("?")};
        for (const FieldDef& f : newDef.fields) {
            newCols << quoteIdentifier(f.name);
            marks << QStringLiteral("?");
        }
        Statement read(conn,
                       QStringLiteral("SELECT rowid, %1 FROM %2")
                           .arg(oldCols.join(QStringLiteral(", ")), quoteIdentifier(old.name)),
                       name);
        Statement write(
            conn,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoteIdentifier(scratch), newCols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            name);
        while (read.step()) {
            // The old rowid is written as the new rowid, so row identity survives the restructure.
            write.bind(1, read.integer(0));
            for (int i = 0; i < newDef.fields.size(); ++i) {
                QVariant v;
                if (from[i] >= 0) {
                    const FieldDef& of = old.fields[from[i]];
                    const FieldDef& nf = newDef.fields[i];
                    // The old stored value becomes a typed value of the old field and then the
                    // stored form of the new field. A field absent from the old table stays as a
                    // null QVariant.
                    v = toStored(nf.type, nf.size, toTyped(of.type, read.value(from[i] + 1)), nullptr);
                }
                write.bind(i + 2, v);
            }
            write.execute();
        }
    });
    tr.commit();
}

namespace {
bool isRealType(FieldType t)
{
    // The field types that restructure converts as floating-point values in SQL.
    return t == FieldType::Number || t == FieldType::Money || t == FieldType::BCD;
}

// How the engine turns a stored value of field `from` into the stored form of field `to`
// exactly as restructure() does (toStored of toTyped), and the storage classes for which
// that holds. An empty expression: no exact SQL form.
struct SqlConversion {
    QString expr;
    QStringList classes; // empty: any stored value is copied as it is
};

// Returns the SQL expression that repeats the row copy's conversion from one field to the other,
// together with the storage classes for which it is exact. An empty expression sends the caller
// back to the row copy.
SqlConversion sqlConversion(const FieldDef& from, const FieldDef& to, const QString& col)
{
    // These lists are compared with the value's typeof() in the rows check built by
    // restructureInEngine.
    const QStringList text{QStringLiteral("text"), QStringLiteral("null")};
    const QStringList integer{QStringLiteral("integer"), QStringLiteral("null")};
    const QStringList numeric{QStringLiteral("integer"), QStringLiteral("real"), QStringLiteral("null")};
    // The engine works an expression out again at each place it is named: numbers, whose
    // text is never empty, skip the test for empty text.
    auto cutOnly = [&](const QString& e) {
        if (to.type == FieldType::Alpha && to.size > 0)
            return QStringLiteral("substr(%1, 1, %2)").arg(e).arg(to.size);
        return e;
    };
    // cut also turns empty text into NULL. For example, '' becomes NULLIF('', '') = NULL.
    auto cut = [&](const QString& e) { return QStringLiteral("NULLIF(%1, '')").arg(cutOnly(e)); };
    if (from.type == to.type) {
        const bool sized = to.type == FieldType::Alpha || to.type == FieldType::Bytes;
        // Example: Alpha 20 to Alpha 30 copies the column unchanged with no class check. Alpha 30
        // to Alpha 20 cuts it and accepts only text and null values. A shorter Bytes field has no
        // SQL form.
        if (!sized || to.size <= 0 || (from.size > 0 && from.size <= to.size))
            return {col, {}};
        if (to.type == FieldType::Alpha)
            return {cut(col), text};
        return {};
    }
    if (isTextType(to.type)) {
        if (isTextType(from.type))
            return {cut(col), text};
        if (isIntegerType(from.type))
            return {cutOnly(QStringLiteral("CAST(%1 AS TEXT)").arg(col)), integer};
        if (isRealType(from.type))
            return {cutOnly(QStringLiteral("printf('%.15g', %1)").arg(col)), numeric};
        return {};
    }
    if (isIntegerType(to.type) && isIntegerType(from.type)) {
        // Only widening: a narrower field would need the range check of the row copy.
        if (to.type != FieldType::Short || from.type == FieldType::Short)
            return {col, integer};
        return {};
    }
    if (isRealType(to.type) && (isIntegerType(from.type) || isRealType(from.type)))
        return {QStringLiteral("CAST(%1 AS REAL)").arg(col), numeric};
    return {};
}
} // namespace

// Returns true when one INSERT … SELECT did the restructure. Returns false when the table was
// restructured row by row instead, either because a field has no exact SQL form or because some
// rows failed the storage class checks.
bool Database::restructureInEngine(const QString& name, const TableDef& newDefIn, const QList<FieldRewrite>& rewrites)
{
    const QString op = QStringLiteral("restructure the table");
    const TableDef old = tableDef(name);
    const TableDef newDef = restructuredDef(old, newDefIn);

    // A rewrite that names the converted value several times would have the engine convert
    // it again at each place: then the rewritten fields are converted once per row in a
    // select of their own (kept apart by its OFFSET), whose columns the rewrites read, and
    // the table's row is joined to it by its rowid for the other fields. Rewrites that name
    // it once at most are worked out in the one pass over the table.
    bool anyRewrite = false, join = false;
    // join is set only by a rewrite that names {value} more than once.
    for (const FieldRewrite& r : rewrites)
        join = join || r.sql.count(QLatin1String("{value}")) > 1;
    QStringList select{QStringLiteral("rowid")};          // the values, rewritten ones in place
    QStringList converted{QStringLiteral("rowid AS c0")}; // joined: the rewritten fields converted
    QStringList joined{QStringLiteral("k.c0")};           // joined: the values, rewritten ones read from k
    QVariantMap params;                                   // of the rewrites
    QStringList checks;                                   // rows whose values the engine cannot convert exactly
    QStringList joinedChecks;                             // the same, when the table is read as o
    for (const FieldDef& f : newDef.fields) {
        const int i = old.fieldIndex(f.name);
        if (i < 0) {
            // A new field with no old counterpart is filled with NULL in both forms of the select.
            select << QStringLiteral("NULL");
            joined << QStringLiteral("NULL");
            continue;
        }
        const QString col = quoteIdentifier(old.fields[i].name);
        const SqlConversion c = sqlConversion(old.fields[i], f, col);
        if (c.expr.isEmpty()) {
            // This fallback runs before anything has been written, so the row copy starts from the
            // unchanged table.
            restructure(name, newDefIn);
            return false;
        }
        bool rewrittenHere = false;
        QString inPlace = c.expr;
        // The name this field's converted value would get in k. The rowid is c0, so the first
        // rewritten field is c1.
        QString fromK = QStringLiteral("k.c%1").arg(converted.size());
        for (const FieldRewrite& r : rewrites)
            if (r.field.compare(f.name, Qt::CaseInsensitive) == 0) {
                // Rewrites for the same field chain, each one wrapping the previous result through
                // {value}. {column} is the raw old column, qualified with o. in the joined form.
                // Example: "coalesce({value}, {column})" gives coalesce(<conversion>, <column>).
                inPlace =
                    QString(r.sql).replace(QLatin1String("{column}"), col).replace(QLatin1String("{value}"), inPlace);
                fromK = QString(r.sql)
                            .replace(QLatin1String("{column}"), QStringLiteral("o.") + col)
                            .replace(QLatin1String("{value}"), fromK);
                rewrittenHere = anyRewrite = true;
                // The parameters of every matching rewrite are merged into one map, and a later
                // key replaces an earlier one.
                for (auto p = r.params.begin(); p != r.params.end(); ++p)
                    params.insert(p.key(), p.value());
            }
        select << inPlace;
        if (rewrittenHere) {
            converted << c.expr + QStringLiteral(" AS c%1").arg(converted.size());
            joined << fromK;
        } else {
            // A field that is not rewritten is converted again against o in the joined form.
            joined << sqlConversion(old.fields[i], f, QStringLiteral("o.") + col).expr;
        }
        if (!c.classes.isEmpty()) {
            QStringList quoted;
            for (const QString& cls : c.classes)
                quoted << QLatin1Char('\'') + cls + QLatin1Char('\'');
            // Example: integer to text adds typeof(col) NOT IN ('integer', 'null'), which flags
            // rows holding text.
            checks << QStringLiteral("typeof(%1) NOT IN (%2)").arg(col, quoted.join(QStringLiteral(", ")));
            joinedChecks << QStringLiteral("typeof(o.%1) NOT IN (%2)").arg(col, quoted.join(QStringLiteral(", ")));
        }
    }
    // The multi-{value} rewrite may name a field that the new definition lacks. In that case
    // nothing was rewritten and the join is skipped.
    join = join && anyRewrite;

    // Joined form: (SELECT rowid AS c0, <conversion> AS c1, … FROM T LIMIT -1 OFFSET 0) k JOIN T o
    // ON o.rowid = k.c0.
    const QString source = join ? QStringLiteral("(SELECT %1 FROM %2 LIMIT -1 OFFSET 0) k JOIN %2 o ON o.rowid = k.c0")
                                      .arg(converted.join(QStringLiteral(", ")), quoteIdentifier(old.name))
                                : quoteIdentifier(old.name);
    QStringList newCols{QStringLiteral("rowid")};
    for (const FieldDef& f : newDef.fields)
        newCols << quoteIdentifier(f.name);
    // Rows with a value the engine cannot convert exactly are left out of the copy, which
    // reads each row anyway; a copy that left any out is undone and the table is copied row
    // by row instead.
    const QString where =
        checks.isEmpty()
            ? QString()
            : QStringLiteral(" WHERE NOT (%1)").arg((join ? joinedChecks : checks).join(QStringLiteral(" OR ")));
    // NotExact is thrown from inside the copy. Unwinding destroys the Transaction, rolling back
    // the scratch table before the row copy starts.
    struct NotExact {};
    auto conn = connection();
    try {
        Transaction tr(*this);
        rebuildTable(conn, name, op, old, newDef, [&](const QString& scratch) {
            Statement copy(conn,
                           QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4%5")
                               .arg(quoteIdentifier(scratch), newCols.join(QStringLiteral(", ")),
                                    (join ? joined : select).join(QStringLiteral(", ")), source, where),
                           name);
            // The rewrites' parameters are bound by name.
            for (auto p = params.begin(); p != params.end(); ++p)
                copy.bind(p.key(), p.value());
            const qint64 copied = copy.execute();
            // Any row filtered out by the WHERE makes the copied count fall short of the old
            // table's row count.
            if (!where.isEmpty()
                && copied
                       != scalarOf(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(old.name)))
                              .toLongLong())
                throw NotExact{};
        });
        tr.commit();
    } catch (const NotExact&) {
        restructure(name, newDefIn);
        return false;
    }
    return true;
}

int Database::fieldNumber(const QString& table, const QString& field) const
{
    // Field numbers start at 1. An absent field gives 0, since fieldIndex gives -1.
    return tableDef(table).fieldIndex(field) + 1;
}

FieldDef Database::fieldDef(const QString& table, int number) const
{
    const TableDef def = tableDef(table);
    // The valid range is 1 to the field count.
    if (number < 1 || number > def.fields.size())
        throw StoreError(StoreError::Kind::Usage, table, QStringLiteral("read a field definition"),
                         QStringLiteral("no field number %1").arg(number));
    return def.fields[number - 1];
}

void Database::addField(const QString& table, const FieldDef& field)
{
    TableDef def = tableDef(table);
    def.fields << field;
    restructure(table, def);
}

void Database::changeField(const QString& table, int number, const FieldDef& field)
{
    TableDef def = tableDef(table);
    if (number < 1 || number > def.fields.size())
        throw StoreError(StoreError::Kind::Usage, table, QStringLiteral("change a field"),
                         QStringLiteral("no field number %1").arg(number));
    // The field is replaced in place. Because restructure matches values by name, a renamed field
    // receives no old values unless another old field has the new name.
    const QString oldName = def.fields[number - 1].name;
    def.fields[number - 1] = field;
    // A renamed field keeps its place in the indexes.
    for (IndexDef& ix : def.indexes)
        for (QString& f : ix.fields)
            if (f.compare(oldName, Qt::CaseInsensitive) == 0)
                f = field.name;
    restructure(table, def);
}

QStringList Database::indexNames(const QString& table) const
{
    QStringList out;
    for (const IndexDef& ix : tableDef(table).indexes)
        if (!ix.primary)
            out << ix.name;
    return out;
}

IndexDef Database::findIndexForFields(const QString& table, const QStringList& fields) const
{
    const TableDef def = tableDef(table);
    auto same = [](const QStringList& a, const QStringList& b, int n) {
        if (a.size() < n || b.size() < n)
            return false;
        for (int i = 0; i < n; ++i)
            if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
                return false;
        return true;
    };
    for (const IndexDef& ix : def.indexes)
        if (ix.fields.size() == fields.size() && same(ix.fields, fields, int(fields.size())))
            return ix;
    for (const IndexDef& ix : def.indexes)
        if (same(ix.fields, fields, int(fields.size())))
            return ix;
    throw StoreError(StoreError::Kind::Usage, table, QStringLiteral("find an index"),
                     QStringLiteral("no index for fields %1").arg(fields.join(QLatin1Char(';'))));
}

void Database::addIndex(const QString& table, const IndexDef& index)
{
    TableDef def = tableDef(table);
    // A primary index is refused when one exists. A secondary index is refused when its name is
    // taken.
    if (index.primary ? def.primaryIndex() != nullptr : def.findIndex(index.name) != nullptr)
        throw StoreError(StoreError::Kind::Usage, table, QStringLiteral("add an index"),
                         QStringLiteral("index \"%1\" exists").arg(index.name));
    def.indexes << index;
    // The whole definition is validated with the new index, so unknown fields or a missing name
    // throw before any SQL runs.
    validateDef(def);
    connection()->exec(createIndexSql(def.name, index), table, QStringLiteral("add an index"));
}

void Database::deleteIndex(const QString& table, const QString& indexName)
{
    const TableDef def = tableDef(table);
    const IndexDef* ix = def.findIndex(indexName);
    if (!ix)
        throw StoreError(StoreError::Kind::Usage, table, QStringLiteral("delete an index"),
                         QStringLiteral("no index \"%1\"").arg(indexName));
    // The SQL name is rebuilt from the stored table name and the index's flags.
    connection()->exec(QStringLiteral("DROP INDEX %1").arg(quoteIdentifier(indexSqlName(def.name, *ix))), table,
                       QStringLiteral("delete an index"));
}

// --- maintenance ------------------------------------------------------------------------

void Database::pack(const QString& table)
{
    auto conn = connection();
    QString stored;
    if (!table.isEmpty()) {
        stored = storedTableName(table);
        if (stored.isEmpty())
            throw StoreError(StoreError::Kind::MissingTable, table, QStringLiteral("pack the table"),
                             QStringLiteral("the table does not exist"));
    }
    // VACUUM cannot run inside a transaction, so an open one is refused up front.
    if (conn->transactionDepth() > 0)
        throw StoreError(StoreError::Kind::Usage, table, QStringLiteral("pack the table"),
                         QStringLiteral("a transaction is open"));
    // An empty table name checks the whole database; otherwise only that table is checked.
    const QString check = stored.isEmpty() ? QStringLiteral("PRAGMA quick_check")
                                           : QStringLiteral("PRAGMA quick_check(%1)").arg(quoteIdentifier(stored));
    // Only the first row of the check's result is read. Anything but "ok" throws NotADatabase with
    // that text, and no VACUUM runs.
    const QString result = scalarOf(check).toString();
    if (result != QLatin1String("ok"))
        throw StoreError(StoreError::Kind::NotADatabase, table, QStringLiteral("pack the table"), result);
    conn->exec(QStringLiteral("VACUUM"), table, QStringLiteral("pack the table"));
}

void Database::reindex(const QString& table)
{
    auto conn = connection();
    if (table.isEmpty()) {
        // An empty table name rebuilds every index in the database.
        conn->exec(QStringLiteral("REINDEX"), table, QStringLiteral("rebuild the indexes"));
        return;
    }
    const QString stored = storedTableName(table);
    if (stored.isEmpty())
        throw StoreError(StoreError::Kind::MissingTable, table, QStringLiteral("rebuild the indexes"),
                         QStringLiteral("the table does not exist"));
    conn->exec(QStringLiteral("REINDEX %1").arg(quoteIdentifier(stored)), table, QStringLiteral("rebuild the indexes"));
}

QString Database::integrityCheck() const
{
    auto conn = const_cast<Database*>(this)->connection();
    // The check reads every page several times; through a memory map it spends its time
    // checking instead of in read calls (a quarter less on a large herd). Plain reads are
    // back for the normal work afterwards.
    conn->exec(QStringLiteral("PRAGMA mmap_size=1073741824"), QString(), QStringLiteral("check the database"));
    QStringList lines;
    {
        // The Tidy object runs the reset to mmap_size=0 when this block ends, including when a
        // statement in it throws.
        const Platform::Tidy plainReads("Database::integrityCheck", [&] {
            conn->exec(QStringLiteral("PRAGMA mmap_size=0"), QString(), QStringLiteral("check the database"));
        });
        Statement st(conn, QStringLiteral("PRAGMA integrity_check"), QString());
        // Each result row becomes one line of the report. SQLite reports a healthy database as the
        // single line "ok".
        while (st.step())
            lines << st.text(0);
    }
    return lines.join(QLatin1Char('\n'));
}

QString Database::integrityCheckOfFolder(const QString& folder)
{
    // A separate Connection to the folder is used instead of the session's, and it is closed at
    // the end.
    auto conn = std::make_shared<Connection>(folder);
    conn->exec(QStringLiteral("PRAGMA mmap_size=1073741824"), QString(), QStringLiteral("check the database"));
    QStringList lines;
    {
        Statement st(conn, QStringLiteral("PRAGMA integrity_check"), QString());
        while (st.step())
            lines << st.text(0);
    }
    conn->close();
    return lines.join(QLatin1Char('\n'));
}

void Database::checkpointAndClose()
{
    if (folder_.isEmpty())
        return;
    // The session does the closing for this database's folder. A database without a folder does
    // nothing.
    session_.closeFolder(folder_);
}

void Database::importTable(const QString& otherStoreFile, const QString& table)
{
    const QString op = QStringLiteral("copy the table");
    // otherStoreFile is a path to a store file, not a folder.
    if (!QFileInfo::exists(otherStoreFile))
        throw StoreError(StoreError::Kind::MissingFolder, table, op,
                         QStringLiteral("no store file %1").arg(otherStoreFile));
    auto conn = connection();
    Statement att(conn, QStringLiteral("ATTACH DATABASE ? AS import_src"), table);
    att.bind(1, otherStoreFile).execute();
    // Detach runs on every way out of this method, including throws, and only while the connection
    // is still open.
    struct Detach {
        std::shared_ptr<Connection> c;
        ~Detach()
        {
            if (c->isOpen())
                sqlite3_exec(c->handle(), "DETACH DATABASE import_src", nullptr, nullptr, nullptr);
        }
    } detach{conn};
    Statement find(
        conn,
        QStringLiteral("SELECT name FROM import_src.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        table);
    find.bind(1, baseTableName(table));
    if (!find.step())
        throw StoreError(StoreError::Kind::MissingTable, table, op,
                         QStringLiteral("the table is not in %1").arg(otherStoreFile));
    const QString srcName = find.text(0);
    // The statement is reset before readDef runs further statements on the connection.
    find.reset();
    TableDef def = readDef(*conn, conn, QStringLiteral("import_src"), srcName);
    // dropTable and createTable each open their own Transaction inside this one, and the outer
    // commit makes the import a single unit. The local table of the same name is replaced and
    // keeps the source's spelling of the name.
    Transaction tr(*this);
    dropTable(srcName);
    createTable(def);
    QStringList cols;
    for (const FieldDef& f : def.fields)
        cols << quoteIdentifier(f.name);
    // Rows are copied with their rowids so that row identity matches the source.
    conn->exec(QStringLiteral("INSERT INTO main.%1 (rowid, %2) SELECT rowid, %2 FROM import_src.%1")
                   .arg(quoteIdentifier(srcName), cols.join(QStringLiteral(", "))),
               table, op);
    tr.commit();
}

// --- SQL ------------------------------------------------------------------------------

int Database::execute(const QString& sql, const QVariantList& params)
{
    Statement st(connection(), sql, QString());
    st.bindAll(params);
    // Returns the count that Statement::execute reports.
    return st.execute();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Statement st(connection(), sql, QString());
    st.bindAll(params);
    // No result row gives a null QVariant. Otherwise the first column of the first row is
    // returned.
    if (!st.step())
        return {};
    return st.value(0);
}

QVariant Database::scalarOf(const QString& sql) const
{
    // A const wrapper, needed because scalar() may open the connection.
    return const_cast<Database*>(this)->scalar(sql);
}

void Database::attachFolder(const QString& alias, const QString& folder)
{
    // The file that is attached is StoreFileName inside the folder.
    const QString file = QDir(folder).filePath(QString::fromLatin1(StoreFileName));
    if (!QFileInfo::exists(file))
        throw StoreError(StoreError::Kind::MissingFolder, QString(), QStringLiteral("attach a database"),
                         QStringLiteral("no store in %1").arg(folder));
    // Interrupted commits in that folder are recovered before the file is attached.
    RecoverInterruptedCommits(folder);
    Statement st(connection(), QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(alias)), QString());
    st.bind(1, file).execute();
}

void Database::detach(const QString& alias)
{
    connection()->exec(QStringLiteral("DETACH DATABASE %1").arg(quoteIdentifier(alias)), QString(),
                       QStringLiteral("detach a database"));
}

bool Database::attachedFileReplaced(const QString& alias)
{
    int moved = 0;
    const QByteArray schema = alias.toUtf8();
    // SQLITE_FCNTL_HAS_MOVED sets moved when the attached file was renamed or deleted after it was
    // opened. A failed file control, such as an unknown alias, returns false.
    if (sqlite3_file_control(connection()->handle(), schema.constData(), SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return false;
    return moved != 0;
}

bool Database::inTransaction() const
{
    // Checking isOpen first keeps this query from opening a connection.
    return conn_ && conn_->isOpen() && conn_->transactionDepth() > 0;
}

// --- Transaction -------------------------------------------------------------------------

Transaction::Transaction(Database& db) : conn_(db.connection())
{
    // Marked active only after begin succeeds, so a failed begin leaves nothing to roll back.
    conn_->begin();
    active_ = true;
}

Transaction::~Transaction()
{
    if (active_)
        rollback();
}

void Transaction::commit()
{
    if (!active_)
        return;
    // active_ is cleared only after the commit succeeds. A failing commit leaves it set, and the
    // destructor then rolls back.
    conn_->commit();
    active_ = false;
}

void Transaction::rollback()
{
    if (!active_)
        return;
    // Cleared first, so a rollback that throws is not tried again by the destructor. A closed
    // connection is not rolled back.
    active_ = false;
    if (conn_->isOpen())
        conn_->rollback();
}

} // namespace Platform::TableStore
