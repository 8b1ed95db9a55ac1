#include "screens/livestock/DetailAnimalBars.h"
#include "ui_BreedingAnimalBar.h"
#include "ui_RateOfGainAnimalBar.h"

#include "screens/livestock/PickListCombos.h"

#include "platform/dataaware/DataControls.h"

TBreedingAnimalBar::TBreedingAnimalBar(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TBreedingAnimalBar>())
{
    ui->setupUi(this);
    // The gestation period changes with the animal; at a fixed size it repaints alone
    // instead of laying out the pages around it on every move.
    ui->dbtGestationPeriod->keepRoomFor(QStringLiteral("0000"));
}

TBreedingAnimalBar::~TBreedingAnimalBar() = default;

void TBreedingAnimalBar::setup(Platform::DataSource* animals)
{
    Platform::BindDataControls(this, animals);
    BindPickListCombos(this);
}

TRateOfGainAnimalBar::TRateOfGainAnimalBar(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TRateOfGainAnimalBar>())
{
    ui->setupUi(this);
    ui->dbcRateOfGainWeightUnits->setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
    // As the gestation period above: the gain changes with the animal.
    ui->dbtAverageDailyGain->keepRoomFor(QStringLiteral("-00.000"));
}

TRateOfGainAnimalBar::~TRateOfGainAnimalBar() = default;

void TRateOfGainAnimalBar::setup(Platform::DataSource* animals)
{
    Platform::BindDataControls(this, animals);
}
