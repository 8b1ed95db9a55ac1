#pragma once

#include "platform/tablestore/DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace Platform {

// Connects controls to one dataset, as the forms' "dat..." components do. It turns
// the dataset's change signal into the three things a control needs: the record
// shown changed, one field of the edit buffer changed, the state changed.
// A disabled source tells its controls nothing (they show empty).
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(TableStore::DataSet* dataSet, QObject* parent = nullptr);

    TableStore::DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(TableStore::DataSet* dataSet);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);
    // Typing into a control puts the dataset into edit state (on by default).
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    // Open and enabled: the controls show data.
    bool isActive() const;
    TableStore::DataSet::State state() const;
    bool isEditing() const;

    // Puts the dataset into edit state when it browses (insert on an empty one).
    // False when it cannot be edited or the edit was refused; a refusal with a
    // message has shown it.
    bool edit();

    // The hook of the forms' OnDataChange: called with an empty name when the record
    // changed, with the field's name when one field of the buffer changed.
    std::function<void(const QString& fieldName)> onDataChange;

signals:
    void recordChanged(); // moved, re-read, opened or closed
    void fieldChanged(const QString& fieldName);
    void stateChanged();
    void dataSetReplaced();

private:
    void onChange(TableStore::DataSet::Change what, int row);

    QPointer<TableStore::DataSet> m_dataSet;
    QMetaObject::Connection m_conn;
    TableStore::DataSet::State m_lastState = TableStore::DataSet::State::Inactive;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

// Runs a dataset operation for a control through the failure boundary: a silent abort
// gives false without a word, any other failure is logged and its own message shown,
// and gives false. Never lets an exception into Qt's event loop. The source names the
// caller in the log line.
bool runGuarded(const char* source, const std::function<void()>& op);

} // namespace Platform
