#include "DetailAnimalBars.h"
#include "ui_BreedingAnimalBar.h"
#include "ui_RateOfGainAnimalBar.h"

#include "PickListCombos.h"

#include "platform/dataaware/DataControls.h"

TBreedingAnimalBar::TBreedingAnimalBar(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TBreedingAnimalBar>())
{
    ui->setupUi(this);
}

TBreedingAnimalBar::~TBreedingAnimalBar() = default;

void TBreedingAnimalBar::setup(Platform::DataSource* animals)
{
    Platform::BindDataControls(this, animals);
    BindPickListCombos(this);
}

TRateOfGainAnimalBar::TRateOfGainAnimalBar(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TRateOfGainAnimalBar>())
{
    ui->setupUi(this);
    ui->dbcRateOfGainWeightUnits->setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
}

TRateOfGainAnimalBar::~TRateOfGainAnimalBar() = default;

void TRateOfGainAnimalBar::setup(Platform::DataSource* animals)
{
    Platform::BindDataControls(this, animals);
}
