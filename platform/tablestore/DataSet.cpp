/*
 * Keeps one table's rows on the folder's shared connection as an ordered list of row ids (rows_)
 * with a current position, plus caches of prepared statements and row values, and edits one record
 * at a time in buffer_. open binds the fields to the columns, builds the row list (or reads only
 * its first row and leaves the rest for later), and registers with the Database; navigation moves
 * pos_ and reloads the current values lazily. edit or insert must come before field writes, and
 * post or cancel returns to browsing; post and delete run inside one transaction. Every structural
 * change is announced through emitChange, which tells detail datasets first and then the changed
 * signal.
 */
#include "platform/tablestore/DataSet.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Filter.h"
#include "platform/tablestore/PendingText.h"
#include "platform/tablestore/Picture.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/SortValues.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Values.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace Platform::TableStore {

namespace {
// rowCache_ is emptied whole, not trimmed, once it holds this many rows (rowValues, prefetchFrom).
const int RowCacheLimit = 4096;
// writeWithRetries rethrows once the attempt number reaches this, so a write runs at most 101
// times.
const int MaxRetries = 100;

// Only trims surrounding spaces; the case is kept, as every name comparison here ignores case
// anyway.
QString bareName(const QString& n)
{
    return n.trimmed();
}

// A hash of the name without regard to case, made without a copy of it: rules look
// fields up by name many times per record.
size_t foldedNameHash(QStringView name)
{
    // The 64-bit FNV-1a basis and prime, fed one case-folded UTF-16 unit at a time. Different
    // names can hash alike, so callers compare the name after a hit.
    size_t h = 1469598103934665603ull;
    for (const QChar c : name) {
        h ^= c.toCaseFolded().unicode();
        h *= 1099511628211ull;
    }
    return h;
}
} // namespace

DataSet::DataSet(QObject* parent) : QObject(parent)
{
    // A function-local static registers Change only on the first construction, so signals can
    // carry it through queued connections.
    static const int registered = qRegisterMetaType<Platform::TableStore::DataSet::Change>();
    Q_UNUSED(registered);
}

DataSet::~DataSet()
{
    // Events must not run from a destructor.
    beforeClose = afterClose = nullptr;
    // A failure in close is kept from leaving the destructor; the remaining tidying still runs.
    Platform::quietly("DataSet", "a dataset going away cannot report; its rows stay as last posted", [&] { close(); });
    // A copy of details_ is walked, because a detail answering masterGone may change the list.
    for (DataSet* d : std::vector<DataSet*>(details_))
        d->masterGone();
    // Still set only when close did not reach its own unregistration, e.g. when it failed
    // part-way.
    if (registeredWith_)
        registeredWith_->unregisterDataSet(this);
}

void DataSet::setDatabaseName(const QString& n)
{
    // Same name: nothing happens. Otherwise close comes first, so an open dataset never keeps the
    // previous database's connection.
    if (n == databaseName_)
        return;
    close();
    databaseName_ = n;
}

Session& DataSet::session() const
{
    // Without a session of its own the dataset uses the process-wide one.
    return session_ ? *session_ : Session::instance();
}

void DataSet::setSession(Session* s)
{
    // Closed first, so a change of session never leaves a connection of the previous one open.
    close();
    session_ = s;
}

Database* DataSet::database() const
{
    return session().findDatabase(databaseName_);
}

void DataSet::usageError(const QString& op, const QString& detail) const
{
    // Errors name tableLabel_, or the object's name while no table label is known.
    throw StoreError(StoreError::Kind::Usage, tableLabel_.isEmpty() ? name() : tableLabel_, op, detail);
}

void DataSet::requireActive(const char* op) const
{
    if (state_ == State::Inactive)
        usageError(QString::fromLatin1(op), QStringLiteral("the dataset %1 is closed").arg(name()));
}

void DataSet::fireEvent(const Event& e)
{
    // An unset event is skipped.
    if (e)
        e(*this);
}

void DataSet::setState(State s)
{
    // Assigning the state it already has emits nothing.
    if (state_ == s)
        return;
    state_ = s;
    emitChange(Change::StateChanged, pos_);
}

void DataSet::emitChange(Change what, int row)
{
    // While controls are disabled every change, even a field value, is collapsed into one Reset
    // sent by the last enableControls.
    if (disableCount_ > 0) {
        pendingReset_ = true;
        return;
    }
    // The details follow first: whoever hears of a new master record reads its detail rows.
    if (what != Change::FieldValue) {
        // A detail that fails to follow does not keep the change from being heard.
        const Platform::TidyOnFailure tell("DataSet::emitChange", [&] { emit changed(what, row); });
        // If a detail throws here, the guard still emits the change before the exception goes on;
        // otherwise it is emitted once below.
        notifyDetails();
    }
    emit changed(what, row);
}

void DataSet::notifyDetails()
{
    // Walks a copy, since masterChanged may add or remove details.
    for (DataSet* d : std::vector<DataSet*>(details_))
        d->masterChanged();
}

void DataSet::addDetail(DataSet* d)
{
    // A detail is listed once, however often it is added.
    if (std::find(details_.begin(), details_.end(), d) == details_.end())
        details_.push_back(d);
}

void DataSet::removeDetail(DataSet* d)
{
    details_.erase(std::remove(details_.begin(), details_.end(), d), details_.end());
}

void DataSet::disableControls()
{
    // Nests: each call needs its own enableControls.
    ++disableCount_;
}

void DataSet::enableControls()
{
    // An unmatched enable is ignored instead of going negative.
    if (disableCount_ == 0)
        return;
    // Only the outermost enable sends the pending Reset, and only if something changed meanwhile.
    if (--disableCount_ == 0 && pendingReset_) {
        pendingReset_ = false;
        emitChange(Change::Reset, pos_);
    }
}

Statement& DataSet::cachedStatement(const QString& sql) const
{
    // The SQL text is the key, so each distinct text gets one prepared statement; texts built from
    // changing column lists make one entry per combination.
    const std::string key = sql.toStdString();
    auto it = statements_.find(key);
    // An entry no longer prepared (its connection finalized it) is replaced; the returned
    // reference lives until the cache is cleared or the entry replaced.
    if (it != statements_.end() && it->second->isPrepared())
        return *it->second;
    // Preparing needs a connection, which only an open (or opening) dataset holds.
    if (!conn_)
        usageError(QStringLiteral("read the table"), QStringLiteral("the dataset is closed"));
    auto st = std::make_unique<Statement>(conn_, sql, tableLabel_);
    Statement& ref = *st;
    statements_[key] = std::move(st);
    return ref;
}

void DataSet::clearStatementCache()
{
    statements_.clear();
}

// --- life -----------------------------------------------------------------------------

void DataSet::open()
{
    // Opening an open dataset does nothing, not even its events.
    if (state_ != State::Inactive)
        return;
    fireEvent(beforeOpen);
    Database* db = database();
    if (!db)
        throw StoreError(StoreError::Kind::MissingFolder, tableLabel_, QStringLiteral("open the dataset"),
                         QStringLiteral("unknown database \"%1\"").arg(databaseName_));
    {
        // If any step up to the first row read throws, the dataset goes back to Inactive without a
        // connection, cached statements or rows, and the open's error is passed on.
        const Platform::TidyOnFailure undo("DataSet::open", [&] {
            state_ = State::Inactive;
            clearStatementCache();
            Platform::quietly("DataSet", "the open's own failure is passed on", [&] { afterCloseCleanup(); });
            rows_.clear();
            conn_.reset();
        });
        // The connection is shared with every other dataset on the same folder.
        conn_ = db->connection();
        // The fields are bound before the filter compiles, because compileFilter looks each name
        // up among columns_.
        prepareOpen();
        bindFields();
        filterSql_.clear();
        filterParams_.clear();
        // The filter text is compiled even while filtered_ is off, so a text that does not compile
        // fails the open.
        if (!filterText_.trimmed().isEmpty()) {
            const FilterSql f = compileFilter(filterText_);
            filterSql_ = f.condition;
            filterParams_ = f.params;
        }
        QStringList cols;
        for (const Column& c : columns_)
            cols << c.sql;
        // Reads one row by id, its columns in the order of columns_; loadCurrent and rowValues
        // index the result by column number.
        fetchSql_ = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(cols.join(QStringLiteral(", ")), source_);
        current_.assign(columns_.size(), QVariant());
        state_ = State::Browse;
        QVariantList params;
        // Only without a condition are the rows left for later: readRowsLater(0) reads the first
        // row id alone and marks the list pending.
        if (rowsCanWait() && whereSql(params).isEmpty()) {
            readRowsLater(0);
        } else {
            rebuildRows();
            pos_ = rows_.empty() ? -1 : 0;
        }
    }
    // Registration comes after the guarded block, so a failed open never leaves the dataset
    // registered.
    db->registerDataSet(this);
    registeredWith_ = db;
    bof_ = true;
    eof_ = pos_ < 0;
    loaded_ = false;
    computeCalcFields();
    emitChange(Change::Reset, pos_);
    fireEvent(afterOpen);
}

void DataSet::close()
{
    if (state_ == State::Inactive)
        return;
    fireEvent(beforeClose);
    // The edit buffer is dropped without posting: closing does not save a record being edited.
    buffer_.clear();
    modified_.clear();
    insertPos_ = -1;
    clearStatementCache();
    Platform::quietly("DataSet", "the dataset is closed; tidying only", [&] { afterCloseCleanup(); });
    rows_.clear();
    rowCache_.clear();
    current_.clear();
    loaded_ = false;
    pos_ = -1;
    bof_ = eof_ = true;
    state_ = State::Inactive;
    conn_.reset();
    if (registeredWith_) {
        registeredWith_->unregisterDataSet(this);
        registeredWith_ = nullptr;
    }
    // Field objects survive the close in allFields_; index_ -1 marks them unbound until the next
    // open.
    for (Field* f : fields_)
        f->index_ = -1;
    emitChange(Change::Reset, -1);
    fireEvent(afterClose);
}

void DataSet::bindFields()
{
    fields_.clear();
    // Reuses the Data field of the same name (case ignored) from an earlier open or declareField,
    // so Field pointers held outside stay valid across close and open.
    auto findOrMake = [this](const QString& name, Field::Kind kind) -> Field* {
        for (auto& f : allFields_)
            if (f->kind_ == kind && f->name_.compare(name, Qt::CaseInsensitive) == 0)
                return f.get();
        allFields_.push_back(std::make_unique<Field>(*this, name));
        return allFields_.back().get();
    };
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        Field* f = findOrMake(c.name, Field::Kind::Data);
        f->kind_ = Field::Kind::Data;
        f->type_ = c.type;
        f->size_ = c.size;
        const bool wasRequired = f->def_.required;
        f->def_ = c.def;
        f->def_.name = c.name;
        f->def_.type = c.type;
        f->def_.size = c.size;
        // A field stays required if the column asks for it or an earlier setting on the same Field
        // object did.
        f->def_.required = c.def.required || wasRequired;
        f->index_ = int(i);
        fields_.push_back(f);
    }
    // Lookup and calculated fields follow all data columns, so an index below columns_.size()
    // always means a data column; fieldValue, valueAt and readColumns rely on this.
    for (auto& f : allFields_)
        if (f->kind_ != Field::Kind::Data) {
            f->index_ = int(fields_.size());
            fields_.push_back(f.get());
        }
    // One slot per field; only the slots past the data columns hold calculated values.
    calcValues_.assign(fields_.size(), QVariant());
    fieldsByName_.clear();
    for (Field* f : fields_) {
        // When two names share a hash, the first field keeps the slot; findField falls back to a
        // scan for the other.
        const size_t key = foldedNameHash(f->name_);
        if (!fieldsByName_.contains(key))
            fieldsByName_.insert(key, f);
    }
}

void DataSet::refresh()
{
    requireActive("refresh the dataset");
    checkBrowseMode();
    // A list still pending is re-read lazily: readRowsLater keeps the current record when it is
    // still first, and returns false when it still passes but sits elsewhere, which needs the full
    // read below.
    if (rows_.pending() && rowsCanWait() && readRowsLater(pendingCurrent_)) {
        loaded_ = false;
        eof_ = bof_ = pos_ < 0;
        computeCalcFields();
        emitChange(Change::Reset, pos_);
        return;
    }
    // Rows left for later are read here, as they are now: they need no second reading.
    const bool readNow = rows_.pending();
    if (readNow)
        readPendingRows();
    // The current row id, or 0 when there is none, so the record can be found again after the rows
    // are read.
    const qint64 keep = pos_ >= 0 && pos_ < int(rows_.size()) ? rows_[pos_] : 0;
    const int oldPos = pos_;
    if (!readNow)
        rebuildRows();
    int p = keep ? positionOf(keep) : -1;
    // A record gone from the list leaves the position where it was, clamped: old position 5 with 3
    // rows left gives position 2.
    if (p < 0)
        p = rows_.empty() ? -1 : std::clamp(oldPos, 0, int(rows_.size()) - 1);
    pos_ = p;
    loaded_ = false;
    eof_ = bof_ = rows_.empty();
    computeCalcFields();
    emitChange(Change::Reset, pos_);
}

void DataSet::refreshRecord()
{
    requireActive("refresh the record");
    checkBrowseMode();
    if (pos_ < 0 || pos_ >= int(rows_.size())) {
        refresh();
        return;
    }
    // Checks whether the current row still sits between its neighbours under today's values,
    // instead of re-reading every row id.
    const qint64 id = rows_[size_t(pos_)];
    // The record still belongs here when the engine puts it between its neighbours.
    std::vector<qint64> expected;
    if (pos_ > 0)
        expected.push_back(rows_[size_t(pos_ - 1)]);
    expected.push_back(id);
    if (pos_ + 1 < int(rows_.size()))
        expected.push_back(rows_[size_t(pos_ + 1)]);
    QVariantList params;
    const QString where = whereSql(params);
    // The three ids come first because the IN list precedes the condition's placeholders in the
    // SQL. At the first row expected.front() is the row itself, so its id fills two slots of the
    // IN list, which is harmless.
    QVariantList all{expected.front(), id, expected.back()};
    all << params;
    Statement& st = cachedStatement(
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (?, ?, ?)%2 ORDER BY %3")
            .arg(source_, where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(where), orderBySql()));
    st.bindAll(all);
    std::vector<qint64> got;
    {
        const StatementReset resetAtEnd(st);
        while (st.step())
            got.push_back(st.integer(0));
    }
    // A different set or order means the record moved or left the filter: only a full refresh
    // places it right.
    if (got != expected) {
        refresh();
        return;
    }
    // The row's cached values are dropped so the next read fetches them from the table.
    rowCache_.erase(id);
    loaded_ = false;
    computeCalcFields();
    emitChange(Change::RowData, pos_);
}

// The base condition and, while filtering is on, the filter, each in parentheses and joined with
// AND; params receives their values in the same order as their placeholders. Empty when neither
// applies.
QString DataSet::whereSql(QVariantList& params) const
{
    QStringList parts;
    if (!baseWhere_.isEmpty()) {
        parts << QLatin1Char('(') + baseWhere_ + QLatin1Char(')');
        params << baseParams_;
    }
    if (filtered_ && !filterSql_.isEmpty()) {
        parts << QLatin1Char('(') + filterSql_ + QLatin1Char(')');
        params << filterParams_;
    }
    return parts.join(QStringLiteral(" AND "));
}

// Orders the rows in memory by orderColumns_, ascending, with the row id breaking ties: each row's
// key values are reduced to ranks and the rows sorted on those.
void DataSet::orderRowsHere(const QString& where, const QVariantList& params)
{
    const size_t keys = orderColumns_.size();
    QStringList cols;
    for (int c : orderColumns_)
        cols << columns_[size_t(c)].sql;
    QString sql = QStringLiteral("SELECT rowid, %1 FROM %2").arg(cols.join(QStringLiteral(", ")), source_);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The highest row id only sizes the reservations below, clamped to 0..2^24 so a huge id cannot
    // reserve too much.
    size_t expected = 0;
    {
        Statement& most = cachedStatement(QStringLiteral("SELECT max(rowid) FROM ") + source_);
        if (most.step())
            expected = size_t(std::clamp<qint64>(most.integer(0), 0, 1 << 24));
        most.reset();
    }
    // Each column's values become the numbers of its distinct values (a repeat of the row
    // before is taken without a look-up), the distinct values are ordered, and the rows are
    // sorted by the ranks: far fewer and cheaper comparisons than row against row.
    struct Distinct {
        std::vector<SortValue> values;
        std::unordered_map<std::string_view, quint32> byKey;
        std::string_view lastKey;
        quint32 lastId = 0;
        bool hasLast = false;
    };
    std::vector<Distinct> distinct(keys);
    std::vector<qint64> ids;
    // Holds keys numbers per row, so row r's number for key k is at r * keys + k.
    std::vector<quint32> valueIds; // keys numbers per row, row after row
    ids.reserve(expected);
    valueIds.reserve(expected * keys);
    ByteArena arena;
    QByteArray scratch;
    Statement& st = cachedStatement(sql);
    st.bindAll(params);
    {
        const StatementReset resetAtEnd(st);
        while (st.step()) {
            ids.push_back(st.integer(0));
            for (size_t k = 0; k < keys; ++k) {
                const int col = int(k) + 1;
                SortValue v;
                const void* payload = nullptr;
                int size = 0;
                switch (st.columnType(col)) {
                case Statement::ColumnType::Integer:
                    v.cls = SortValue::Integer;
                    v.integer = st.integer(col);
                    payload = &v.integer;
                    size = sizeof v.integer;
                    break;
                case Statement::ColumnType::Real:
                    v.cls = SortValue::Real;
                    v.real = st.real(col);
                    payload = &v.real;
                    size = sizeof v.real;
                    break;
                case Statement::ColumnType::Text:
                case Statement::ColumnType::Blob: {
                    v.cls = st.columnType(col) == Statement::ColumnType::Text ? SortValue::Text : SortValue::Blob;
                    const std::string_view stored = st.bytes(col);
                    payload = stored.data();
                    size = int(stored.size());
                    break;
                }
                case Statement::ColumnType::Null:
                    v.integer = 0;
                    break;
                }
                // The value's key: its class, then its bytes.
                scratch.resize(size + 1);
                scratch[0] = char(v.cls);
                if (size > 0)
                    std::memcpy(scratch.data() + 1, payload, size_t(size));
                const std::string_view key(scratch.constData(), size_t(scratch.size()));
                Distinct& d = distinct[k];
                // A value equal to the previous row's reuses its number without a hash look-up.
                if (!d.hasLast || d.lastKey != key) {
                    const auto found = d.byKey.find(key);
                    if (found != d.byKey.end()) {
                        d.lastId = found->second;
                        // The map's own key is kept, not the look-up key, because that one points
                        // into scratch, which the next value overwrites.
                        d.lastKey = found->first;
                    } else {
                        // The arena keeps the bytes for the whole sort, so the map's keys and a
                        // text's bytes (past the class byte) stay valid.
                        const char* kept = arena.keep(key.data(), int(key.size()));
                        if (v.cls == SortValue::Text || v.cls == SortValue::Blob) {
                            v.bytes = kept + 1;
                            v.size = size;
                        }
                        d.lastId = quint32(d.values.size());
                        d.values.push_back(v);
                        d.lastKey = std::string_view(kept, key.size());
                        d.byKey.emplace(d.lastKey, d.lastId);
                    }
                    d.hasLast = true;
                }
                valueIds.push_back(d.lastId);
            }
        }
    }
    // Each distinct value's rank in its column (values the engine holds equal share one).
    std::vector<std::vector<quint32>> rankOf(keys);
    std::vector<int> width(keys, 0); // bits of the highest rank
    int bits = 0;
    for (size_t k = 0; k < keys; ++k) {
        const std::vector<SortValue>& values = distinct[k].values;
        std::vector<quint32> byOrder(values.size());
        for (size_t i = 0; i < byOrder.size(); ++i)
            byOrder[i] = quint32(i);
        // Sorts the distinct values' numbers by value. Example: values 30, 10, 20 give byOrder 1,
        // 2, 0 and ranks 2, 0, 1.
        std::sort(byOrder.begin(), byOrder.end(),
                  [&](quint32 a, quint32 b) { return compareSortValues(values[a], values[b]) < 0; });
        rankOf[k].assign(values.size(), 0);
        quint32 rank = 0;
        for (size_t i = 0; i < byOrder.size(); ++i) {
            // Neighbours the comparison holds equal share a rank even when their bytes differ.
            if (i > 0 && compareSortValues(values[byOrder[i - 1]], values[byOrder[i]]) != 0)
                ++rank;
            rankOf[k][byOrder[i]] = rank;
        }
        // The bits that hold the highest rank: highest rank 2 needs 2 bits; a column of one value
        // (highest rank 0) needs none and adds nothing to the key.
        int b = 0;
        while (b < 32 && (quint64(rank) >> b) != 0)
            ++b;
        width[k] = b;
        bits += b;
    }
    const size_t n = ids.size();
    rows_.resize(n);
    // With widths 2 and 3 the key is (rank0 << 3) | rank1, so the first order column weighs most
    // and sorting the pairs sorts by the columns, then by row id.
    if (bits <= 64) {
        // The ranks packed into one number per row, the row id breaking ties.
        std::vector<std::pair<quint64, qint64>> packed(n);
        for (size_t r = 0; r < n; ++r) {
            quint64 key = 0;
            for (size_t k = 0; k < keys; ++k) {
                if (width[k] > 0)
                    key = (key << width[k]) | rankOf[k][valueIds[r * keys + k]];
            }
            packed[r] = {key, ids[r]};
        }
        std::sort(packed.begin(), packed.end());
        for (size_t r = 0; r < n; ++r)
            rows_[r] = packed[r].second;
    } else {
        // Too many bits for one number: each value number is replaced by its rank in place, and
        // the rows are compared column by column.
        for (size_t r = 0; r < n; ++r)
            for (size_t k = 0; k < keys; ++k)
                valueIds[r * keys + k] = rankOf[k][valueIds[r * keys + k]];
        std::vector<int> order(n);
        for (size_t i = 0; i < n; ++i)
            order[i] = int(i);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const quint32* x = &valueIds[size_t(a) * keys];
            const quint32* y = &valueIds[size_t(b) * keys];
            for (size_t k = 0; k < keys; ++k)
                if (x[k] != y[k])
                    return x[k] < y[k];
            // Equal on every column: the lower row id comes first, as in the packed branch.
            return ids[size_t(a)] < ids[size_t(b)];
        });
        for (size_t r = 0; r < n; ++r)
            rows_[r] = ids[size_t(order[r])];
    }
}

void DataSet::rebuildRows()
{
    QVariantList params;
    const QString where = whereSql(params);
    // Columns to order by in memory take precedence over order_ and over the shortcut below.
    if (!orderColumns_.empty()) {
        rows_.clear();
        rowCache_.clear();
        orderRowsHere(where, params);
        loaded_ = false;
        return;
    }
    // When rowIdsCountedFromOne gives n ≥ 0 and nothing filters or orders, the ids are taken to be
    // 1..n without a query: n = 3 gives rows 1, 2, 3.
    if (const qint64 n = rowIdsCountedFromOne(); n >= 0 && where.isEmpty() && order_.isEmpty()) {
        rows_.clear();
        rowCache_.clear();
        rows_.resize(size_t(n));
        std::iota(rows_.begin(), rows_.end(), qint64(1));
        loaded_ = false;
        return;
    }
    QString sql = QStringLiteral("SELECT rowid FROM ") + source_;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // The row id is always the last sort term, so rows equal under order_ have one fixed order.
    sql += QStringLiteral(" ORDER BY ")
           + (order_.isEmpty() ? QStringLiteral("rowid") : order_ + QStringLiteral(", rowid"));
    Statement& st = cachedStatement(sql);
    st.bindAll(params);
    rows_.clear();
    rowCache_.clear();
    {
        const StatementReset resetAtEnd(st);
        while (st.step())
            rows_.push_back(st.integer(0));
    }
    loaded_ = false;
}

// Returns false only when keep is another row than the first and still passes the condition; its
// place then needs all rows. Otherwise the list is left pending with the first row current
// (position 0), or emptied with position -1 when no row passes.
bool DataSet::readRowsLater(qint64 keep)
{
    QVariantList params;
    const QString where = whereSql(params);
    qint64 current = 0;
    {
        Statement& first = cachedStatement(
            QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3 LIMIT 1")
                .arg(source_, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, orderBySql()));
        first.bindAll(params);
        const StatementReset resetAtEnd(first);
        if (first.step())
            current = first.integer(0);
    }
    // keep equal to the first row, or keep 0, needs no check: the first row becomes current.
    if (keep && current && keep != current) {
        // Kept when it still passes, and then not first: its place needs the rows.
        Statement& there =
            cachedStatement(QStringLiteral("SELECT rowid FROM %1 WHERE rowid = ?%2")
                                .arg(source_, where.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(where)));
        QVariantList all{keep};
        all << params;
        there.bindAll(all);
        const StatementReset resetAtEnd(there);
        if (there.step())
            return false;
    }
    rows_.clear();
    rowCache_.clear();
    if (current) {
        rows_.setPending();
        pendingCurrent_ = current;
        pos_ = 0;
    } else {
        pendingCurrent_ = 0;
        pos_ = -1;
    }
    return true;
}

void DataSet::readPendingRows() const
{
    // Readers that are const must be able to fill the list, hence the cast.
    auto* self = const_cast<DataSet*>(this);
    const qint64 current = pendingCurrent_;
    // The current row's values stay valid if that row is still there, so whether they were loaded
    // is kept.
    const bool wasLoaded = loaded_;
    {
        // A failed read leaves the rows to be read at the next use.
        const Platform::TidyOnFailure again("DataSet::readPendingRows", [&] { self->rows_.setPending(); });
        self->rebuildRows();
    }
    self->pendingCurrent_ = 0;
    const int p = positionOf(current);
    if (p >= 0) {
        self->pos_ = p;
        loaded_ = wasLoaded;
    } else {
        // The current record went meanwhile: the first row is current, as after a refresh.
        self->pos_ = rows_.empty() ? -1 : 0;
        self->bof_ = true;
        self->eof_ = rows_.empty();
        loaded_ = false;
    }
}

qint64 DataSet::currentRowId() const
{
    // While pending, the kept row is current even though rows_ holds none of it.
    if (rows_.pending())
        return pendingCurrent_;
    // 0 stands for no current record.
    return pos_ >= 0 && pos_ < int(rows_.size()) ? rows_[size_t(pos_)] : 0;
}

int DataSet::positionOf(qint64 rowId) const
{
    // A linear scan over every row id.
    auto it = std::find(rows_.begin(), rows_.end(), rowId);
    return it == rows_.end() ? -1 : int(it - rows_.begin());
}

QString DataSet::orderBySql() const
{
    // The row id ends every order, making it total; orderedPosition's binary search needs that.
    return order_.isEmpty() ? QStringLiteral("rowid") : order_ + QStringLiteral(", rowid");
}

// The position at which rowId belongs among rows_, which must already be in this order; -1 when
// the row does not pass the dataset's condition.
int DataSet::orderedPosition(qint64 rowId) const
{
    QVariantList params;
    const QString where = whereSql(params);
    if (!where.isEmpty()) {
        Statement& in =
            cachedStatement(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ? AND (%2)").arg(source_, where));
        QVariantList all{rowId};
        all << params;
        in.bindAll(all);
        const bool passes = in.step();
        in.reset();
        if (!passes)
            return -1;
    }
    // A binary search over the rows in order, each step asking the engine which of two
    // rows comes first, so the order is exactly the ORDER BY's (collations, nulls, rowid).
    Statement& first = cachedStatement(
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (?, ?) ORDER BY %2 LIMIT 1").arg(source_, orderBySql()));
    int lo = 0, hi = int(rows_.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        // Asks the engine which of the two rows comes first. Example: rows a, b, c and a new row
        // between a and b: mid 1 (b) comes later, so hi = 1; mid 0 (a) comes first, so lo = 1; the
        // answer is 1.
        first.bindAll({rowId, rows_[size_t(mid)]});
        const bool found = first.step();
        const qint64 earlier = found ? first.integer(0) : 0;
        first.reset();
        // A row that no longer exists gives no result and counts as later.
        if (found && earlier == rowId)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// --- navigation --------------------------------------------------------------------------

void DataSet::moveTo(int row, bool fireScroll)
{
    if (fireScroll)
        fireEvent(beforeScroll);
    // A detail still editing posts or cancels now, while its record still belongs to the master's
    // current record.
    for (DataSet* d : std::vector<DataSet*>(details_))
        d->checkBrowseMode();
    pos_ = row;
    // The new record's values are read only when first asked for.
    loaded_ = false;
    computeCalcFields();
    emitChange(Change::RecordMoved, pos_);
    if (fireScroll)
        fireEvent(afterScroll);
}

void DataSet::first()
{
    requireActive("move to the first record");
    moveToEnd(false);
}

void DataSet::last()
{
    requireActive("move to the last record");
    moveToEnd(true);
}

void DataSet::moveToEnd(bool last)
{
    checkBrowseMode();
    // An empty dataset only gets both ends set; no change is emitted.
    if (rows_.empty()) {
        pos_ = -1;
        bof_ = eof_ = true;
        return;
    }
    // Callers set bof_ and eof_ after moveTo, because moveTo leaves them as they were.
    moveTo(last ? int(rows_.size()) - 1 : 0);
    bof_ = !last;
    eof_ = last;
}

void DataSet::next()
{
    requireActive("move to the next record");
    checkBrowseMode();
    if (pos_ + 1 < int(rows_.size())) {
        moveTo(pos_ + 1);
        bof_ = eof_ = false;
    } else {
        // At the last row nothing moves; only eof_ is set, and bof_ is cleared unless the dataset
        // is empty.
        eof_ = true;
        if (!rows_.empty())
            bof_ = false;
    }
}

void DataSet::prior()
{
    requireActive("move to the prior record");
    checkBrowseMode();
    if (pos_ > 0) {
        moveTo(pos_ - 1);
        bof_ = eof_ = false;
    } else {
        // At the first row nothing moves; only bof_ is set, and eof_ is cleared unless the dataset
        // is empty.
        bof_ = true;
        if (!rows_.empty())
            eof_ = false;
    }
}

bool DataSet::eof() const
{
    return state_ == State::Inactive || eof_;
}

bool DataSet::bof() const
{
    return state_ == State::Inactive || bof_;
}

int DataSet::recordCount() const
{
    return int(rows_.size());
}

int DataSet::recNo() const
{
    // While inserting, the position the new record would take, not the record shown before.
    if (state_ == State::Insert)
        return insertPos_;
    return pos_;
}

void DataSet::setRecNo(int row)
{
    requireActive("move to a record");
    checkBrowseMode();
    if (rows_.empty())
        return;
    // Out-of-range requests are clamped: row 10 of 4 rows moves to row 3.
    moveTo(std::clamp(row, 0, int(rows_.size()) - 1));
    bof_ = eof_ = false;
}

// --- current record -----------------------------------------------------------------------

void DataSet::loadCurrent() const
{
    if (loaded_)
        return;
    // Set loaded first, so a dataset without a current row keeps all-null values and does not look
    // again.
    current_.assign(columns_.size(), QVariant());
    loaded_ = true;
    const qint64 id = currentRowId();
    if (!id)
        return;
    auto cached = rowCache_.find(id);
    if (cached != rowCache_.end()) {
        // A row cached by a grid read is copied instead of read again; loadCurrent itself does not
        // add to the cache.
        current_ = cached->second;
        return;
    }
    Statement& st = cachedStatement(fetchSql_);
    st.bindInteger(1, id);
    // A failed read leaves the row to be read again.
    loaded_ = false;
    {
        const StatementReset resetAtEnd(st);
        if (st.step())
            for (size_t i = 0; i < columns_.size(); ++i)
                current_[i] = st.value(int(i));
    }
    loaded_ = true;
}

const std::vector<QVariant>& DataSet::rowValues(qint64 rowId) const
{
    auto it = rowCache_.find(rowId);
    if (it != rowCache_.end())
        return it->second;
    // The whole cache goes at the limit; references returned before are then dangling.
    if (int(rowCache_.size()) >= RowCacheLimit)
        rowCache_.clear();
    // A row id that no longer exists is cached with all-null values.
    std::vector<QVariant> values(columns_.size());
    Statement& st = cachedStatement(fetchSql_);
    st.bindInteger(1, rowId);
    {
        const StatementReset resetAtEnd(st);
        if (st.step())
            for (size_t i = 0; i < columns_.size(); ++i)
                values[i] = st.value(int(i));
    }
    // The returned reference stays valid until the cache is cleared or this row erased.
    return rowCache_.emplace(rowId, std::move(values)).first->second;
}

QVariant DataSet::fieldValue(int index) const
{
    requireActive("read a field");
    if (index < 0 || index >= int(fields_.size()))
        usageError(QStringLiteral("read a field"), QStringLiteral("no field %1").arg(index));
    if (index < int(columns_.size())) {
        // While editing, the buffer is read, never the stored row.
        if (isEditing())
            return toTyped(columns_[index].type, buffer_[index]);
        loadCurrent();
        return toTyped(columns_[index].type, current_[index]);
    }
    const Field* f = fields_[index];
    // A lookup field runs its look-up on every read; it is not cached.
    if (f->kind_ == Field::Kind::Lookup)
        return computeLookup(*f, -1);
    // Holds what onCalcFields last stored, and null after a move until it runs.
    return calcValues_[index];
}

QVariant DataSet::fieldOldValue(int index) const
{
    requireActive("read a field");
    // Lookup and calculated fields have no old value: their current one is given.
    if (index < 0 || index >= int(columns_.size()))
        return fieldValue(index);
    // A new record has no stored values yet.
    if (state_ == State::Insert)
        return {};
    loadCurrent();
    return toTyped(columns_[index].type, current_[index]);
}

void DataSet::setFieldValue(int index, const QVariant& v)
{
    requireActive("change a field");
    if (index < 0 || index >= int(fields_.size()))
        usageError(QStringLiteral("change a field"), QStringLiteral("no field %1").arg(index));
    Field* f = fields_[index];
    // Calculated fields are written in any state and emit nothing; onCalcFields fills them this
    // way.
    if (f->kind_ == Field::Kind::Calculated) {
        calcValues_[index] = v;
        return;
    }
    if (f->kind_ == Field::Kind::Lookup)
        usageError(QStringLiteral("change a field"), QStringLiteral("field \"%1\" is a lookup field").arg(f->name_));
    if (!isEditing())
        usageError(QStringLiteral("change a field"),
                   QStringLiteral("the dataset %1 is not in edit or insert mode").arg(name()));
    if (f->readOnly_)
        usageError(QStringLiteral("change a field"), QStringLiteral("field \"%1\" cannot be modified").arg(f->name_));
    const Column& c = columns_[index];
    QString why;
    // A value the field cannot hold comes back with a reason; the buffer is then left unchanged.
    QVariant stored = toStored(c.type, c.size, v, &why);
    if (!why.isEmpty())
        throw ValidationError(tableLabel_, c.name, QStringLiteral("field \"%1\": %2").arg(c.name, why));
    buffer_[index] = stored;
    modified_[index] = 1;
    // FieldValue does not make the details follow (see emitChange).
    emitChange(Change::FieldValue, index);
}

bool DataSet::isModified() const
{
    return isEditing() && std::any_of(modified_.begin(), modified_.end(), [](char c) { return c != 0; });
}

void DataSet::computeCalcFields()
{
    // Nothing happens without a handler or without a calculated field.
    if (!onCalcFields || state_ == State::Inactive)
        return;
    bool any = false;
    for (Field* f : fields_)
        any = any || f->kind_ == Field::Kind::Calculated;
    if (!any)
        return;
    // Every slot is cleared first, so a value the handler does not set reads as null.
    std::fill(calcValues_.begin(), calcValues_.end(), QVariant());
    // With no current record and no edit there is nothing to calculate from, so the slots stay
    // null.
    if (pos_ >= 0 || isEditing())
        onCalcFields(*this);
}

// --- editing --------------------------------------------------------------------------

bool DataSet::isUntouchedInsert() const
{
    // The buffer still equals the snapshot taken after afterInsert. The snapshot is empty during
    // afterInsert itself, so the record never counts as untouched there.
    return state_ == State::Insert && !insertedBuffer_.empty() && insertedBuffer_ == buffer_;
}

bool DataSet::droppedUntouchedInsert()
{
    if (!dropsUntouchedInserts_ || !isUntouchedInsert())
        return false;
    cancel();
    return true;
}

void DataSet::checkBrowseMode()
{
    // An untouched new record is dropped before anything else is checked.
    if (droppedUntouchedInsert())
        return;
    if (!isEditing())
        return;
    // When PendingTextAccepted refuses the text still being typed, abortSilently is called before
    // anything is posted.
    if (!PendingTextAccepted(this))
        abortSilently();
    // A record with changes is posted; one without is cancelled.
    if (isModified())
        post();
    else
        cancel();
}

void DataSet::edit()
{
    requireActive("edit the record");
    if (isEditing())
        return;
    // Editing an empty dataset starts a new record instead.
    if (rows_.empty()) {
        insert();
        return;
    }
    if (!canModify())
        usageError(QStringLiteral("edit the record"), QStringLiteral("the dataset %1 is read-only").arg(name()));
    fireEvent(beforeEdit);
    loadCurrent();
    // The buffer starts as a copy of the stored row, with no field marked modified.
    buffer_ = current_;
    modified_.assign(columns_.size(), 0);
    insertPos_ = -1;
    setState(State::Edit);
    fireEvent(afterEdit);
}

void DataSet::applyDefaults()
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        if (c.def.defaultValue.isEmpty())
            continue;
        // A default the field cannot hold comes back invalid and is skipped.
        QVariant stored = toStored(c.type, c.size, c.def.defaultValue, nullptr);
        if (stored.isValid())
            buffer_[i] = stored;
    }
}

void DataSet::insert()
{
    beginInsert("insert a record", false);
}

void DataSet::append()
{
    beginInsert("append a record", true);
}

void DataSet::beginInsert(const char* op, bool atEnd)
{
    const QString what = QString::fromLatin1(op);
    requireActive(op);
    // A record being edited is posted or cancelled before the new one starts.
    checkBrowseMode();
    if (!canModify())
        usageError(what, QStringLiteral("the dataset %1 is read-only").arg(name()));
    fireEvent(beforeInsert);
    // The new record's place is found among rows read before it is written.
    if (rows_.pending())
        readPendingRows();
    buffer_.assign(columns_.size(), QVariant());
    modified_.assign(columns_.size(), 0);
    // Append places the record after the last row; insert places it at the current row, or at 0
    // when there is none.
    insertPos_ = atEnd ? int(rows_.size()) : std::max(pos_, 0);
    applyDefaults();
    // Set directly instead of through setState, so one StateChanged is emitted below, after
    // defaults and master values are in.
    state_ = State::Insert;
    assignMasterValues();
    // Defaults and the master's values alone do not make the new record worth posting.
    std::fill(modified_.begin(), modified_.end(), 0);
    computeCalcFields();
    emitChange(Change::StateChanged, insertPos_);
    insertedBuffer_.clear();
    fireEvent(afterInsert);
    // Taken after afterInsert, so values that handler sets still count as untouched.
    insertedBuffer_ = buffer_;
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    fireEvent(beforeCancel);
    const bool wasInsert = state_ == State::Insert;
    buffer_.clear();
    modified_.clear();
    insertedBuffer_.clear();
    insertPos_ = -1;
    state_ = State::Browse;
    computeCalcFields();
    // A cancelled insert removes a record the views showed, so they reset; a cancelled edit only
    // changes the state.
    emitChange(wasInsert ? Change::Reset : Change::StateChanged, pos_);
    fireEvent(afterCancel);
}

void DataSet::checkRecord()
{
    const QStringList keys = keyFieldsForPosting();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Column& c = columns_[i];
        const Field* f = fields_[i];
        const QVariant& v = buffer_[i];
        auto isKey = [&] {
            return std::any_of(keys.begin(), keys.end(),
                               [&](const QString& k) { return k.compare(c.name, Qt::CaseInsensitive) == 0; });
        };
        if (!v.isValid()) {
            // A missing value fails only for a required field or one of the key fields for
            // posting; any other field may stay null.
            if (f->def_.required || isKey())
                throw ValidationError(tableLabel_, c.name, QStringLiteral("Field '%1' must have a value.").arg(c.name));
            continue;
        }
        // Ranges and pictures are checked only for a new record's fields and an edited record's
        // modified ones.
        const bool check = state_ == State::Insert || modified_[i];
        if (!check)
            continue;
        // Only a field with a minimum or maximum needs its typed value (a timestamp's costs a
        // time-zone look-up).
        const QVariant typed = c.def.minValue.isEmpty() && c.def.maxValue.isEmpty() ? QVariant() : toTyped(c.type, v);
        if (!c.def.minValue.isEmpty()) {
            // The bound goes through the stored form to the typed one; a bound the field cannot
            // hold is invalid and skipped.
            const QVariant lo = toTyped(c.type, toStored(c.type, 0, c.def.minValue, nullptr));
            if (lo.isValid() && compareTyped(c.type, typed, lo) < 0)
                throw ValidationError(
                    tableLabel_, c.name,
                    QStringLiteral("Field '%1': the value is less than the minimum %2.").arg(c.name, c.def.minValue));
        }
        if (!c.def.maxValue.isEmpty()) {
            const QVariant hi = toTyped(c.type, toStored(c.type, 0, c.def.maxValue, nullptr));
            if (hi.isValid() && compareTyped(c.type, typed, hi) > 0)
                throw ValidationError(tableLabel_, c.name,
                                      QStringLiteral("Field '%1': the value is greater than the maximum %2.")
                                          .arg(c.name, c.def.maxValue));
        }
        if (!c.def.picture.isEmpty() && isTextType(c.type) && !matchesPicture(c.def.picture, v.toString()))
            throw ValidationError(
                tableLabel_, c.name,
                QStringLiteral("Field '%1': the value does not fit the picture %2.").arg(c.name, c.def.picture));
    }
}

void DataSet::doPost()
{
    checkRecord();
    const QString op = QStringLiteral("post a record");
    if (state_ == State::Insert) {
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].type == FieldType::AutoIncrement && !buffer_[i].isValid()) {
                Statement& mx = cachedStatement(
                    QStringLiteral("SELECT coalesce(max(%1), 0) + 1 FROM %2").arg(columns_[i].sql, source_));
                mx.step();
                buffer_[i] = mx.value(0);
                mx.reset();
            }
        QStringList cols, marks;
        QVariantList vals;
        // Only fields with a value are named, so the others take the table's defaults; which
        // fields these are changes the SQL text and so the cached statement.
        for (size_t i = 0; i < columns_.size(); ++i)
            if (buffer_[i].isValid()) {
                cols << columns_[i].sql;
                marks << QStringLiteral("?");
                vals << buffer_[i];
            }
        const QString sql = cols.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(source_)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(source_, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        Statement& st = cachedStatement(sql);
        st.bindAll(vals);
        st.execute();
        const qint64 id = st.lastInsertRowId();
        // Back in Browse before placing the row, so views that hear the change see a browsing
        // dataset.
        state_ = State::Browse;
        insertPos_ = -1;
        buffer_.clear();
        modified_.clear();
        insertedBuffer_.clear();
        // The new row takes its place among the rows read before, instead of all of them
        // being read again: a post costs the same on a big table as on a small one.
        rowCache_.clear();
        int p = orderedPosition(id);
        // The row is placed where orderedPosition puts it; a row that fails the condition is not
        // shown, and the position stays where it was, clamped.
        if (p >= 0)
            rows_.insert(rows_.begin() + p, id);
        else
            p = rows_.empty() ? -1 : std::clamp(pos_, 0, int(rows_.size()) - 1);
        const bool shown = rows_.size() > 0 && p >= 0 && rows_[size_t(p)] == id;
        pos_ = p;
        loaded_ = false;
        bof_ = eof_ = false;
        if (rows_.empty())
            bof_ = eof_ = true;
        computeCalcFields();
        // Views can add the one row when it was placed; otherwise they reset.
        emitChange(shown ? Change::RowInserted : Change::Reset, pos_);
        return;
    }
    // Edit: write only the fields whose value changed.
    const qint64 id = rows_[pos_];
    QString sets;
    QVariantList vals;
    bool reorder = false;
    QVariantList whereParams;
    const QString where = whereSql(whereParams);
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!modified_[i])
            continue;
        const QVariant& nv = buffer_[i];
        const QVariant& ov = current_[i];
        // Both null, or equal values: nothing to write for this field.
        if (nv.isValid() == ov.isValid() && (!nv.isValid() || nv == ov))
            continue;
        if (!sets.isEmpty())
            sets += QStringLiteral(", ");
        sets += columns_[i].sql + QStringLiteral(" = ?");
        vals << nv;
        // A change to a column whose SQL name appears in the order text or the condition text may
        // move the record or drop it from the list.
        if (order_.contains(columns_[i].sql) || where.contains(columns_[i].sql))
            reorder = true;
    }
    // Nothing changed means no write, but the dataset still returns to Browse.
    if (!sets.isEmpty()) {
        Statement& st = cachedStatement(QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(source_, sets));
        for (int i = 0; i < vals.size(); ++i)
            st.bind(i + 1, vals[i]);
        // The changed values take placeholders 1..n in order and the row id the last.
        st.bindInteger(int(vals.size()) + 1, id);
        st.execute();
    }
    state_ = State::Browse;
    buffer_.clear();
    modified_.clear();
    rowCache_.erase(id);
    loaded_ = false;
    if (reorder) {
        rebuildRows();
        int p = positionOf(id);
        // A row that no longer passes leaves the position where it was, clamped to the rows left.
        if (p < 0)
            p = rows_.empty() ? -1 : std::clamp(pos_, 0, int(rows_.size()) - 1);
        pos_ = p;
        computeCalcFields();
        emitChange(Change::Reset, pos_);
    } else {
        computeCalcFields();
        emitChange(Change::RowData, pos_);
    }
}

// The error event decides after each failed write: fail (the error goes on), abort
// silently, or retry (at most MaxRetries times).
void DataSet::writeWithRetries(const ErrorEvent& onError, const std::function<void()>& write, bool needsRecord)
{
    // Only StoreError is handled; other exceptions go on at once.
    for (int attempt = 0;; ++attempt) {
        try {
            write();
            return;
        } catch (const StoreError& e) {
            if (!onError || attempt >= MaxRetries)
                throw;
            // A handler that sets nothing fails the write.
            ErrorAction action = ErrorAction::Fail;
            onError(*this, e, action);
            if (action == ErrorAction::Fail)
                throw;
            if (action == ErrorAction::Abort)
                throw Abort();
            // Any other action retries; a post needs the record to still be in edit or insert.
            if (needsRecord && !isEditing())
                throw Abort(); // the handler cancelled the record: nothing left to retry
        }
    }
}

// A save commits whole: the row and everything its rules write before and after it
// (derived fields, ratios, gains, most recent weights, pasture dates) go into one
// transaction, so a process killed part-way leaves all of it or none. What was written
// before a failure stays written, as it would without the transaction.
// Inside a transaction of the caller the writes go with it, and the save opens no savepoint
// of its own (one would be ended the same way whatever happens): the engine walks an open
// savepoint's journal in memory from its start each time a savepoint ends, so a run of saves
// inside a caller's savepoint grew slower with every save.
template <class Work>
void DataSet::keepingWritesTogether(Work&& work)
{
    // A copy, so the connection outlives the work even when a handler closes the dataset and drops
    // conn_.
    const std::shared_ptr<Connection> conn = conn_;
    // Inside a caller's transaction the writes join it and its end decides them.
    if (conn->transactionDepth() > 0) {
        work();
        return;
    }
    conn->begin();
    const int depth = conn->transactionDepth();
    // Commits only the transaction opened here: not when the connection was closed, nor when the
    // work already ended it or left a deeper level open.
    const auto commit = [&] {
        if (conn->isOpen() && conn->transactionDepth() == depth)
            conn->commit();
    };
    {
        // If the work throws, what it wrote is committed and the exception goes on.
        const Platform::TidyOnFailure keep("DataSet::keepingWritesTogether", commit);
        work();
    }
    commit();
}

void DataSet::post()
{
    // Dropping an untouched new record is checked even before the active check.
    if (droppedUntouchedInsert())
        return;
    requireActive("post a record");
    if (!isEditing())
        return;
    if (!PendingTextAccepted(this))
        abortSilently();
    // beforePost and afterPost run inside the transaction, so what they write commits with the
    // record.
    keepingWritesTogether([this] {
        fireEvent(beforePost);
        if (!isEditing())
            return; // the handler cancelled the record
        writeWithRetries(
            onPostError, [this] { doPost(); }, true);
        fireEvent(afterPost);
    });
}

void DataSet::deleteRecord()
{
    requireActive("delete a record");
    // Deleting a new record only cancels it; nothing is written.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (rows_.empty() || pos_ < 0)
        usageError(QStringLiteral("delete a record"), QStringLiteral("the dataset is empty"));
    if (!canModify())
        usageError(QStringLiteral("delete a record"), QStringLiteral("the dataset %1 is read-only").arg(name()));
    keepingWritesTogether([this] {
        fireEvent(beforeDelete);
        // A pending edit of the record about to go is discarded, not posted.
        if (state_ == State::Edit)
            cancel();
        if (rows_.empty() || pos_ < 0)
            return; // the handler moved off or emptied the dataset
        const qint64 id = rows_[pos_];
        writeWithRetries(
            onDeleteError,
            [this, id] {
                Statement& st = cachedStatement(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(source_));
                st.bind(1, id);
                st.execute();
            },
            false);
        // The next row moves into the deleted one's place; after deleting the last row the new
        // last becomes current: 3 rows at position 2 leave 2 rows at position 1.
        rows_.erase(rows_.begin() + pos_);
        rowCache_.erase(id);
        if (pos_ >= int(rows_.size()))
            pos_ = int(rows_.size()) - 1;
        loaded_ = false;
        bof_ = eof_ = rows_.empty();
        if (!rows_.empty() && pos_ == int(rows_.size()) - 1)
            eof_ = false;
        computeCalcFields();
        emitChange(Change::Reset, pos_);
        fireEvent(afterDelete);
    });
}

// --- fields -------------------------------------------------------------------------------

Field& DataSet::field(int index) const
{
    if (index < 0 || index >= int(fields_.size()))
        usageError(QStringLiteral("read a field"), QStringLiteral("no field number %1").arg(index));
    return *fields_[index];
}

Field* DataSet::findField(const QString& nameIn) const
{
    // Surrounding spaces are ignored and the case is not significant.
    const QString n = bareName(nameIn);
    if (state_ != State::Inactive) {
        const auto known = fieldsByName_.constFind(foldedNameHash(n));
        // The hash slot holds the first field of that hash, so the name is compared; a collision
        // falls back to the scan below.
        if (known != fieldsByName_.cend() && (*known)->name_.compare(n, Qt::CaseInsensitive) == 0)
            return *known;
        for (Field* f : fields_)
            if (f->name_.compare(n, Qt::CaseInsensitive) == 0)
                return f;
        return nullptr;
    }
    // While closed, fields_ is not bound, so every field ever made is searched, including declared
    // ones.
    for (const auto& f : allFields_)
        if (f->name_.compare(n, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f)
        usageError(QStringLiteral("find a field"), QStringLiteral("%1: Field '%2' not found").arg(this->name(), name));
    return *f;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (Field* f : fields_)
        out << f->name_;
    return out;
}

Field& DataSet::declareField(const QString& name)
{
    // A data field already known is returned, so settings made on it before the open are kept by
    // bindFields, which reuses the same object.
    for (auto& f : allFields_)
        if (f->kind_ == Field::Kind::Data && f->name_.compare(name, Qt::CaseInsensitive) == 0)
            return *f;
    allFields_.push_back(std::make_unique<Field>(*this, name));
    return *allFields_.back();
}

Field& DataSet::addLookupField(const LookupFieldDef& def)
{
    // Only while closed: fields_ and its indexes are built at open.
    if (isActive())
        usageError(QStringLiteral("add a lookup field"), QStringLiteral("the dataset is open"));
    allFields_.push_back(std::make_unique<Field>(*this, def.name));
    Field& f = *allFields_.back();
    f.kind_ = Field::Kind::Lookup;
    f.type_ = def.type;
    f.size_ = def.size;
    f.label_ = def.displayLabel;
    // A lookup field always reads through its look-up; setFieldValue refuses it.
    f.readOnly_ = true;
    f.lookupKeyFields_ = def.keyFields;
    f.lookupDataSet_ = def.lookupDataSet;
    f.lookupKeyFieldsThere_ = def.lookupKeyFields;
    f.lookupResultField_ = def.resultField;
    return f;
}

Field& DataSet::addCalculatedField(const QString& name, FieldType type, int size)
{
    // Only while closed, for the same reason as lookup fields.
    if (isActive())
        usageError(QStringLiteral("add a calculated field"), QStringLiteral("the dataset is open"));
    allFields_.push_back(std::make_unique<Field>(*this, name));
    Field& f = *allFields_.back();
    f.kind_ = Field::Kind::Calculated;
    f.type_ = type;
    f.size_ = size;
    return f;
}

const DataSet::Column* DataSet::columnByName(const QString& name) const
{
    const int i = columnIndex(name);
    return i < 0 ? nullptr : &columns_[i];
}

int DataSet::columnIndex(const QString& nameIn) const
{
    // A linear scan over the columns, names trimmed and compared without case.
    const QString n = bareName(nameIn);
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

QVariant DataSet::computeLookup(const Field& f, int row) const
{
    if (!f.lookupDataSet_)
        return {};
    QVariantList keys;
    for (const QString& k : IndexDef::splitFields(f.lookupKeyFields_)) {
        // A key naming no data column of this dataset gives a null result instead of an error.
        const int ci = columnIndex(k);
        if (ci < 0)
            return {};
        // row < 0 means the current record, read through fieldValue so an edit buffer counts.
        keys << (row < 0 ? fieldValue(ci) : valueAt(row, ci));
    }
    // Any null key gives null without asking the other dataset.
    for (const QVariant& k : keys)
        if (!k.isValid())
            return {};
    // The other dataset's lookup opens it if it is closed and returns its first match in its own
    // order.
    return f.lookupDataSet_->lookup(f.lookupKeyFieldsThere_, keys, f.lookupResultField_);
}

// --- rows by position ------------------------------------------------------------------

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    // Out-of-range positions and a closed dataset read as null.
    if (state_ == State::Inactive || row < 0 || row >= int(rows_.size()) || fieldIndex < 0
        || fieldIndex >= int(fields_.size()))
        return {};
    // The current record in Edit comes from the buffer; a calculated or lookup field at the
    // current record goes through fieldValue.
    if (row == pos_ && (state_ == State::Edit || fieldIndex >= int(columns_.size())))
        return fieldValue(fieldIndex);
    if (fieldIndex < int(columns_.size())) {
        // A row not cached pulls in the window around it, so a grid's next rows are already there.
        if (!rowCache_.count(rows_[row]))
            prefetchFrom(row);
        return toTyped(columns_[fieldIndex].type, rowValues(rows_[row])[fieldIndex]);
    }
    const Field* f = fields_[fieldIndex];
    if (f->kind_ == Field::Kind::Lookup)
        return computeLookup(*f, row);
    // Calculated values exist for the current record only; other rows read null.
    return {};
}

void DataSet::readRowAt(int row) const
{
    if (state_ == State::Inactive || row < 0 || row >= int(rows_.size()))
        return;
    // Only fills the cache.
    rowValues(rows_[size_t(row)]);
}

void DataSet::prefetchFrom(int row) const
{
    // A grid asks for the rows on screen one after another: read a window at once.
    const int Window = 64;
    // Cleared ahead of time when the window could push the cache past its limit.
    if (int(rowCache_.size()) + Window >= RowCacheLimit)
        rowCache_.clear();
    QStringList cols;
    for (const Column& c : columns_)
        cols << c.sql;
    QString marks;
    // Always 64 placeholders, so the SQL text, and with it the cached statement, stays the same.
    for (int i = 0; i < Window; ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    Statement& st = cachedStatement(QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                                        .arg(cols.join(QStringLiteral(", ")), source_, marks));
    // Starts 8 rows before the asked row, so scrolling back also hits: row 100 reads rows 92 to
    // 155.
    const int start = std::max(0, row - 8);
    for (int i = 0; i < Window; ++i) {
        const int r = start + i;
        // Positions past the end bind 0, the id that stands for no record here.
        st.bindInteger(i + 1, r < int(rows_.size()) ? rows_[r] : 0);
    }
    {
        const StatementReset resetAtEnd(st);
        while (st.step()) {
            std::vector<QVariant> values(columns_.size());
            for (size_t c = 0; c < columns_.size(); ++c)
                values[c] = st.value(int(c) + 1);
            rowCache_[st.integer(0)] = std::move(values);
        }
    }
}

std::vector<QVariant> DataSet::columnValues(int fieldIndex) const
{
    std::vector<std::vector<QVariant>> out = columnValues(std::vector<int>{fieldIndex});
    return std::move(out.front());
}

std::unordered_map<QString, QVariant> DataSet::resultsByTextKey(const std::vector<const Column*>& keys,
                                                                const Column& result) const
{
    // The first row of each key in this dataset's order, as lookup() finds it. The rows are
    // read in the store's order; only when a key comes twice are they read again in the
    // dataset's order (a list's key is mostly unique, and sorting the list costs).
    QVariantList params;
    const QString where = whereSql(params);
    QStringList cols;
    for (const Column* k : keys)
        cols << k->sql;
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(cols.join(QStringLiteral(", ")), result.sql, source_);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    // Keys are the columns' texts joined by the 0x1f unit separator, so ("A","BC") and ("AB","C")
    // differ.
    const int n = int(keys.size());
    std::unordered_map<QString, QVariant> found;
    for (const bool ordered : {false, true}) {
        Statement& st = cachedStatement(ordered ? sql + QStringLiteral(" ORDER BY ") + orderBySql() : sql);
        st.bindAll(params);
        found.clear();
        bool twice = false;
        {
            const StatementReset resetAtEnd(st);
            while (st.step()) {
                QString key;
                bool none = false;
                for (int k = 0; k < n && !none; ++k) {
                    // Only a text equals a text key (a null or a blob never does).
                    none = st.columnType(k) != Statement::ColumnType::Text;
                    if (none)
                        break;
                    if (k > 0)
                        key += QChar(0x1f);
                    const std::string_view text = st.bytes(k);
                    key += QString::fromUtf8(text.data(), qsizetype(text.size()));
                }
                if (none)
                    continue;
                // In the store's order a repeat means the first one met may not be the dataset's
                // first: that pass stops and the ordered pass starts.
                if (found.count(key)) {
                    twice = true;
                    if (!ordered)
                        break;
                    // In the ordered pass the first row of each key is kept and later repeats
                    // ignored.
                    continue;
                }
                found.emplace(std::move(key), toTyped(result.type, st.value(n)));
            }
        }
        if (!twice)
            break;
    }
    return found;
}

void DataSet::readLookupColumn(const Field& f, const std::function<void(int, const QVariant&)>& take) const
{
    const int count = int(rows_.size());
    const auto oneByOne = [&] {
        for (int r = 0; r < count; ++r)
            take(r, valueAt(r, f.index_));
    };
    // Rows are matched by converting each key the way lookup() does; whatever this fast path
    // cannot match exactly is passed to the per-row look-up.
    DataSet* there = f.lookupDataSet_;
    const QStringList keyNames = IndexDef::splitFields(f.lookupKeyFields_);
    const QStringList keyNamesThere = IndexDef::splitFields(f.lookupKeyFieldsThere_);
    // A few rows cost less looked up one by one than a reading of the whole list (a row read
    // in a pass costs about a fourth of a look-up of its own).
    if (!there || count < 64 || keyNames.isEmpty() || keyNames.size() != keyNamesThere.size()) {
        oneByOne();
        return;
    }
    // Opened as lookup() would open it.
    if (there->state_ == State::Inactive)
        there->open();
    std::vector<int> keyColumns;
    std::vector<const Column*> keysThere;
    for (int k = 0; k < keyNames.size(); ++k) {
        keyColumns.push_back(columnIndex(keyNames[k]));
        keysThere.push_back(there->columnByName(keyNamesThere[k]));
    }
    const Column* result = there->columnByName(f.lookupResultField_);
    // Texts are matched byte for byte, as the look-up's statement matches them; other kinds
    // of key (numbers, dates) are left to it.
    const bool textKeys =
        std::all_of(keysThere.begin(), keysThere.end(), [](const Column* c) { return c && isTextType(c->type); });
    // Bulk reading pays only when this list is not much smaller than the other: 100 rows against
    // 500 gives 400 < 500 and row-by-row look-ups; 200 rows give 800 and one pass.
    if (!result || !textKeys || std::find(keyColumns.begin(), keyColumns.end(), -1) != keyColumns.end()
        || size_t(count) * 4 < there->rows_.size()) {
        oneByOne();
        return;
    }
    const std::unordered_map<QString, QVariant> results = there->resultsByTextKey(keysThere, *result);
    const std::vector<std::vector<QVariant>> keys = columnValues(keyColumns);
    for (int r = 0; r < count; ++r) {
        // The current record's keys may be in its edit buffer: looked up as lookup() does.
        if (r == pos_) {
            take(r, valueAt(r, f.index_));
            continue;
        }
        QString key;
        bool missing = false, empty = false;
        for (size_t k = 0; k < keys.size(); ++k) {
            const QVariant& v = keys[k][size_t(r)];
            missing = missing || !v.isValid();
            // Each key is brought to the other column's stored form and joined as resultsByTextKey
            // joins it, so equal keys give equal strings.
            const QVariant stored = toStored(keysThere[k]->type, 0, v, nullptr);
            empty = empty || v.isNull() || !stored.isValid() || stored.toString().isEmpty();
            if (k > 0)
                key += QChar(0x1f);
            key += stored.toString();
        }
        // A null key finds nothing, as in computeLookup.
        if (missing) {
            take(r, QVariant());
            continue;
        }
        if (empty) { // looked for as a null key: left to the look-up's statement
            take(r, valueAt(r, f.index_));
            continue;
        }
        const auto it = results.find(key);
        // A key not among the texts read gives null.
        take(r, it == results.end() ? QVariant() : it->second);
    }
}

std::vector<std::vector<QVariant>> DataSet::columnValues(const std::vector<int>& fieldIndexes) const
{
    // One vector per asked field; an invalid index stays empty.
    std::vector<std::vector<QVariant>> out(fieldIndexes.size());
    if (state_ == State::Inactive)
        return out;
    // The values come in the store's order, which is mostly the dataset's own: each is
    // appended while they keep to it (one pass over the memory of a column of the whole
    // herd), and put in its row once one does not.
    const size_t rows = rows_.size();
    for (size_t i = 0; i < fieldIndexes.size(); ++i)
        if (fieldIndexes[i] >= 0 && fieldIndexes[i] < int(fields_.size()))
            out[i].reserve(rows);
    readColumns(fieldIndexes, [&out, rows](int row, size_t i, const QVariant& value) {
        std::vector<QVariant>& column = out[i];
        // Values arriving in position order are appended; the first one out of order grows the
        // column to full length and is set in place.
        if (size_t(row) == column.size()) {
            column.push_back(value);
            return;
        }
        if (column.size() < rows)
            column.resize(rows);
        column[size_t(row)] = value;
    });
    // Rows never given a value end as null.
    for (size_t i = 0; i < fieldIndexes.size(); ++i)
        if (fieldIndexes[i] >= 0 && fieldIndexes[i] < int(fields_.size()))
            out[i].resize(rows);
    return out;
}

namespace {
// Each row's position by its row id: a table of positions when the ids lie close together
// (a query's kept rows are numbered 1..n), else a hash.
class RowPositions {
public:
    template <class Ids>
    explicit RowPositions(const Ids& rows)
    {
        const auto [lowest, highest] = std::minmax_element(rows.begin(), rows.end());
        low_ = *lowest;
        // Dense when the span of ids is under 4n + 1024: ids 1..1000 span 999 and use the table;
        // ids 1 and 10^9 use the hash.
        dense_ = *highest - low_ < qint64(rows.size()) * 4 + 1024;
        if (dense_) {
            densePositions_.assign(size_t(*highest - low_ + 1), -1);
            for (size_t r = 0; r < rows.size(); ++r)
                densePositions_[size_t(rows[r] - low_)] = int(r);
        } else {
            where_.reserve(rows.size());
            for (size_t r = 0; r < rows.size(); ++r)
                where_.emplace(rows[r], r);
        }
    }
    qint64 operator()(qint64 id) const
    {
        if (dense_) {
            const qint64 k = id - low_;
            return k >= 0 && k < qint64(densePositions_.size()) ? densePositions_[size_t(k)] : -1;
        }
        const auto it = where_.find(id);
        return it == where_.end() ? -1 : qint64(it->second);
    }

private:
    qint64 low_ = 0;
    bool dense_ = false;
    std::vector<int> densePositions_;
    std::unordered_map<qint64, size_t> where_;
};

// A kept column's values as QVariants, each slot converted once.
class KeptAsVariants final : public KeptValueReader {
public:
    KeptAsVariants(FieldType type, std::function<void(qint64 rowId, const QVariant&)> take)
        : type_(type), take_(std::move(take))
    {}
    void convert(int slot, const SortValue& value) override
    {
        if (size_t(slot) >= slots_.size())
            slots_.resize(size_t(slot) + 1);
        slots_[size_t(slot)] = typed(type_, value);
    }
    void take(const std::vector<int>& slotOf) override
    {
        // slotOf is indexed by row id minus 1; -1 marks a row with no kept value.
        for (size_t r = 0; r < slotOf.size(); ++r)
            if (slotOf[r] >= 0)
                take_(qint64(r) + 1, slots_[size_t(slotOf[r])]);
    }

private:
    FieldType type_;
    std::function<void(qint64, const QVariant&)> take_;
    std::vector<QVariant> slots_;
};

// The slots of rows by id handed on by the dataset's positions.
class KeptByPosition final : public KeptValueReader {
public:
    KeptByPosition(std::vector<qint64> rowIds, KeptValueReader& reader) : rowIds_(std::move(rowIds)), reader_(reader) {}
    void convert(int slot, const SortValue& value) override { reader_.convert(slot, value); }
    void take(const std::vector<int>& slotOf) override
    {
        std::vector<int> atPosition(rowIds_.size(), -1);
        for (size_t p = 0; p < rowIds_.size(); ++p)
            if (const qint64 id = rowIds_[p]; id >= 1 && id <= qint64(slotOf.size()))
                atPosition[p] = slotOf[size_t(id - 1)];
        reader_.take(atPosition);
    }

private:
    std::vector<qint64> rowIds_; // by position
    KeptValueReader& reader_;
};
} // namespace

QVariant KeptValueReader::typed(FieldType type, const SortValue& value)
{
    return toTyped(type, value);
}

// False when the dataset is closed, the index is not a data column or there are no rows; otherwise
// the answer of readKeptColumn.
bool DataSet::readKeptValues(int fieldIndex, KeptValueReader& reader) const
{
    if (state_ == State::Inactive || fieldIndex < 0 || fieldIndex >= int(columns_.size())
        || fieldIndex >= int(fields_.size()) || rows_.empty())
        return false;
    KeptByPosition byPosition({rows_.begin(), rows_.end()}, reader);
    return readKeptColumn(fieldIndex, byPosition);
}

// Calls take(row, i, value) for every row and each valid asked field i; one cell can be given more
// than once, and the last value is the one that counts.
void DataSet::readColumns(const std::vector<int>& fieldIndexes, const ColumnReader& take) const
{
    if (state_ == State::Inactive)
        return;
    auto valid = [&](int f) { return f >= 0 && f < int(fields_.size()); };
    std::vector<size_t> stored; // positions in fieldIndexes of data columns
    for (size_t i = 0; i < fieldIndexes.size(); ++i) {
        const int f = fieldIndexes[i];
        if (!valid(f))
            continue;
        if (f < int(columns_.size()))
            stored.push_back(i);
        else if (fields_[f]->kind_ == Field::Kind::Lookup)
            readLookupColumn(*fields_[f], [&](int row, const QVariant& value) { take(row, i, value); });
    }
    if (stored.empty() || rows_.empty())
        return;
    // rows_ is non-empty here, as RowPositions needs.
    const RowPositions positionOfRow(rows_);
    // Columns the dataset keeps in memory come from there.
    const std::vector<size_t> dataColumns = stored;
    stored.clear();
    for (size_t i : dataColumns) {
        // A value kept in memory for a row no longer in the list is skipped.
        KeptAsVariants kept(columns_[size_t(fieldIndexes[i])].type, [&](qint64 rowId, const QVariant& value) {
            const qint64 at = positionOfRow(rowId);
            if (at >= 0)
                take(int(at), i, value);
        });
        // Columns not kept in memory are left for the query below.
        if (!readKeptColumn(fieldIndexes[i], kept))
            stored.push_back(i);
    }
    if (stored.empty()) {
        // An edited record's buffer replaces what was read for it.
        if (state_ == State::Edit && pos_ >= 0)
            for (size_t i : dataColumns)
                take(pos_, i, fieldValue(fieldIndexes[i]));
        return;
    }
    // The dataset's own condition: a detail's few rows come through its index instead of a
    // pass over every row of the table.
    QVariantList params;
    const QString condition = whereSql(params);
    QStringList cols;
    for (size_t i : stored)
        cols << columns_[size_t(fieldIndexes[i])].sql;
    Statement& st = cachedStatement(QStringLiteral("SELECT rowid, %1 FROM %2%3")
                                        .arg(cols.join(QStringLiteral(", ")), source_,
                                             condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition));
    st.bindAll(params);
    // Rows the query does not return are read one by one afterwards.
    std::vector<char> seen(rows_.size(), 0);
    // A column repeats its texts (a pasture, a season, a date): a text met before shares the
    // value read then instead of converting the same bytes again. The texts of a column are
    // kept only up to a number: past it (tag numbers, keys) only a repeat of the row before
    // is shared. A column whose kept texts filled up while most texts looked up were new is
    // one of distinct texts: its later texts are not looked up among the kept ones at all.
    constexpr size_t KeptTexts = 4096;
    struct Seen {
        std::unordered_map<std::string, QVariant> values;
        QVariant pastKept; // a text past the kept ones
        std::string lastBytes;
        const QVariant* last = nullptr;
        size_t lookedUp = 0;
        bool distinct = false;
    };
    std::vector<Seen> texts(stored.size());
    {
        const StatementReset resetAtEnd(st);
        while (st.step()) {
            const qint64 at = positionOfRow(st.integer(0));
            // A row the query returns that is not in the list is ignored.
            if (at < 0)
                continue;
            seen[size_t(at)] = 1;
            for (size_t k = 0; k < stored.size(); ++k) {
                const size_t i = stored[k];
                const int col = int(k) + 1;
                const FieldType type = columns_[size_t(fieldIndexes[i])].type;
                // Numbers, nulls and blobs are converted per row; only texts are shared.
                if (st.columnType(col) != Statement::ColumnType::Text) {
                    take(int(at), i, toTyped(type, st.value(col)));
                    continue;
                }
                const std::string_view text = st.textBytes(col);
                Seen& t = texts[k];
                // Same bytes as the previous row of this column: its value is reused without a
                // look-up.
                if (!t.last || std::string_view(t.lastBytes) != text) {
                    const auto convert = [&] {
                        return toTyped(type, QVariant(QString::fromUtf8(text.data(), qsizetype(text.size()))));
                    };
                    t.lastBytes.assign(text);
                    const auto found = t.distinct ? t.values.end() : t.values.find(t.lastBytes);
                    t.lookedUp += t.distinct ? 0 : 1;
                    if (found != t.values.end()) {
                        // t.last points into the map, whose nodes do not move when it grows, so
                        // the pointer stays valid.
                        t.last = &found->second;
                    } else if (t.values.size() < KeptTexts) {
                        t.last = &t.values.emplace(t.lastBytes, convert()).first->second;
                        // Filled while fewer than two look-ups per kept text were made, i.e. most
                        // texts were new: 4096 kept after 5000 look-ups marks the column distinct;
                        // look-ups then stop.
                        t.distinct = t.values.size() == KeptTexts && t.lookedUp < 2 * KeptTexts;
                    } else {
                        // pastKept is overwritten by each new text past the limit; t.last points
                        // at it until then.
                        t.last = &(t.pastKept = convert());
                    }
                }
                take(int(at), i, *t.last);
            }
        }
    }
    // A row written since the rows were read may no longer meet the condition: read it alone.
    for (size_t r = 0; r < rows_.size(); ++r)
        if (!seen[r])
            for (size_t i : stored)
                take(int(r), i, valueAt(int(r), fieldIndexes[i]));
    // Applied last, so the edit buffer overrides the query's value for the current record.
    if (state_ == State::Edit && pos_ >= 0)
        for (size_t i : dataColumns)
            take(pos_, i, fieldValue(fieldIndexes[i]));
}

QString DataSet::displayTextAt(int row, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= int(fields_.size()))
        return {};
    // Formatting is the field's own; an invalid index gives an empty text.
    return fields_[fieldIndex]->formatValue(valueAt(row, fieldIndex));
}

Bookmark DataSet::bookmarkAt(int row) const
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    // A bookmark is the row id, so it stays valid through reordering; an out-of-range row gives an
    // invalid one.
    return {rows_[row]};
}

int DataSet::rowOf(const Bookmark& b) const
{
    if (!b.isValid())
        return -1;
    // A linear search; -1 when the row has left the list.
    return positionOf(b.rowId);
}

Bookmark DataSet::bookmark() const
{
    if (state_ == State::Inactive)
        return {};
    return {currentRowId()};
}

bool DataSet::gotoBookmark(const Bookmark& b)
{
    requireActive("go to a bookmark");
    checkBrowseMode();
    const int p = rowOf(b);
    // A bookmark whose row is no longer listed leaves the position alone and returns false.
    if (p < 0)
        return false;
    moveTo(p);
    bof_ = eof_ = false;
    return true;
}

// --- locate and lookup -------------------------------------------------------------------

namespace {
bool isAscii(const QString& s)
{
    return std::all_of(s.cbegin(), s.cend(), [](QChar ch) { return ch.unicode() < 0x80; });
}
} // namespace

// Builds an AND of one term per field for locate and lookup, appending the values for its
// placeholders to params in order; names and values must match in count.
QString DataSet::conditionFor(const QString& fieldsText, const QVariantList& values, LocateOption o,
                              QVariantList& params, const char* op) const
{
    const QStringList names = IndexDef::splitFields(fieldsText);
    if (names.isEmpty() || names.size() != values.size())
        usageError(QString::fromLatin1(op),
                   QStringLiteral("%1 fields but %2 values").arg(names.size()).arg(values.size()));
    QStringList parts;
    const bool noCase = hasOption(o, LocateOption::CaseInsensitive);
    const bool partial = hasOption(o, LocateOption::PartialKey);
    for (int i = 0; i < names.size(); ++i) {
        const Column* c = columnByName(names[i]);
        if (!c)
            usageError(QString::fromLatin1(op), QStringLiteral("Field '%1' not found").arg(names[i]));
        const QVariant stored = toStored(c->type, 0, values[i], nullptr);
        // Null, invalid and empty-text values all search for NULL.
        if (!values[i].isValid() || values[i].isNull()
            || (values[i].typeId() == QMetaType::QString && values[i].toString().isEmpty())) {
            parts << c->sql + QStringLiteral(" IS NULL");
            continue;
        }
        // Returning "0" makes the whole condition false.
        if (!stored.isValid())
            return QStringLiteral("0"); // a value the field cannot hold matches nothing
        const bool text = isTextType(c->type);
        // Without case, text beyond ASCII is compared case-folded on whole characters.
        const QString fold = QString::fromLatin1(FoldFunction);
        const bool foldWhole = text && noCase && !isAscii(stored.toString());
        // instr(...) = 1 means the folded value starts with the folded key.
        if (foldWhole && partial) {
            parts << QStringLiteral("instr(%1(%2), ?) = 1").arg(fold, c->sql);
            params << stored.toString().toCaseFolded();
        } else if (foldWhole) {
            parts << QStringLiteral("%1(%2) = ?").arg(fold, c->sql);
            params << stored.toString().toCaseFolded();
        } else if (text && partial) {
            if (noCase) {
                QString esc = stored.toString();
                // The backslash is escaped first, so the escapes added for % and _ are not
                // doubled: 50%_a becomes 50\%\_a% with the appended wildcard.
                esc.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
                esc.replace(QLatin1Char('%'), QLatin1String("\\%"));
                esc.replace(QLatin1Char('_'), QLatin1String("\\_"));
                parts << c->sql + QStringLiteral(" LIKE ? ESCAPE '\\'");
                params << esc + QLatin1Char('%');
            } else {
                // The engine counts characters, not UTF-16 units.
                parts << QStringLiteral("substr(%1, 1, ?) = ?").arg(c->sql);
                // "Ab" becomes substr(col, 1, 2) = 'Ab'; counting UCS-4 units keeps a character
                // outside the BMP at one.
                params << qint64(stored.toString().toUcs4().size()) << stored;
            }
        } else if (text && noCase) {
            // NOCASE folds only ASCII, which is why this branch is reached only with an ASCII key.
            parts << c->sql + QStringLiteral(" = ? COLLATE NOCASE");
            params << stored;
        } else if (text) {
            // The NOCASE term lets a case-insensitive index find the rows; the plain one
            // keeps the match exact.
            parts << c->sql + QStringLiteral(" = ? COLLATE NOCASE AND ") + c->sql + QStringLiteral(" = ?");
            params << stored << stored;
        } else {
            parts << c->sql + QStringLiteral(" = ?");
            params << stored;
        }
    }
    return parts.join(QStringLiteral(" AND "));
}

// Collects every matching row id, then takes the first of them at or after start in the list;
// matches not in the list are ignored.
bool DataSet::locateFrom(int start, const QString& fields, const QVariantList& values, LocateOption o)
{
    requireActive("locate a record");
    checkBrowseMode();
    QVariantList params;
    QString where = whereSql(params);
    const QString cond = conditionFor(fields, values, o, params, "locate a record");
    QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE ").arg(source_);
    sql += where.isEmpty() ? cond : QStringLiteral("(%1) AND (%2)").arg(where, cond);
    Statement& st = cachedStatement(sql);
    st.bindAll(params);
    std::unordered_set<qint64> hits;
    {
        const StatementReset resetAtEnd(st);
        while (st.step())
            hits.insert(st.integer(0));
    }
    if (hits.empty())
        return false;
    // A negative start counts as 0.
    for (int p = std::max(start, 0); p < int(rows_.size()); ++p)
        if (hits.count(rows_[p])) {
            moveTo(p);
            bof_ = eof_ = false;
            return true;
        }
    return false;
}

// Asks the engine for the first match in the dataset's order, so a row written since the list was
// read is found too and placed in it.
bool DataSet::locateFresh(const QString& fields, const QVariantList& values, LocateOption options)
{
    requireActive("locate a record");
    checkBrowseMode();
    QVariantList params;
    QString where = whereSql(params);
    const QString cond = conditionFor(fields, values, options, params, "locate a record");
    Statement& st = cachedStatement(
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
            .arg(source_, where.isEmpty() ? cond : QStringLiteral("(%1) AND (%2)").arg(where, cond), orderBySql()));
    st.bindAll(params);
    bool hit = false;
    qint64 id = 0;
    {
        const StatementReset resetAtEnd(st);
        hit = st.step();
        if (hit)
            id = st.integer(0);
    }
    if (!hit)
        return false;
    // The row's cached values are dropped so its current values are shown.
    rowCache_.erase(id);
    int p = positionOf(id);
    if (p < 0) {
        p = orderedPosition(id);
        if (p < 0)
            return false;
        // The found row is placed among the listed ones; the current record keeps its row when it
        // sits at or after the new place.
        rows_.insert(rows_.begin() + p, id);
        if (pos_ >= p)
            ++pos_;
        loaded_ = false;
        emitChange(Change::Reset, pos_);
    }
    // Already current: only its values are read again.
    if (p == pos_) {
        loaded_ = false;
        computeCalcFields();
        emitChange(Change::RowData, pos_);
    } else {
        moveTo(p);
    }
    bof_ = eof_ = false;
    return true;
}

bool DataSet::locate(const QString& fields, const QVariantList& values, LocateOption options)
{
    return locateFrom(0, fields, values, options);
}

bool DataSet::locateNext(const QString& fields, const QVariantList& values, LocateOption options)
{
    // While pending, pos_ is 0 whatever the current row's real place, so the search would start at
    // the wrong row.
    if (rows_.pending())
        readPendingRows(); // the current record's place among the rows of now
    return locateFrom(pos_ + 1, fields, values, options);
}

QVariant DataSet::lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultFields) const
{
    // Looking up in a closed dataset opens it.
    if (state_ == State::Inactive)
        const_cast<DataSet*>(this)->open();
    QVariantList params;
    const QString where = whereSql(params);
    // Matches exactly and with case, as LocateOption::None asks.
    const QString cond = conditionFor(keyFields, keyValues, LocateOption::None, params, "look up a value");
    QStringList cols;
    std::vector<const Column*> resultCols;
    for (const QString& r : IndexDef::splitFields(resultFields)) {
        const Column* c = columnByName(r);
        if (!c)
            usageError(QStringLiteral("look up a value"), QStringLiteral("Field '%1' not found").arg(r));
        cols << c->sql;
        resultCols.push_back(c);
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(cols.join(QStringLiteral(", ")), source_);
    sql += where.isEmpty() ? cond : QStringLiteral("(%1) AND (%2)").arg(where, cond);
    sql += QStringLiteral(" ORDER BY ")
           + (order_.isEmpty() ? QStringLiteral("rowid") : order_ + QStringLiteral(", rowid"));
    sql += QStringLiteral(" LIMIT 1");
    Statement& st = cachedStatement(sql);
    st.bindAll(params);
    QVariant result;
    {
        const StatementReset resetAtEnd(st);
        if (st.step()) {
            // One result field gives its value; several give a list in the asked order; no match
            // gives null.
            if (resultCols.size() == 1) {
                result = toTyped(resultCols[0]->type, st.value(0));
            } else {
                QVariantList list;
                for (size_t i = 0; i < resultCols.size(); ++i)
                    list << toTyped(resultCols[i]->type, st.value(int(i)));
                result = list;
            }
        }
    }
    return result;
}

// --- filter --------------------------------------------------------------------------------

// A filter text as a condition on this dataset's columns; refused names throw.
FilterSql DataSet::compileFilter(const QString& text) const
{
    return translateFilter(
        text, filterNoCase_,
        [this](const QString& n, FilterColumn& c) {
            // A name that is not a data column is refused, and translateFilter then throws.
            const Column* col = columnByName(n);
            if (!col)
                return false;
            c = {col->sql, col->type, col->size};
            return true;
        },
        tableLabel_);
}

void DataSet::setFilter(const QString& text)
{
    if (text == filterText_)
        return;
    // While closed the text is only kept.
    if (!isActive()) {
        filterText_ = text; // checked when the dataset opens
        return;
    }
    // Compiled before anything changes, so a text that fails leaves the previous filter in force.
    const FilterSql f = compileFilter(text);
    filterText_ = text;
    // With filtering off the rows stay as they are; setFiltered compiles the text again when
    // turned on.
    if (filtered_) {
        checkBrowseMode();
        filterSql_ = f.condition;
        filterParams_ = f.params;
        applyFilterChange();
    }
}

void DataSet::setFilterCaseInsensitive(bool on)
{
    if (on == filterNoCase_)
        return;
    // While filtering an open dataset the text is compiled again with the new case and the rows
    // re-read; otherwise the flag takes effect at the next compile.
    if (isActive() && filtered_)
        setFilterState(filterText_, on, true);
    else
        filterNoCase_ = on;
}

void DataSet::applyFilterChange()
{
    // A list still pending stays lazy under the new condition; otherwise it is read now and the
    // first row becomes current.
    if (rows_.pending() && rowsCanWait()) {
        readRowsLater(0);
    } else {
        rebuildRows();
        pos_ = rows_.empty() ? -1 : 0;
    }
    bof_ = true;
    eof_ = pos_ < 0;
    loaded_ = false;
    computeCalcFields();
    emitChange(Change::Reset, pos_);
}

void DataSet::setFilterState(const QString& text, bool caseInsensitive, bool on)
{
    if (!isActive()) {
        filterText_ = text; // checked when the dataset opens
        filterNoCase_ = caseInsensitive;
        filtered_ = on;
        return;
    }
    checkBrowseMode();
    const bool noCaseBefore = filterNoCase_;
    // Set before compiling because compileFilter reads it; restored if the compile throws, so a
    // failed call changes nothing.
    filterNoCase_ = caseInsensitive; // the text compiles with its case
    FilterSql f;
    try {
        f = compileFilter(text);
    } catch (...) {
        filterNoCase_ = noCaseBefore;
        throw;
    }
    filterText_ = text;
    filterSql_ = f.condition;
    filterParams_ = f.params;
    filtered_ = on;
    applyFilterChange();
}

void DataSet::setFiltered(bool on)
{
    if (!isActive()) {
        filtered_ = on;
        return;
    }
    // The rows already are as the filter leaves them: reading them again would only move
    // the record to the first and lay every grid over them out anew.
    if (on == filtered_)
        return;
    checkBrowseMode();
    // Compiled again, since the text may have been stored while closed or unfiltered.
    if (on) {
        const FilterSql f = compileFilter(filterText_);
        filterSql_ = f.condition;
        filterParams_ = f.params;
    }
    filtered_ = on;
    applyFilterChange();
}

} // namespace Platform::TableStore
