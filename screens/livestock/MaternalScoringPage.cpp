/*
 * Runs the Maternal Scoring page. setup binds its data controls to the animals source and its
 * score combos to their lists. After that, closing any of the four score combos redraws the gauges
 * from the current animal, and the Save button is relayed as saveRequested. The gauge work is done
 * by the free functions of the same names, which these members call only while the animals table
 * exists and is open.
 */
#include "screens/livestock/MaternalScoringPage.h"
#include "ui_MaternalScoringPage.h"

#include "screens/livestock/PickListCombos.h"

#include "calculations/pMaternalScore.h"
#include "database/dLivestock.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DataControls.h"

TMaternalScoringPage::TMaternalScoringPage(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TMaternalScoringPage>())
{
    ui->setupUi(this);
    for (Platform::DBLookupCombo* combo :
         {ui->dblcCalvingEase, ui->dblcCalvingPeriod, ui->dblcCalfBirthCondition, ui->dblcCowProblems})
        connect(combo, &Platform::DBLookupCombo::closeUp, this, &TMaternalScoringPage::ShowMaternalScore);
    connect(ui->bitbtnSaveLivestockRecord1, &QPushButton::clicked, this, &TMaternalScoringPage::saveRequested);
}

TMaternalScoringPage::~TMaternalScoringPage() = default;

void TMaternalScoringPage::setup(Platform::DataSource* animals)
{
    Platform::BindDataControls(this, animals);
    BindPickListCombos(this);
}

TMaternalScoreBars<QProgressBar> TMaternalScoringPage::bars() const
{
    // Order: the four score gauges in combo order, then the total.
    return {ui->pbCalvingEase, ui->pbCalvingPeriod, ui->pbCalfBirthCondition, ui->pbCowProblems, ui->pbMaternalScore};
}

void TMaternalScoringPage::LoadScoreRanges()
{
    if (DM_Livestock && DM_Livestock->tblLivestockData && DM_Livestock->tblLivestockData->isActive())
        ::LoadScoreRanges(bars());
}

void TMaternalScoringPage::ShowMaternalScore()
{
    if (DM_Livestock && DM_Livestock->tblLivestockData && DM_Livestock->tblLivestockData->isActive())
        ::ShowMaternalScore(*DM_Livestock->tblLivestockData, bars());
}
