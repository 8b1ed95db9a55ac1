#pragma once

#include "platform/core/Failure.h"
#include "platform/grid/GridRowSource.h"

#include <QPointer>
#include <functional>

namespace Platform {

namespace TableStore {
class DataSet;
}

// A grid's rows straight from a table-store dataset (a Table or a Query): rows by
// position without moving the dataset, the current record both ways, the change
// signal turned into resets, row repaints and moves. While the dataset's controls
// are disabled it sends nothing; enabling them sends one reset.
// An unposted inserted record shows at the dataset's insert position.
class DataSetRowSource : public GridRowSource {
    Q_OBJECT
public:
    explicit DataSetRowSource(TableStore::DataSet* dataSet = nullptr, QObject* parent = nullptr);
    ~DataSetRowSource() override;

    void setDataSet(TableStore::DataSet* dataSet);
    TableStore::DataSet* dataSet() const;

    int rowCount() const override;
    int fieldCount() const override;
    QString fieldName(int field) const override;
    FieldKind fieldKind(int field) const override;
    bool fieldVisible(int field) const override;
    QString fieldDisplayLabel(int field) const override;
    QString fieldDisplayFormat(int field) const override;
    int fieldTextSize(int field) const override;
    QVariant value(int row, int field) const override;
    QString displayText(int row, int field) const override;
    void readRow(int row) const override;
    QString displayTextOf(int field, const QVariant& value) const override;
    // Moves to the row, puts the dataset in edit and sets the field; the edit is
    // posted when the user leaves the record (or by the screen's Save).
    bool setValue(int row, int field, const QVariant& value) override;
    bool canEdit() const override;
    bool appendRow() override;
    // Passed on to the dataset (and taken back from it when the source changes dataset).
    void setDropsUntouchedNewRows(bool on) override;
    int currentRow() const override;
    void setCurrentRow(int row) override;
    bool updatesSuspended() const override;
    void refresh() override;
    // Reads one field of a table in one statement instead of row by row.
    void fetchColumn(int field, FieldSnapshot& out) const override;
    // The fields the dataset reads at once come from one reading of its rows.
    void fetchColumns(const std::vector<int>& fields, std::vector<FieldSnapshot>& out) const override;
    void fetchDisplayTexts(int field, std::vector<QString>& out) const override;
    // Text and memo fields show their values as they are, unless a value read was binary.
    bool displaysSnapshotText(int field) const override;
    void fetchValues(const std::vector<int>& fields, std::vector<std::vector<QVariant>>& out) const override;

private:
    void onChanged(int what, int row);
    // Whether the field's values over all rows come from the dataset in one reading.
    bool readsAtOnce(int field) const;
    void noteBinaryRead(int field) const;
    int insertRow() const;
    int storedRow(int row) const; // grid row -> dataset row, -1 for the unposted record
    int gridRow(int storedRow) const;

    QPointer<TableStore::DataSet> m_dataSet;
    // Reads fail again at every repaint while their cause lasts: each kind is logged once.
    mutable FailureTally m_cellReads{"DataSetRowSource::value", "the cell shows empty"};
    mutable FailureTally m_columnReads{"DataSetRowSource::fetchValues", "the column is read cell by cell"};
    mutable FailureTally m_rowReads{"DataSetRowSource::rowCount", "the grid shows no rows"};
    bool m_dropsUntouchedNewRows = false;
    bool m_wasInserting = false;
    int m_insertRow = -1; // where the unposted record shows while inserting
    // Fields a binary value was read from into a snapshot: they show "(binary)" for it.
    mutable std::vector<char> m_binaryRead;
};

} // namespace Platform
