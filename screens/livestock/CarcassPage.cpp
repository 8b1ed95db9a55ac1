/*
 * Runs the Carcass page. The constructor fills the fixed combo items and icons and connects the
 * edits' exits and the buttons. setup runs later, once the data module exists: it makes the page's
 * data source over the carcass table and binds the controls. Each exit handler hands one
 * calculation to runFigure, which runs it only while the carcass table is open.
 */
#include "screens/livestock/CarcassPage.h"
#include "ui_CarcassPage.h"

#include "screens/livestock/LivestockIcons.h"
#include "screens/livestock/PickListCombos.h"
#include "screens/livestock/pLivestockData.h"

#include "calculations/pCarcass.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"

#include "platform/core/Messages.h"
#include "platform/dataaware/DataControls.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/Table.h"

using Platform::TableStore::DataSet;

namespace {

DataSet* carcassTable()
{
    // Before the data module exists this is null, and each caller here checks for that.
    return DM_Livestock ? DM_Livestock->tblCarcassRecords : nullptr;
}

// The figures work on the current carcass row; an error they raise is shown, never thrown
// into the event loop.
void runFigure(void (*figure)())
{
    // With no table, or a closed one, the figure is skipped without a message.
    if (carcassTable() && carcassTable()->isActive())
        Platform::runGuarded("runFigure", figure);
}

} // namespace

TCarcassPage::TCarcassPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TCarcassPage>())
{
    ui->setupUi(this);
    ui->dbcbCurrentRation->setItems({QStringLiteral("Grasses"), QStringLiteral("Grains"), QStringLiteral("Grass/Grain"),
                                     QStringLiteral("Light Ration"), QStringLiteral("Heavy Ration")});
    ui->dbcbQuality->setItems({QStringLiteral("Prime"), QStringLiteral("Choice"), QStringLiteral("Select"),
                               QStringLiteral("Standard"), QStringLiteral("Utility"), QStringLiteral("Commercial"),
                               QStringLiteral("Cutter")});
    ui->dbcbRibEyeAreaUnits->setItems({QStringLiteral("in"), QStringLiteral("cm")});
    ui->dbePercentYield->setReadOnlyByDesign(true);
    ApplyLivestockIcon(ui->sbDeleteCarcassdata, LivestockIcon::Delete);
    ApplyLivestockIcon(ui->bitbtnSaveCarcass, LivestockIcon::Save);

    // Both weight edits share one handler, so leaving either recomputes the yield.
    connect(ui->dbeCarcassLiveWt, &Platform::DBEdit::exited, this, &TCarcassPage::dbeCarcassLiveWtExit);
    connect(ui->wwDBEdit2, &Platform::DBEdit::exited, this, &TCarcassPage::dbeCarcassLiveWtExit);
    connect(ui->dbeActualREA, &Platform::DBEdit::exited, this, &TCarcassPage::dbeActualREAExit);
    connect(ui->wwDBEdit5, &Platform::DBEdit::exited, this, &TCarcassPage::dbeActualREAExit);
    // The picker's line edit emits exited, so the connection is made to it rather than to the
    // picker.
    connect(ui->wwDBDateTimePicker3->lineEdit(), &Platform::DBEdit::exited, this,
            &TCarcassPage::wwDBDateTimePicker3Exit);
    connect(ui->sbDeleteCarcassdata, &QToolButton::clicked, this, &TCarcassPage::sbDeleteCarcassdataClick);
    connect(ui->bitbtnSaveCarcass, &QPushButton::clicked, this, &TCarcassPage::bitbtnSaveCarcassClick);
}

TCarcassPage::~TCarcassPage() = default;

void TCarcassPage::setup()
{
    // The source is made once and parented to the page, so calling setup again binds again without
    // making a second source.
    if (!m_source)
        m_source = new Platform::DataSource(carcassTable(), this);
    Platform::BindDataControls(this, m_source);
    BindPickListCombos(this);
}

void TCarcassPage::SetPriceLabel(const QString& text)
{
    ui->lblPricePerUnitLabel->setText(text);
}

void TCarcassPage::sbDeleteCarcassdataClick()
{
    DataSet* carcass = carcassTable();
    if (!carcass || !carcass->isActive())
        return;
    // An empty table gets an information box and no question, so nothing is deleted.
    if (carcass->isEmpty()) {
        Platform::messages().showInformation(NoCarcassDataText());
        return;
    }
    // No is the default: a hurried Enter must not remove the record.
    if (!Platform::messages().askYesNoDefaultNo(DeleteCarcassDataQuestion()))
        return;
    // Only the table's current row is removed.
    DeleteCurrentRecord(carcass);
}

void TCarcassPage::bitbtnSaveCarcassClick()
{
    // Posting, and any report of a failure, are left to PostDataSetOrReport with the screen's form
    // name.
    PostDataSetOrReport(carcassTable(), QStringLiteral("frmLivestockData"));
}

void TCarcassPage::dbeCarcassLiveWtExit()
{
    runFigure(&CalculatePercentYield);
}

void TCarcassPage::dbeActualREAExit()
{
    runFigure(&CalculateREARatio);
}

void TCarcassPage::wwDBDateTimePicker3Exit()
{
    runFigure(&CalculateAgeInMonths);
}
