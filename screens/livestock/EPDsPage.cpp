/*
 * Drives the EPDs page. The constructor registers ShowRankingBars as the display the ranking
 * calculations draw through, and the destructor clears it. setup binds the page's controls to one
 * DataSource over the EPD table and redraws the bars when its record changes while the page is
 * visible. The three buttons hand off to the pedigree, ranking and save routines.
 */
#include "screens/livestock/EPDsPage.h"
#include "ui_EPDsPage.h"

#include "screens/livestock/LivestockIcons.h"

#include "calculations/pPedigreeEPDs.h"
#include "database/dLivestock.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"

#include "platform/dataaware/DataControls.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/Table.h"

#include <QProgressBar>

#include <algorithm>

TRankingGauge RankingGauge(const TEPDRankingBar& bar)
{
    // A progress bar cannot show a range of zero width or an inverted one, so the range is widened
    // to Min..Min+1, and the bar is full once the position has reached Min: Min 3, Max 3, Position
    // 3 gives {3, 4, 4}; Position 2 gives {3, 4, 3}.
    if (bar.Max <= bar.Min)
        return {bar.Min, bar.Min + 1, bar.Position >= bar.Min ? bar.Min + 1 : bar.Min};
    // On a range 0..10, position 12 is drawn at 10 and position -2 at 0.
    return {bar.Min, bar.Max, std::clamp(bar.Position, bar.Min, bar.Max)};
}

TEPDsPage::TEPDsPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TEPDsPage>())
{
    ui->setupUi(this);
    ui->dbeMWWEPD->setReadOnlyByDesign(true);
    ApplyLivestockIcon(ui->bitbtnSaveEPDs, LivestockIcon::Save);
    // An empty set changes no gauge, so each keeps the range and value the form gives it.
    ShowRankingBars({});

    connect(ui->sbCalculateEPDs, &QToolButton::clicked, this, &TEPDsPage::sbCalculateEPDsClick);
    connect(ui->sbCalcEPDRanking, &QToolButton::clicked, this, &TEPDsPage::sbCalcEPDRankingClick);
    connect(ui->bitbtnSaveEPDs, &QPushButton::clicked, this, &TEPDsPage::bitbtnSaveEPDsClick);

    // The calculations draw the bars through this while the page exists.
    SetEPDRankingDisplay([this](const TEPDRankingBars& bars) { ShowRankingBars(bars); });
}

TEPDsPage::~TEPDsPage()
{
    // Cleared so the calculations no longer draw through a page that is gone.
    SetEPDRankingDisplay({});
}

void TEPDsPage::setup()
{
    // The source is made only once; a later setup call binds the controls again to the same
    // source.
    if (!m_source) {
        m_source = new Platform::DataSource(DM_Livestock ? DM_Livestock->tblEPDs : nullptr, this);
        // The animal's change reaches the page before its EPD record follows it: the bars
        // are drawn again once the record shown is the new animal's.
        connect(m_source, &Platform::DataSource::recordChanged, this, [this] {
            if (isVisible())
                ShowEPDRanking();
        });
    }
    Platform::BindDataControls(this, m_source);
}

void TEPDsPage::ShowRankingBars(const TEPDRankingBars& bars)
{
    QProgressBar* const gauges[] = {ui->pbBWEPD, ui->pbWWEPD, ui->pbMWWEPD, ui->pbYWEPD, ui->pbMilkEPD};
    for (size_t i = 0; i < bars.size(); ++i) {
        // Each bar goes to the gauge at the same index.
        const TRankingGauge g = RankingGauge(bars[i]);
        gauges[i]->setRange(g.Minimum, g.Maximum);
        gauges[i]->setValue(g.Value);
    }
}

void TEPDsPage::sbCalculateEPDsClick()
{
    if (HasAnimalRecords(true))
        CalculatePedigreeEPDs();
}

void TEPDsPage::sbCalcEPDRankingClick()
{
    CalculateEPDRanking();
}

void TEPDsPage::bitbtnSaveEPDsClick()
{
    // Posts the pending edits of the EPD record, with frmLivestockData as the source named in any
    // report.
    if (DM_Livestock)
        PostDataSetOrReport(DM_Livestock->tblEPDs, QStringLiteral("frmLivestockData"));
}
