/*
 * A dataset bound to one table of a database. prepareOpen reads the table's definition and builds
 * the quoted source, the columns, the ORDER BY text and the base condition: the master link first,
 * then the range, ANDed together with their parameters in the same order. Index, range, master and
 * table setters store their value and, when the dataset is open, re-prepare or refresh it.
 * masterChanged refreshes only when the master's link values differ from the last ones used.
 * assignMasterValues copies those values into a new detail record.
 */
#include "platform/tablestore/Table.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Values.h"

namespace Platform::TableStore {

Table::Table(QObject* parent) : DataSet(parent) {}

Table::Table(const QString& databaseName, const QString& tableName, QObject* parent) : DataSet(parent)
{
    setDatabaseName(databaseName);
    setTableName(tableName);
}

// The dataset is closed before it leaves the master's list of details.
Table::~Table()
{
    close();
    if (master_)
        master_->removeDetail(this);
}

// Setting the same name does nothing. A different name closes the dataset first, because its
// columns and source belong to the old table.
void Table::setTableName(const QString& name)
{
    if (name == tableName_)
        return;
    close();
    tableName_ = name;
    tableLabel_ = name;
}

// Passing an empty field list clears any index fields, so the named index takes over.
void Table::setIndexName(const QString& name)
{
    changeOrder(name, QString());
}

void Table::setIndexFieldNames(const QString& fields)
{
    changeOrder(QString(), fields);
}

// When the dataset is closed, the order is only stored. When it is open, it must be in browse
// mode. The new order is tried with prepareOpen, and the restore lambda puts back the old name and
// fields and prepares again. The guarded block ends before refresh.
void Table::changeOrder(const QString& indexName, const QString& indexFields)
{
    if (!isActive()) {
        indexName_ = indexName;
        indexFieldNames_ = indexFields;
        return;
    }
    checkBrowseMode();
    const QString oldName = indexName_, oldFields = indexFieldNames_;
    indexName_ = indexName;
    indexFieldNames_ = indexFields;
    {
        const Platform::TidyOnFailure restore("Table::changeOrder", [&] {
            indexName_ = oldName;
            indexFieldNames_ = oldFields;
            prepareOpen();
        });
        prepareOpen();
    }
    refresh();
}

QStringList Table::orderFields() const
{
    if (!indexFieldNames_.isEmpty())
        return IndexDef::splitFields(indexFieldNames_);
    // When the dataset has not been prepared yet (def_ has no fields) and the table exists, the
    // definition is read from the store. Otherwise the prepared one is used. An unknown index
    // gives an empty list.
    const TableDef d = def_.fields.isEmpty() && exists() ? tableDef() : def_;
    if (const IndexDef* ix = d.findIndex(indexName_))
        return ix->fields;
    return {};
}

// Fields are compared before trimming. Stored fields are trimmed, and an empty field list also
// drops the values, so cancelRange leaves nothing behind.
void Table::setRange(const QString& fields, const QVariantList& values)
{
    if (fields == rangeFields_ && values == rangeValues_)
        return;
    if (isActive())
        checkBrowseMode();
    rangeFields_ = fields.trimmed();
    rangeValues_ = rangeFields_.isEmpty() ? QVariantList() : values;
    if (isActive())
        refresh();
}

// The detail moves from the old master's list to the new one. An open dataset re-reads under the
// new link.
void Table::setMasterSource(DataSet* master)
{
    if (master == master_)
        return;
    if (master_)
        master_->removeDetail(this);
    master_ = master;
    if (master_)
        master_->addDetail(this);
    if (isActive())
        refresh();
}

void Table::setMasterFields(const QString& fields)
{
    masterFields_ = fields;
    if (isActive())
        refresh();
}

bool Table::exists() const
{
    Database* db = database();
    return db && db->hasTable(tableName_);
}

// Throws MissingFolder when the database name resolves to no database.
TableDef Table::tableDef() const
{
    Database* db = database();
    if (!db)
        throw StoreError(StoreError::Kind::MissingFolder, tableName_, QStringLiteral("read the table definition"),
                         QStringLiteral("unknown database \"%1\"").arg(databaseName()));
    return db->tableDef(tableName_);
}

// The primary index is left out, so the list holds only the named secondary indexes.
QStringList Table::indexNames() const
{
    QStringList out;
    for (const IndexDef& ix : tableDef().indexes)
        if (!ix.primary)
            out << ix.name;
    return out;
}

// Pending edits are cancelled before the rows are deleted, and the dataset re-reads afterwards, so
// no buffer refers to a deleted row.
void Table::emptyTable()
{
    Database* db = database();
    if (!db)
        throw StoreError(StoreError::Kind::MissingFolder, tableName_, QStringLiteral("empty the table"),
                         QStringLiteral("unknown database \"%1\"").arg(databaseName()));
    if (isActive())
        cancel();
    db->emptyTable(tableName_);
    if (isActive())
        refresh();
}

// A table without a primary index has no key fields for posting.
QStringList Table::keyFieldsForPosting() const
{
    if (const IndexDef* pk = def_.primaryIndex())
        return pk->fields;
    return {};
}

// The name given is resolved to the stored table name, and the definition and quoted source come
// from that name. A blank name is a Usage error reported under the dataset's own name, and an
// unknown table is MissingTable.
void Table::prepareOpen()
{
    Database* db = database();
    const QString op = QStringLiteral("open the table");
    if (tableName_.trimmed().isEmpty())
        throw StoreError(StoreError::Kind::Usage, name(), op, QStringLiteral("no table name"));
    const QString stored = db->storedTableName(tableName_);
    if (stored.isEmpty())
        throw StoreError(StoreError::Kind::MissingTable, tableName_, op,
                         QStringLiteral("the table does not exist in %1").arg(db->folder()));
    def_ = db->tableDef(stored);
    source_ = quoteIdentifier(stored);
    tableLabel_ = tableName_;
    columns_.clear();
    for (const FieldDef& f : def_.fields)
        columns_.push_back({f.name, quoteIdentifier(f.name), f.type, f.size, f});

    // Order: a named index, index fields (collated as a matching index), else the primary.
    QStringList fields;
    bool noCase = false;
    bool desc = false;
    // Index fields borrow only the collation of the first index whose leading fields match them,
    // ignoring case. Example: with fields "Pasture;Pasture Season" and a case-insensitive index on
    // Pasture, Pasture Season, Year, both text fields get COLLATE NOCASE. That index's descending
    // flag is not taken.
    if (!indexFieldNames_.isEmpty()) {
        fields = IndexDef::splitFields(indexFieldNames_);
        for (const IndexDef& ix : def_.indexes) {
            // An index shorter than the requested fields never matches.
            bool starts = ix.fields.size() >= fields.size();
            for (int i = 0; starts && i < fields.size(); ++i)
                starts = ix.fields[i].compare(fields[i], Qt::CaseInsensitive) == 0;
            if (starts) {
                // A primary index is never ordered case-insensitively, even when it is flagged so.
                noCase = ix.caseInsensitive && !ix.primary;
                break;
            }
        }
    } else if (!indexName_.isEmpty()) {
        const IndexDef* ix = def_.findIndex(indexName_);
        if (!ix)
            throw StoreError(StoreError::Kind::Usage, tableName_, op,
                             QStringLiteral("Index '%1' not found").arg(indexName_));
        fields = ix->fields;
        // A named index gives both its collation and its direction. DESC is then applied to every
        // field.
        noCase = ix->caseInsensitive && !ix->primary;
        desc = ix->descending;
    } else if (const IndexDef* pk = def_.primaryIndex()) {
        fields = pk->fields;
    }
    QStringList parts;
    for (const QString& f : fields) {
        const int i = def_.fieldIndex(f);
        if (i < 0)
            throw StoreError(StoreError::Kind::Usage, tableName_, op, QStringLiteral("Field '%1' not found").arg(f));
        // Each field takes the spelling stored in the definition, not the one the caller wrote. An
        // unknown field is a Usage error.
        QString p = quoteIdentifier(def_.fields[i].name);
        if (noCase && isTextType(def_.fields[i].type))
            p += QStringLiteral(" COLLATE NOCASE");
        if (desc)
            p += QStringLiteral(" DESC");
        parts << p;
    }
    order_ = parts.join(QStringLiteral(", "));
    // The master condition is rebuilt first because it clears baseWhere_ and baseParams_. The
    // range is then ANDed onto it.
    updateMasterCondition();
    addRangeCondition();
}

void Table::addRangeCondition()
{
    if (rangeFields_.isEmpty())
        return;
    QVariantList params;
    const QString cond = conditionFor(rangeFields_, rangeValues_, LocateOption::None, params, "set the range");
    // Parameters are appended after the master's, matching the order of the ? marks in the
    // combined condition.
    baseWhere_ = baseWhere_.isEmpty() ? cond : QStringLiteral("(%1) AND (%2)").arg(baseWhere_, cond);
    baseParams_ << params;
}

// The detail side of the link is the leading fields of the current order, one per master field.
// Example: master "Animal ID" with index fields "Animal ID;Date" gives ["Animal ID"]. When the
// order has fewer fields than the master, the master's own names are used. The result always has
// as many entries as the master fields.
QStringList Table::detailFields() const
{
    const QStringList masters = IndexDef::splitFields(masterFields_);
    QStringList order;
    if (!indexFieldNames_.isEmpty())
        order = IndexDef::splitFields(indexFieldNames_);
    else if (const IndexDef* ix = def_.findIndex(indexName_))
        order = ix->fields;
    if (order.size() < masters.size())
        return masters; // no index to go by: the fields of the same names
    return order.mid(0, masters.size());
}

void Table::updateMasterCondition()
{
    baseWhere_.clear();
    baseParams_.clear();
    if (!master_ || masterFields_.trimmed().isEmpty())
        return;
    const QStringList masters = IndexDef::splitFields(masterFields_);
    const QStringList details = detailFields();
    // An inactive or empty master gives the condition "0", which matches no row. Clearing
    // lastMasterValues_ makes the next masterChanged refresh.
    if (!master_->isActive() || master_->isEmpty()) {
        baseWhere_ = QStringLiteral("0");
        lastMasterValues_.clear();
        return;
    }
    // A case-insensitive index answers only comparisons of its own collation: the detail
    // rows are found through it and then held to the exact master value.
    const IndexDef* index = indexFieldNames_.isEmpty() ? def_.findIndex(indexName_) : nullptr;
    const bool seekNoCase = index && index->caseInsensitive && !index->primary;
    QStringList parts;
    QVariantList values;
    for (int i = 0; i < masters.size(); ++i) {
        const int ci = columnIndex(details[i]);
        if (ci < 0)
            throw StoreError(StoreError::Kind::Usage, tableName_, QStringLiteral("follow the master"),
                             QStringLiteral("Field '%1' not found").arg(details[i]));
        const QVariant mv = master_->fieldByName(masters[i]).value();
        values << mv;
        const Column& c = columns_[ci];
        const QVariant stored = toStored(c.type, 0, mv, nullptr);
        // A master value that cannot be stored in the detail column's type makes that term "0", so
        // no detail row matches.
        if (!stored.isValid()) {
            parts << QStringLiteral("0");
            continue;
        }
        if (seekNoCase && isTextType(c.type)) {
            // The NOCASE comparison lets the index be used, and the exact comparison keeps only
            // rows that equal the master value. The value is bound twice, once for each ?.
            parts << c.sql + QStringLiteral(" = ? COLLATE NOCASE AND ") + c.sql + QStringLiteral(" = ?");
            baseParams_ << stored << stored;
        } else {
            parts << c.sql + QStringLiteral(" = ?");
            baseParams_ << stored;
        }
    }
    baseWhere_ = parts.join(QStringLiteral(" AND "));
    lastMasterValues_ = values;
}

// The conditions are rebuilt before the base class re-reads, so the rows follow the master's and
// range's current values.
void Table::rebuildRows()
{
    updateMasterCondition();
    addRangeCondition();
    DataSet::rebuildRows();
}

void Table::masterChanged()
{
    if (!isActive() || !master_)
        return;
    // Re-read only when the master's link values changed.
    const QStringList masters = IndexDef::splitFields(masterFields_);
    QVariantList now;
    const bool masterHasRows = master_->isActive() && !master_->isEmpty();
    if (masterHasRows)
        for (const QString& m : masters)
            now << master_->fieldByName(m).value();
    // An empty lastMasterValues_ always forces a re-read, including after a master had no rows.
    if (masterHasRows && now == lastMasterValues_ && !lastMasterValues_.isEmpty())
        return;
    // An edit in progress is cancelled before the re-read, because it belongs to the previous
    // master record.
    if (isEditing())
        cancel();
    refresh();
}

void Table::masterGone()
{
    // The master is going away, so it is only forgotten, not told. The re-read then runs without a
    // master condition.
    master_ = nullptr;
    if (isActive())
        refresh();
}

void Table::assignMasterValues()
{
    if (!master_ || !master_->isActive() || masterFields_.trimmed().isEmpty())
        return;
    const QStringList masters = IndexDef::splitFields(masterFields_);
    const QStringList details = detailFields();
    for (int i = 0; i < masters.size() && i < details.size(); ++i) {
        Field* f = findField(details[i]);
        if (!f)
            continue;
        const QVariant mv = master_->fieldByName(masters[i]).value();
        if (mv.isValid()) {
            // The read-only flag is lifted only for this assignment and then restored. An invalid
            // master value leaves the field as it was, and a detail field the dataset lacks is
            // skipped.
            const bool ro = f->isReadOnly();
            f->setReadOnly(false);
            f->setValue(mv);
            f->setReadOnly(ro);
        }
    }
}

} // namespace Platform::TableStore
