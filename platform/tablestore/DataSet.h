#pragma once
// Base of Table and Query: a cursor over the rows of a table or of a query result, in
// the dataset's order and filter, with a current record, an edit buffer, events and a
// change signal. See TableStore.h for an overview.

#include "platform/tablestore/Field.h"
#include "platform/tablestore/SortValues.h"
#include "platform/tablestore/StoreError.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Platform::TableStore {

class Session;
class Database;
class Connection;
class Statement;
struct FilterSql;

// A remembered record (the row's identity in the store). Stays valid while the row exists.
struct Bookmark {
    qint64 rowId = 0;
    bool isValid() const { return rowId != 0; }
    bool operator==(const Bookmark&) const = default;
};

enum class LocateOption { None = 0, CaseInsensitive = 1, PartialKey = 2 };
inline LocateOption operator|(LocateOption a, LocateOption b)
{
    return static_cast<LocateOption>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool hasOption(LocateOption set, LocateOption o)
{
    return (static_cast<int>(set) & static_cast<int>(o)) != 0;
}

struct LookupFieldDef {
    QString name; // the new field's name ("lkName")
    FieldType type = FieldType::Alpha;
    int size = 0;
    QString keyFields;                // fields of this dataset ("Animal ID"; several joined with ';')
    DataSet* lookupDataSet = nullptr; // where to look (a Table or Query; need not be open
                                      // for a Table, which is read straight from its store)
    QString lookupKeyFields;          // matching fields there
    QString resultField;              // field there whose value is shown
    QString displayLabel;
};

// A kept column's values handed to a reader that converts them itself (a grid's snapshot):
// a value the column repeats (a pasture's name over its animals) is converted once.
class KeptValueReader {
public:
    // Converts a value and keeps it as `slot` (0 up, each once).
    virtual void convert(int slot, const SortValue& value) = 0;
    // Each row's value: the slot it holds, -1 for none; the rows by id from 1 up (a dataset's
    // readKeptColumn), or by position (DataSet::readKeptValues).
    virtual void take(const std::vector<int>& slotOf) = 0;
    // The value as a statement reads it, typed as a field of the type.
    static QVariant typed(FieldType type, const SortValue& value);

protected:
    ~KeptValueReader() = default;
};

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class Change {
        Reset,        // rows, order, filter or fields changed: re-read everything (row = -1)
        RecordMoved,  // the current record moved to `row`
        RowData,      // the data of `row` changed (a post that kept the order)
        StateChanged, // browse/edit/insert changed (row = current)
        FieldValue,   // a field of the edit buffer changed (row = the field's index)
        RowInserted   // a new record was posted: it is stored at `row` and is current; the
                      // unposted record shown while inserting is gone (it became this row)
    };
    enum class ErrorAction { Fail, Abort, Retry };

    using Event = std::function<void(DataSet&)>;
    using ErrorEvent = std::function<void(DataSet&, const StoreError&, ErrorAction&)>;

    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // --- identity --------------------------------------------------------------------
    QString name() const { return objectName(); } // component name ("tblLivestockData")
    void setName(const QString& n) { setObjectName(n); }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& n); // a database name or a folder path
    Session& session() const;
    void setSession(Session* s); // nullptr = Session::instance()
    Database* database() const;  // nullptr while no such database
    virtual bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }

    // --- life --------------------------------------------------------------------------
    void open();
    void close();
    bool isActive() const { return state_ != State::Inactive; }
    void setActive(bool a) { a ? open() : close(); }
    State state() const { return state_; }
    bool isEditing() const { return state_ == State::Edit || state_ == State::Insert; }
    // Reads the rows again, keeping the current record when it still exists.
    virtual void refresh();
    // Reads the current record again (statements wrote to it), not the other rows: one
    // RowData change. When it no longer belongs at its place (its order or the filter
    // changed, or it is gone) the rows are read again as by refresh.
    void refreshRecord();

    // --- navigation (each posts a pending edit first) ----------------------------------
    void first();
    void last();
    void next();
    void prior();
    bool eof() const;
    bool bof() const;
    int recordCount() const; // rows in the current order and filter (an unposted insert excluded)
    // Rows left to be read at first use are known to be there: this reads none of them.
    bool isEmpty() const { return !rows_.pending() && recordCount() == 0 && state_ != State::Insert; }
    // While inserting: the position at which the unposted record shows (grids draw it
    // there and shift the stored rows below it by one); -1 otherwise.
    int insertRow() const { return state_ == State::Insert ? insertPos_ : -1; }
    int recNo() const; // 0-based position of the current record, -1 when none
    void setRecNo(int row);

    // --- editing -----------------------------------------------------------------------
    void append(); // new record at the end
    void insert(); // new record at the current position
    void edit();   // on an empty dataset: insert
    void post();   // writes only the changed fields; throws (see onPostError)
    void cancel();
    void deleteRecord();
    void checkBrowseMode(); // posts a pending edit or insert
    bool isModified() const;
    // A record being inserted whose fields still hold what the insert gave them (defaults,
    // the master's values, the after-insert rules): nothing was typed into it.
    bool isUntouchedInsert() const;
    // Rows typed into a grid: such a record is dropped (cancelled) where it would be posted,
    // by post() and by every post-or-cancel of a move, so a new row left blank is never stored.
    void setDropsUntouchedInserts(bool on) { dropsUntouchedInserts_ = on; }
    bool dropsUntouchedInserts() const { return dropsUntouchedInserts_; }

    // --- fields --------------------------------------------------------------------------
    int fieldCount() const { return static_cast<int>(fields_.size()); }
    Field& field(int index) const;
    Field& fieldByName(const QString& name) const; // no case; throws StoreError when missing
    Field* findField(const QString& name) const;
    QStringList fieldNames() const;
    // Declares a field before open so that its label, formats, visible and read-only
    // flags are kept; binds to the store column of that name when opened.
    Field& declareField(const QString& name);
    // Lookup fields are read-only and computed from another dataset.
    Field& addLookupField(const LookupFieldDef& def);
    // Calculated fields get their values in onCalcFields (called on every record move).
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0);
    QVariant value(const QString& name) const { return fieldByName(name).value(); }
    void setValue(const QString& name, const QVariant& v) { fieldByName(name).setValue(v); }

    // --- rows by position, without moving the current record (grids) ------------------
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;
    // Reads the row alone unless it was read: valueAt otherwise reads a window of rows around
    // it, as a grid painting its rows wants, where one row taken back after a post wants one.
    void readRowAt(int row) const;
    // Every row's value of one field in the current order, read at once (sorting,
    // grouping and summaries over a whole table). Calculated fields give nulls.
    std::vector<QVariant> columnValues(int fieldIndex) const;
    // The same for several fields in one reading, one vector per field. Only the dataset's
    // own rows are read (a detail's through its index), not the whole table.
    std::vector<std::vector<QVariant>> columnValues(const std::vector<int>& fieldIndexes) const;
    // The same values handed over one by one, without keeping them: take(row, i, value) for
    // fieldIndexes[i], rows in no particular order (a row may come twice: the last counts).
    using ColumnReader = std::function<void(int row, size_t i, const QVariant& value)>;
    void readColumns(const std::vector<int>& fieldIndexes, const ColumnReader& take) const;
    // A field the dataset keeps in memory (a joined query's kept columns) read as kept, for a
    // reader that converts the values itself: the slots handed to the reader's take are
    // by position. The edit buffer is not read. False when the field is not kept.
    bool readKeptValues(int fieldIndex, KeptValueReader& reader) const;
    Bookmark bookmarkAt(int row) const;
    int rowOf(const Bookmark& b) const; // position in the current order, -1 when not shown

    // --- locate and lookup ----------------------------------------------------------
    // Fields "A" or "A;B" with as many values; a failed locate keeps the position.
    bool locate(const QString& fields, const QVariantList& values, LocateOption options = LocateOption::None);
    bool locate(const QString& field, const QVariant& value, LocateOption options = LocateOption::None)
    {
        return locate(field, QVariantList{value}, options);
    }
    // Like locate, with the store as it is now: a matching row written since the rows were
    // read (by another dataset or a statement) is taken in at its place, and the found row
    // is read again. Costs one row, not a refresh of them all.
    bool locateFresh(const QString& fields, const QVariantList& values, LocateOption options = LocateOption::None);
    // Like locate but searches the rows after the current one only.
    bool locateNext(const QString& fields, const QVariantList& values, LocateOption options = LocateOption::None);
    // The result field(s) of the first row matching, without moving; null when none.
    // Several result fields ("A;B") give a QVariantList.
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultFields) const;

    // --- filter ----------------------------------------------------------------------------
    // Filter texts: "[Average Daily Gain] > 0", "[Animal ID] = 00010000000007",
    // "[Tag No] = 'A1' and [Sex] = 'F'", "[Date Moved Out] = null", "[Name] = 'B%'" (LIKE).
    // Values are bound, never pasted into SQL. Throws StoreError on a malformed text.
    void setFilter(const QString& text);
    const QString& filter() const { return filterText_; }
    // Switching the filter to the state it is in does nothing (the rows are not read again).
    void setFiltered(bool on);
    bool isFiltered() const { return filtered_; }
    void setFilterCaseInsensitive(bool on);
    bool filterCaseInsensitive() const { return filterNoCase_; }
    // The text, its case and whether it applies, set together: the rows are read again once
    // and the controls hear one reset (each setter above reads them on its own). A malformed
    // text throws and leaves the filter as it was.
    void setFilterState(const QString& text, bool caseInsensitive, bool on);

    // --- bookmarks ---------------------------------------------------------------------
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& b); // false (position kept) when the row is gone

    // --- display updates ------------------------------------------------------------
    // While disabled no change signal is sent; enabling sends one Reset. Nested.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // --- events (a handler may throw Abort to end the operation silently) ------------
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event beforePost, afterPost, beforeCancel, afterCancel;
    Event beforeDelete, afterDelete, beforeScroll, afterScroll;
    Event onCalcFields;
    // A failed post or delete: the handler sets the action (Fail rethrows the error,
    // Abort ends silently, Retry tries again; more than 100 retries fail).
    ErrorEvent onPostError, onDeleteError;

    // Internal: detail datasets that follow this one.
    void addDetail(DataSet* d);
    void removeDetail(DataSet* d);

signals:
    void changed(Platform::TableStore::DataSet::Change what, int row);

protected:
    // --- for Table and Query ------------------------------------------------------------
    struct Column {
        QString name; // field name
        QString sql;  // quoted column reference in the source
        FieldType type = FieldType::Alpha;
        int size = 0;
        FieldDef def; // checks (tables)
    };
    // Sets source_, columns_, baseWhere_/baseParams_, order_, tableLabel_ for the open.
    virtual void prepareOpen() = 0;
    virtual void afterCloseCleanup() {}
    virtual bool canModify() const { return !readOnly_; }
    // Values the master gives a new record (detail tables).
    virtual void assignMasterValues() {}
    virtual QStringList keyFieldsForPosting() const { return {}; }
    virtual void rebuildRows();
    // The number of rows when the source's rows are the row ids 1 to that number in their
    // order (rows joined in memory), so that they need no statement to list them; -1 else.
    virtual qint64 rowIdsCountedFromOne() const { return -1; }
    // A master dataset moved, posted or re-read (details re-read their rows).
    virtual void masterChanged() {}
    // Every row's value of a data column the dataset keeps in memory, handed over by row id
    // (readColumns reads such a column from there, not through a statement); false when the
    // column is not kept.
    virtual bool readKeptColumn(int column, KeptValueReader& reader) const
    {
        Q_UNUSED(column);
        Q_UNUSED(reader);
        return false;
    }
    virtual void masterGone() {}
    void emitChange(Change what, int row);
    QString conditionFor(const QString& fields, const QVariantList& values, LocateOption o, QVariantList& params,
                         const char* op) const;
    int columnIndex(const QString& name) const; // data columns only, -1 when missing
    [[noreturn]] void usageError(const QString& op, const QString& detail) const;

    Statement& cachedStatement(const QString& sql) const;
    void clearStatementCache();

    std::shared_ptr<Connection> conn_;
    QString source_;     // SQL of the row source: "\"LivestockData\"" or a temp table
    QString tableLabel_; // for messages
    std::vector<Column> columns_;
    QString baseWhere_; // master/detail or similar condition, may be empty
    QVariantList baseParams_;
    QString order_; // ORDER BY list (without the keyword), rowid appended
    // When set, the columns of order_ by index, each compared as the engine's BINARY
    // collation does: the rows are then ordered here, from one reading of those columns,
    // instead of by the engine's sorter (a query's kept rows, see Query::setRowOrder).
    std::vector<int> orderColumns_;
    // Row ids in order and filter. A table's open leaves them to be read when first asked
    // for (a herd's animals tables are opened at start-up and many are not shown at once);
    // every use reads them first, so they read as if read at that moment.
    class RowIds {
    public:
        explicit RowIds(const DataSet& owner) : owner_(owner) {}
        bool pending() const { return pending_; }
        void setPending()
        {
            ids_.clear();
            pending_ = true;
        }
        size_t size() const { return ids().size(); }
        bool empty() const { return ids().empty(); }
        qint64 operator[](size_t i) const { return ids()[i]; }
        qint64& operator[](size_t i) { return ids()[i]; }
        std::vector<qint64>::const_iterator begin() const { return ids().begin(); }
        std::vector<qint64>::const_iterator end() const { return ids().end(); }
        std::vector<qint64>::iterator begin() { return ids().begin(); }
        std::vector<qint64>::iterator end() { return ids().end(); }
        void clear()
        {
            pending_ = false;
            ids_.clear();
        }
        void push_back(qint64 id) { ids().push_back(id); }
        void resize(size_t n) { ids().resize(n); }
        std::vector<qint64>::iterator insert(std::vector<qint64>::iterator at, qint64 id)
        {
            return ids().insert(at, id);
        }
        std::vector<qint64>::iterator erase(std::vector<qint64>::iterator at) { return ids().erase(at); }

    private:
        const std::vector<qint64>& ids() const
        {
            if (pending_)
                owner_.readPendingRows();
            return ids_;
        }
        std::vector<qint64>& ids()
        {
            if (pending_)
                owner_.readPendingRows();
            return ids_;
        }
        const DataSet& owner_;
        std::vector<qint64> ids_;
        bool pending_ = false;
    };
    RowIds rows_{*this};
    // Whether the rows may be left to be read at first use: no condition of the dataset's own
    // (master, range) that must be worked out when they are read.
    virtual bool rowsCanWait() const { return false; }
    bool readOnly_ = false;

private:
    friend class Field;
    void requireActive(const char* op) const;
    void setState(State s);
    void fireEvent(const Event& e);
    void loadCurrent() const;
    const std::vector<QVariant>& rowValues(qint64 rowId) const;
    void prefetchFrom(int row) const;
    QVariant fieldValue(int index) const;
    QVariant fieldOldValue(int index) const;
    void setFieldValue(int index, const QVariant& v);
    QVariant computeLookup(const Field& f, int row) const;
    void moveTo(int row, bool fireScroll = true);
    // To the first or last record; an empty dataset stands at both ends.
    void moveToEnd(bool last);
    void doPost();
    void checkRecord();
    // Cancels an untouched insert of a dataset that drops them; true when it did.
    bool droppedUntouchedInsert();
    void beginInsert(const char* op, bool atEnd);
    void writeWithRetries(const ErrorEvent& onError, const std::function<void()>& write, bool needsRecord);
    template <class Work>
    void keepingWritesTogether(Work&& work);
    void applyDefaults();
    QString whereSql(QVariantList& params) const;
    bool locateFrom(int start, const QString& fields, const QVariantList& values, LocateOption o);
    int positionOf(qint64 rowId) const;
    // Leaves the rows to be read at first use, finding now only whether there are any and the
    // current record: the first row, or keep when it still passes and is first. The position
    // is 0, or -1 without rows. False, nothing changed, when keep passes but is not first (its
    // place needs the rows).
    bool readRowsLater(qint64 keep);
    // Reads the rows left for later; the current record keeps its place among them.
    void readPendingRows() const;
    // The current record's row id, 0 when none.
    qint64 currentRowId() const;
    // Every row's value of a lookup field, from one reading of the list when that is cheaper.
    void readLookupColumn(const Field& f, const std::function<void(int row, const QVariant& value)>& take) const;
    // Each text key's result in this dataset's rows: the first row of the key in the order.
    std::unordered_map<QString, QVariant> resultsByTextKey(const std::vector<const Column*>& keys,
                                                           const Column& result) const;
    void orderRowsHere(const QString& where, const QVariantList& params);
    // Where a row not among rows_ belongs in the order; -1 when the filter leaves it out.
    int orderedPosition(qint64 rowId) const;
    QString orderBySql() const;
    void bindFields();
    void computeCalcFields();
    void applyFilterChange();
    FilterSql compileFilter(const QString& text) const;
    void notifyDetails();
    const Column* columnByName(const QString& name) const;

    QString databaseName_;
    Session* session_ = nullptr;
    int tag_ = 0;
    State state_ = State::Inactive;
    int pos_ = -1;              // current position in rows_
    qint64 pendingCurrent_ = 0; // the current record while the rows are left for later
    bool eof_ = true, bof_ = true;
    // current record
    mutable bool loaded_ = false;
    mutable std::vector<QVariant> current_; // values as stored
    std::vector<QVariant> buffer_;          // edit buffer
    std::vector<char> modified_;
    std::vector<QVariant> insertedBuffer_; // the record as its insert left it
    bool dropsUntouchedInserts_ = false;
    int insertPos_ = -1;                            // where an unposted insert shows
    std::vector<std::unique_ptr<Field>> allFields_; // every Field ever made (pointers stay valid)
    std::vector<Field*> fields_;                    // active fields: data columns, then lookups/calculated
    QHash<size_t, Field*> fieldsByName_; // active fields by a hash of the case-folded name, the first of each
    std::vector<QVariant> calcValues_;
    // filter
    QString filterText_;
    bool filtered_ = false;
    bool filterNoCase_ = false;
    QString filterSql_;
    QVariantList filterParams_;
    // caches
    mutable std::unordered_map<qint64, std::vector<QVariant>> rowCache_;
    mutable std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
    QString fetchSql_;
    std::vector<DataSet*> details_;
    int disableCount_ = 0;
    bool pendingReset_ = false;
    Database* registeredWith_ = nullptr;
};

} // namespace Platform::TableStore

Q_DECLARE_METATYPE(Platform::TableStore::DataSet::Change)
