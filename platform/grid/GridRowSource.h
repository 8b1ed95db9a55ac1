#pragma once

#include "platform/grid/GridTypes.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

namespace Platform {

// What a grid or tree list needs from the data it shows: rows in the source's own
// order, values and display texts by row and field, the current row both ways and
// notice of changes. The grid asks only for the rows it paints and keeps its own
// order (sorting, grouping) on top of the source's.
class GridRowSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int rowCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    virtual FieldKind fieldKind(int field) const = 0;
    // Hidden fields get no column when columns are built from the source.
    virtual bool fieldVisible(int field) const;
    virtual QString fieldDisplayLabel(int field) const;
    // The field's own display mask in the grid's mask language ("$#,##0.00",
    // "h:nn:ss am/pm"); empty for the kind's plain text.
    virtual QString fieldDisplayFormat(int field) const;
    // The most characters a text field holds; 0 when it is no text field or has no limit.
    virtual int fieldTextSize(int field) const;

    virtual QVariant value(int row, int field) const = 0;
    // The grid is about to read every field of this one row (a row that came in, moved or
    // changed): a source that reads rows in windows for painting reads this one alone.
    virtual void readRow(int row) const;
    // The field's own display text; by default the plain text of its value.
    virtual QString displayText(int row, int field) const;
    // The text the field shows for a value of it (what displayText gives for a row
    // holding that value): exports and printing format what they read in bulk with it.
    virtual QString displayTextOf(int field, const QVariant& value) const;
    // Writes a value into a row (editable grids); false when refused.
    virtual bool setValue(int row, int field, const QVariant& value);
    virtual bool canEdit() const;
    // Adds a new row at the end and makes it current (an editable grid's Tab past its last
    // cell); false when the source cannot or its rules refused.
    virtual bool appendRow();
    // Set while an editable grid shows the rows: a new row nobody typed into is dropped
    // where it would be stored.
    virtual void setDropsUntouchedNewRows(bool on);

    // The source's current row; -1 when it has none.
    virtual int currentRow() const = 0;
    virtual void setCurrentRow(int row) = 0;

    // While the source's display updates are held off the grid neither reads nor
    // repaints; it reloads once when they resume.
    virtual bool updatesSuspended() const;

    // Re-reads the rows from the store behind the source (emits rowsReset).
    virtual void refresh();

    // One field of every row at once, for sorting, grouping and totals. The default
    // walks value(); sources with a faster bulk read override it.
    virtual void fetchColumn(int field, FieldSnapshot& out) const;
    // Several fields at once (out[i] for fields[i]): a source that reads its rows once for
    // all of them overrides it. The default fetches one field after the other.
    virtual void fetchColumns(const std::vector<int>& fields, std::vector<FieldSnapshot>& out) const;
    // The display texts of one field for every row (exports); default walks displayText().
    virtual void fetchDisplayTexts(int field, std::vector<QString>& out) const;
    // Whether the field's display text is, for every row, the plain text its snapshot holds
    // (empty for null): a grid then filters by the snapshot it has instead of reading the
    // display texts. False unless a source knows.
    virtual bool displaysSnapshotText(int field) const;
    // The typed values (QDate, QTime, double ...) of several fields for every row at
    // once: out[i] holds fields[i] by row. Exports and printing read through it so that
    // a sorted grid costs no more than an unsorted one. Default walks value().
    virtual void fetchValues(const std::vector<int>& fields, std::vector<std::vector<QVariant>>& out) const;

    // Case-insensitive; -1 when there is no such field.
    int fieldIndex(const QString& name) const;

signals:
    void rowsReset();
    void rowChanged(int row);
    // One row came in at `row`; the rows from there on are one further down.
    void rowInserted(int row);
    // The row at `from` is now at `to` (the rows between moved by one to make room) and
    // its values may have changed.
    void rowMoved(int from, int to);
    void currentRowChanged(int row);
    void updatesSuspendedChanged(bool suspended);
};

// Rows kept in memory: for lists that are not tables, for tests and benchmarks.
class MemoryRowSource : public GridRowSource {
    Q_OBJECT
public:
    struct Field {
        QString name;
        FieldKind kind = FieldKind::Text;
        bool visible = true;
        QString displayLabel{};
        QString displayFormat{};
    };

    explicit MemoryRowSource(QObject* parent = nullptr);
    MemoryRowSource(std::vector<Field> fields, QObject* parent = nullptr);

    void setRows(std::vector<std::vector<QVariant>> rows); // one reset
    void appendRow(std::vector<QVariant> row);
    void clear();

    int rowCount() const override;
    int fieldCount() const override;
    QString fieldName(int field) const override;
    FieldKind fieldKind(int field) const override;
    bool fieldVisible(int field) const override;
    QString fieldDisplayLabel(int field) const override;
    QString fieldDisplayFormat(int field) const override;
    QVariant value(int row, int field) const override;
    bool setValue(int row, int field, const QVariant& value) override;
    bool canEdit() const override;
    void setEditable(bool editable) { m_editable = editable; }
    int currentRow() const override;
    void setCurrentRow(int row) override;
    bool updatesSuspended() const override;
    void refresh() override;

    // Holds off display updates like a dataset's DisableControls/EnableControls.
    void suspendUpdates();
    void resumeUpdates();

    // How many single values were read: lets tests see that a grid reads lazily.
    mutable long long valueReads = 0;

private:
    std::vector<Field> m_fields;
    std::vector<std::vector<QVariant>> m_rows;
    int m_current = -1;
    int m_suspend = 0;
    bool m_editable = true;
};

} // namespace Platform
