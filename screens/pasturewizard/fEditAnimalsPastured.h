#pragma once
// The pasture wizard (frmEditAnimalsPastured, "Edit Animals Pastured"): for the current
// pasture record of the Pasture screen, one edit option (Add, Move Out, Move In,
// Relocate) and one date on the first page, the animals on the shared Available/Selected
// page on the second; Finish writes them all in one transaction (pPastureWizard.h).
//
//     ShowEditAnimalsPasturedWizard();   // modal; the Pasture screen refreshes afterwards

#include "screens/pasturewizard/pPastureWizard.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class AnimalListsPage;

namespace Ui {
class TfrmEditAnimalsPastured;
}

class TfrmEditAnimalsPastured : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEditAnimalsPastured(QWidget* parent = nullptr);
    ~TfrmEditAnimalsPastured() override;

    void Prepare();
    // The two list grids' look, columns and layout files, then ApplyGridFonts. The columns
    // are the Available list's fields, so the grids are set up when it is first loaded.
    void InitializeGrids();
    void ApplyGridFonts();
    void EnableEditOptions();
    void EnableDestinationPasture(bool enabled);
    void UpdateButtons();
    void UpdateDateLabels();
    void UpdateEditOptionLabel();
    PastureEditOption GetEditOption() const;
    QString GetEditOptionText() const;
    bool LoadAvailableList();

    int currentPage() const;
    AnimalListsPage* animalLists() const;

    // Escape and Cancel ask first.
    void reject() override;

    // The pasture records whose stays a Finish wrote: the current one and, after a
    // Relocate, the destination. Empty until a Finish succeeds.
    QStringList changedRecords() const { return m_changedRecords; }

private:
    void bitbtnBackClick();
    void bitbtnNextClick();
    void bitbtnFinishClick();

    std::unique_ptr<Ui::TfrmEditAnimalsPastured> ui;
    // The destination the user chose; unbound, the combos may show their lists' rows.
    QString m_destinationPasture;
    QString m_destinationSeason;
    QStringList m_changedRecords;
};

extern QPointer<TfrmEditAnimalsPastured> frmEditAnimalsPastured;

// Places the dialog centred over its parent's window (over the screen without one), its
// title bar on the screen.
void CentreOver(QWidget* dialog, QWidget* parent);

// Opens the wizard on the current pasture record; false (reported) when it cannot be
// prepared. changedRecords, when given, receives the records whose stays were written
// (their head counts are then out of date).
bool ShowEditAnimalsPasturedWizard(QStringList* changedRecords = nullptr);
