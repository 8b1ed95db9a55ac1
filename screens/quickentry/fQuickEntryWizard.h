#pragma once
// The Quick Entry wizard: data entered once and applied to many animals. Page 0 moves
// animals from the Available to the Selected list (the shared AnimalListsPage); the one
// data page of the wizard's kind takes the purchase and sale data or the medical, feed,
// test or expense records into a temporary table of the local database; Finish applies
// them to every selected animal (pQuickEntry) and closes.
//
//     ShowQuickEntryWizard(QuickEntryKind::Medical);   // the Livestock screen's buttons

#include "database/pQuickEntry.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <memory>

namespace Ui {
class TfrmQuickEntryWizard;
}
namespace Platform {
class DataSource;
}
class AnimalListsPage;
class QuickEntryRecordPage;

class TfrmQuickEntryWizard : public QDialog {
    Q_OBJECT
public:
    explicit TfrmQuickEntryWizard(QWidget* parent = nullptr);
    ~TfrmQuickEntryWizard() override;

    // Opening steps 4 to 6 without the modal show: the kind, the Available list, page 0,
    // the buttons, the caption, the grids and their maximized state. False on a failure.
    bool Prepare(QuickEntryKind kind);

    AnimalListsPage* animalLists() const;
    int currentPage() const;

protected:
    // Closing closes the temporary tables; a failure is reported and the form is still
    // freed, so the next opening starts from a new one.
    void done(int result) override;
    // Escape and the close box ask as Cancel does.
    void reject() override;

private:
    void InitializeGrids();
    // The user's grid font on the Available, Selected, medical, feed, expense and test grids.
    void ApplyGridFonts();
    bool RefreshAvailableList();
    void UpdateButtons();
    bool ApplyEntries();

    // Back, Next, Finish and Cancel as their buttons do them (Maximize Grids is the page's).
    void bitbtnBackClick();
    void bitbtnNextClick();
    void bitbtnFinishClick();
    void bitbtnCancelClick();

    void bindPurchasingSelling();
    void calculate(PriceCalculation calculation);
    void updateUnitLabels();

    std::unique_ptr<Ui::TfrmQuickEntryWizard> ui;
    Platform::DataSource* m_datTempPurchasingSellingData = nullptr;
    std::array<QuickEntryRecordPage*, 4> m_recordPages{};
    QuickEntryKind m_kind = QuickEntryKind::PurchasingSelling;
    bool m_closing = false;
};

// The one open wizard (nullptr while none is shown).
extern QPointer<TfrmQuickEntryWizard> frmQuickEntryWizard;

// Opening steps 1 to 6: the herd's pending edits posted, the local database refilled and
// its tables opened, a new form prepared for the kind. nullptr when it cannot be (the
// failure reported). ShowQuickEntryWizard shows the form it gives modally.
TfrmQuickEntryWizard* OpenQuickEntryWizard(QuickEntryKind kind);
// Opens the wizard modally for the kind; true once it was shown and closed again.
bool ShowQuickEntryWizard(QuickEntryKind kind);
