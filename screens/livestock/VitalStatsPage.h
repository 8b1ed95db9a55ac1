#pragma once
// The Vital Stats page of the Livestock screen: the animal's identity, birth, weaning and
// pedigree fields, each control bound to its field of the animals table. Leaving the tag
// number posts the animal; the dam and sire combos offer the eligible animals, fill the
// hidden key fields and may take the sire from the dam's latest breeding; a breed gives a
// cow her gestation period; hints spell out the tag number, sex, dam and sire.
//
//     page->setup(animalsSource);   // once, by the frame
//     page->focusTagNo();           // after New

#include <QWidget>

#include <memory>

namespace Ui {
class TVitalStatsPage;
}
namespace Platform {
class DataSource;
class DBLookupCombo;
} // namespace Platform

class TVitalStatsPage : public QWidget {
    Q_OBJECT
public:
    explicit TVitalStatsPage(QWidget* parent = nullptr);
    ~TVitalStatsPage() override;

    // Binds every control to the animals and every list combo to its pick list.
    void setup(Platform::DataSource* animals);
    // The focus on the tag number; a page that cannot take it is left as it is.
    void focusTagNo();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- the page's events
    void dbeTagNoExit();
    void dblcDamIDEnter();
    void dblcDamIDDropDown();
    void dblcDamIDCloseUp();
    void dblcDamIDNotInList();
    void dblcSireIDEnter();
    void dblcSireIDCloseUp();
    void dblcSireIDNotInList();
    void dblcBreedCloseUp();
    void dblcGroupCloseUp();
    void sbCalcWeaningDateClick();
    void dbeTagNoMouseMove();
    void dbcSexMouseMove();
    void dblcDamIDMouseMove();
    void dblcSireIDMouseMove();

    void setupSexCombo();
    // An emptied dam or sire tag number takes the parent's key away with it.
    void parentTagChanged(const QString& fieldName);

    std::unique_ptr<Ui::TVitalStatsPage> ui;
};

// The breed combos (Vital Stats and the Breeding page) changed the animal's breed: a cow
// takes the breed's gestation period, then her expected calving date is worked out again.
void SetGestationFromBreed();
void AnimalBreedChanged();
