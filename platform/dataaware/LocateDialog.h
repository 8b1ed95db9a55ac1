#pragma once

#include "platform/dataaware/DataSource.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace Ui {
class LocateDialog;
}

namespace Platform {

// The locate dialog: choose a field, type a value, Find First or Find Next moves
// the source's dataset to the matching record. Matching is exact, at the start of
// the value, or anywhere in it, with or without regard to case. Finding works
// without showing the dialog too (findFirst / findNext), for Find Next from a menu.
class LocateDialog : public QDialog {
    Q_OBJECT
public:
    enum class Match { Exact, Start, Anywhere };
    enum class DefaultButton { FindFirst, FindNext };

    explicit LocateDialog(DataSource* source, QWidget* parent = nullptr);
    ~LocateDialog() override;

    DataSource* dataSource() const { return m_source; }

    QString searchField() const;
    void setSearchField(const QString& field);
    QString fieldValue() const;
    void setFieldValue(const QString& value);
    Match match() const;
    void setMatch(Match m);
    bool caseSensitive() const;
    void setCaseSensitive(bool on);
    DefaultButton defaultButton() const { return m_default; }
    void setDefaultButton(DefaultButton b);
    // Fields listed by name (true) or in the dataset's order.
    void setSortFieldsByName(bool on);
    bool sortFieldsByName() const { return m_sortByName; }
    // Not found: with messages an information box and the dialog stays; without,
    // the dialog closes with false.
    void setShowMessages(bool on) { m_showMessages = on; }
    bool showMessages() const { return m_showMessages; }

    // Shows the dialog; true when a Find moved to a matching record.
    bool execute();

    // Searches without the dialog: from the first record, or from the record after
    // the current one. The dataset moves only when a record is found.
    bool findFirst();
    bool findNext();

    QLineEdit* valueEdit() const { return m_value; }
    QPushButton* findFirstButton() const { return m_findFirst; }

    static QString notFoundText() { return QStringLiteral("No match found."); }

signals:
    // A Find of the dialog found no record (before the message or the closing).
    void notFound();

private:
    void fillFields();
    bool findFrom(int start);
    void onFind(bool first);

    std::unique_ptr<Ui::LocateDialog> ui;
    QPointer<DataSource> m_source;
    QComboBox* m_fields = nullptr;
    QLineEdit* m_value = nullptr;
    QRadioButton* m_exact = nullptr;
    QRadioButton* m_start = nullptr;
    QRadioButton* m_anywhere = nullptr;
    QCheckBox* m_case = nullptr;
    QPushButton* m_findFirst = nullptr;
    QPushButton* m_findNext = nullptr;
    DefaultButton m_default = DefaultButton::FindFirst;
    bool m_sortByName = true;
    bool m_showMessages = true;
    QString m_wantedField;
};

// Whether a record's value matches a typed value the way the locate dialog compares:
// dates by their date (typed month/day/year), numbers by their value, text by the
// match type and case choice.
bool locateValueMatches(const QVariant& stored, const QString& shown, const QString& typed, LocateDialog::Match match,
                        bool caseSensitive);

} // namespace Platform
