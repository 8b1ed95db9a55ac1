#pragma once
// The move or copy animals wizard: page 0 chooses the destination herd database and
// whether sold and dead animals are offered, page 1 the animals (the shared
// Available/Selected page); Finish backs the current database up, brings the destination
// up to date, moves or copies every selected animal with its records, repairs the
// destination's counter and recounts the pasture head counts in both databases.
//
//   ShowMoveAnimalsWizard(true);   // Tools > Move Animals to Another Database
//   ShowMoveAnimalsWizard(false);  // Tools > Copy Animals to Another Database

#include "screens/movecopy/pMoveAnimals.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmMoveAnimalsToAnotherDatabase;
}
class AnimalListsPage;

class TfrmMoveAnimalsToAnotherDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMoveAnimalsToAnotherDatabase(QWidget* parent = nullptr);
    ~TfrmMoveAnimalsToAnotherDatabase() override;

    // The opening's steps before the dialog is shown (texts, buttons, the Selected list
    // emptied, the destinations listed, the grids' state).
    void Prepare(bool moveAnimals);

    int currentPage() const;
    AnimalListsPage* animalLists() const;

    // Cancel and Escape ask first.
    void reject() override;

private:
    void UpdateButtons();
    bool LoadAvailableList();
    // The user's grid font on the Available and Selected grids.
    void ApplyGridFonts();
    bool TransferSelectedAnimals();

    void bitbtnNewDatabaseClick();
    void bitbtnBackClick();
    void bitbtnNextClick();
    void bitbtnFinishClick();

    void FillDestinations();

    std::unique_ptr<Ui::TfrmMoveAnimalsToAnotherDatabase> ui;
    MoveCopyTexts m_texts;
    bool m_moveAnimals = false;
    QString m_operationWord;
    QString m_destinationDescription;
    QString m_destinationFolder;
};

extern QPointer<TfrmMoveAnimalsToAnotherDatabase> frmMoveAnimalsToAnotherDatabase;

// True when the wizard was shown; false when it could not be prepared (reported).
bool ShowMoveAnimalsWizard(bool moveAnimals);
