/*
 * Implements the Vital Stats page and the two breed functions shared with the Breeding page. The
 * constructor fills the sex combo and the unit lists, shapes the dam and sire combos, connects the
 * handlers and puts a hint filter on four controls. setup then binds every control to the animals
 * data source, watches its field changes and gives the parent combos their lookup queries. Closing
 * a parent combo copies the chosen row's Animal ID into the hidden key; for a dam with a blank
 * sire tag it also reads her bred-to sire through qryGlobalTemp. The gestation function works on
 * the stored fields of the animals table, so either breed combo can call it.
 */
#include "screens/livestock/VitalStatsPage.h"
#include "ui_VitalStatsPage.h"

#include "screens/livestock/AnimalEntry.h"
#include "screens/livestock/PickListCombos.h"
#include "screens/livestock/pLivestockData.h"

#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataControls.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/Table.h"

#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

using Platform::DBLookupCombo;
using Platform::TableStore::DataSet;

namespace {

// Field names shared by several handlers; kTagNo serves both as the lookup field and as the first
// column of the two parent combos.
const QString kDamID = QStringLiteral("Dam ID");
const QString kSireID = QStringLiteral("Sire ID");
const QString kTagNo = QStringLiteral("Tag No");

// The herd's animals table, or null while the livestock data module does not exist; every caller
// checks the result before using it.
DataSet* animalsTable()
{
    return DM_Livestock ? DM_Livestock->tblLivestockData : nullptr;
}

bool animalsOpen()
{
    DataSet* a = animalsTable();
    return a && a->isActive();
}

// Puts the animal into edit state (insert on an empty table); false when refused.
bool editAnimal()
{
    DataSet* a = animalsTable();
    if (!a || !a->isActive())
        return false;
    // An edit or insert already in progress counts as success, and edit() is not called a second
    // time.
    if (a->isEditing())
        return true;
    // The guarded result is what the not-in-list handlers use to decide whether to clear a key.
    return Platform::runGuarded("editAnimal", [a] { a->edit(); });
}

// The sex combo's pictures: a coloured disc with the code, as the pedigree tree marks them.
QIcon sexIcon(const QString& code)
{
    // Built once, on the first call; a code missing from this table is drawn gray by the value()
    // fallback below.
    static const QHash<QString, QColor> colours = {{QStringLiteral("F"), QColor(0xc0, 0x40, 0x80)},
                                                   {QStringLiteral("M"), QColor(0x30, 0x60, 0xc0)},
                                                   {QStringLiteral("S"), QColor(0x40, 0x90, 0x40)},
                                                   {QStringLiteral("B"), QColor(0x20, 0x30, 0x80)},
                                                   {QStringLiteral("?"), QColor(0x80, 0x80, 0x80)}};
    // The transparent 16-pixel square with a 14-pixel disc at 1,1 leaves a one-pixel border,
    // antialiased against the empty background.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours.value(code, Qt::gray));
    p.drawEllipse(1, 1, 14, 14);
    // White bold text of 10 pixels, centred on the whole pixmap, so a one-letter code sits in the
    // middle of the disc.
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pixmap.rect(), Qt::AlignCenter, code);
    return QIcon(pixmap);
}

} // namespace

TVitalStatsPage::TVitalStatsPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TVitalStatsPage>())
{
    ui->setupUi(this);
    // The items are filled here, in the constructor, so they exist before setup binds the combo to
    // its field.
    setupSexCombo();
    // Both weight-unit combos offer the same two choices, lbs and Kg.
    ui->dbcbBirthWeightUnits->setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
    ui->dbcbWeaningWeightUnits->setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
    ui->DBText1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ui->DBText2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Both parent combos look up by tag number, show three columns, drop down while the user types
    // and list 12 rows at a time.
    for (DBLookupCombo* parentCombo : {ui->dblcDamID, ui->dblcSireID}) {
        parentCombo->setLookupField(kTagNo);
        parentCombo->setColumns({{kTagNo, 30}, {QStringLiteral("Colour"), 15}, {QStringLiteral("Date of Birth"), 10}});
        parentCombo->setDropDownOnTyping(true);
        parentCombo->setDropDownRows(12);
    }

    connect(ui->dbeTagNo, &Platform::DBEdit::exited, this, &TVitalStatsPage::dbeTagNoExit);
    connect(ui->dblcDamID, &DBLookupCombo::entered, this, &TVitalStatsPage::dblcDamIDEnter);
    connect(ui->dblcDamID, &DBLookupCombo::dropDown, this, &TVitalStatsPage::dblcDamIDDropDown);
    connect(ui->dblcDamID, &DBLookupCombo::closeUp, this, &TVitalStatsPage::dblcDamIDCloseUp);
    connect(ui->dblcDamID, &DBLookupCombo::notInList, this, &TVitalStatsPage::dblcDamIDNotInList);
    connect(ui->dblcSireID, &DBLookupCombo::entered, this, &TVitalStatsPage::dblcSireIDEnter);
    connect(ui->dblcSireID, &DBLookupCombo::closeUp, this, &TVitalStatsPage::dblcSireIDCloseUp);
    connect(ui->dblcSireID, &DBLookupCombo::notInList, this, &TVitalStatsPage::dblcSireIDNotInList);
    connect(ui->dblcBreed, &DBLookupCombo::closeUp, this, &TVitalStatsPage::dblcBreedCloseUp);
    // Leaving the combo after typing a breed also runs the breed change, not only closing its
    // list.
    connect(ui->dblcBreed, &DBLookupCombo::exited, this, &TVitalStatsPage::dblcBreedCloseUp);
    // Its drop-down clears the hint so it does not cover the list.
    connect(ui->dblcGroup, &DBLookupCombo::dropDown, this, [this] { ui->dblcGroup->setToolTip(QString()); });
    connect(ui->dblcGroup, &DBLookupCombo::closeUp, this, &TVitalStatsPage::dblcGroupCloseUp);
    connect(ui->sbCalcWeaningDate, &QToolButton::clicked, this, &TVitalStatsPage::sbCalcWeaningDateClick);

    // Only these four controls feed the hint handlers through eventFilter; every other control
    // keeps its own tooltip.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->dbeTagNo, ui->dbcSex, ui->dblcDamID, ui->dblcSireID})
        w->installEventFilter(this);
}

TVitalStatsPage::~TVitalStatsPage() = default;

void TVitalStatsPage::setupSexCombo()
{
    // The description is shown and the code is stored; the icon goes on the item just added, at
    // count() - 1.
    for (const SexCode& c : SexCodes()) {
        ui->dbcSex->addCodedItem(c.description, c.code);
        ui->dbcSex->setItemIcon(ui->dbcSex->count() - 1, sexIcon(c.code));
    }
}

void TVitalStatsPage::setup(Platform::DataSource* animals)
{
    Platform::BindDataControls(this, animals);
    // Without a tag number the parent has no key either: the post would otherwise give
    // the cleared tag back from the key.
    connect(animals, &Platform::DataSource::fieldChanged, this, &TVitalStatsPage::parentTagChanged);
    // Without the data module the parent combos get no lookup table and offer no list.
    if (DM_Livestock) {
        ui->dblcDamID->setLookupTable(DM_Livestock->qryDamLookup);
        ui->dblcSireID->setLookupTable(DM_Livestock->qrySireLookup);
    }
    BindPickListCombos(this);
}

void TVitalStatsPage::focusTagNo()
{
    // A disabled edit is left alone rather than given the focus.
    if (ui->dbeTagNo->isEnabled())
        ui->dbeTagNo->setFocus(Qt::OtherFocusReason);
}

// ---- tag number -----------------------------------------------------------------------------

void TVitalStatsPage::dbeTagNoExit()
{
    // Browse state means nothing is pending; only an edit or insert is posted here.
    DataSet* animals = animalsTable();
    // A new animal is stored as soon as its tag number is left; the blank-tag question
    // and every rule run in the post.
    if (animals && animals->isActive() && animals->state() != DataSet::State::Browse)
        PostDataSetOrReport(animals, QStringLiteral("frmLivestockData"));
}

// ---- dam and sire ---------------------------------------------------------------------------

void TVitalStatsPage::dblcDamIDEnter()
{
    // The dam list is prepared again each time the combo is entered.
    SetDamLookupList();
}

void TVitalStatsPage::dblcDamIDDropDown()
{
    ui->dblcDamID->setToolTip(QString());
}

void TVitalStatsPage::dblcDamIDCloseUp()
{
    DataSet* animals = animalsTable();
    DataSet* list = DM_Livestock ? DM_Livestock->qryDamLookup : nullptr;
    // The list must be open and hold rows, so that its current row is a real candidate when its
    // fields are read.
    if (!animals || !list || !list->isActive() || list->isEmpty())
        return;
    Platform::runGuarded("TVitalStatsPage::dblcDamIDCloseUp", [&] {
        // TakesParentRow decides from the typed text, the list row's tag and the edit state; when
        // it returns false no field is changed.
        if (!TakesParentRow(ui->dblcDamID->text(), list->fieldByName(kTagNo).asString(), animals->isEditing()))
            return;
        // The chosen dam's Animal ID becomes the animal's Dam ID key.
        const QString damID = list->fieldByName(kAnimalID).asString();
        animals->fieldByName(kDamID).setValue(damID);
        // A sire tag that already holds text is kept; only a blank sire is filled from the dam's
        // breeding.
        if (!animals->fieldByName(QStringLiteral("Sire Tag No")).asString().trimmed().isEmpty())
            return;
        DataSet* temp = DM_Livestock->qryGlobalTemp;
        // The shared query is closed and pointed at the animals' database before SetBredToSireInfo
        // uses it, so the lookup reads the same database as the animals table.
        temp->close();
        temp->setDatabaseName(animals->databaseName());
        QString sireID, sireTagNo;
        // When no bred-to sire is found, only the dam was set.
        if (!SetBredToSireInfo(damID, DM_Livestock->qryGlobalTemp, sireID, sireTagNo))
            return;
        const SireFromDam fill =
            SireFromBredToSire(animals->fieldByName(QStringLiteral("Sire Tag No")).asString(), sireID, sireTagNo);
        // Each field is written only when SireFromBredToSire returned a value for it; an empty
        // optional leaves that field as it is.
        if (fill.sireID)
            animals->fieldByName(kSireID).setValue(*fill.sireID);
        if (fill.sireTagNo)
            animals->fieldByName(QStringLiteral("Sire Tag No")).setValue(*fill.sireTagNo);
    });
}

// Runs when the typed tag matches no list row; the key is cleared only after editAnimal has put
// the row in edit state.
void TVitalStatsPage::dblcDamIDNotInList()
{
    // A dam from outside the herd keeps her typed tag number and has no key.
    if (editAnimal())
        Platform::runGuarded("TVitalStatsPage::dblcDamIDNotInList",
                             [] { animalsTable()->fieldByName(kDamID).clear(); });
}

void TVitalStatsPage::dblcSireIDEnter()
{
    // The sire list is prepared on entry, as the dam list is.
    if (DM_Livestock)
        SetSireLookupList(DM_Livestock->qrySireLookup);
}

void TVitalStatsPage::dblcSireIDCloseUp()
{
    DataSet* animals = animalsTable();
    DataSet* list = DM_Livestock ? DM_Livestock->qrySireLookup : nullptr;
    if (!animals || !list || !list->isActive() || list->isEmpty())
        return;
    Platform::runGuarded("TVitalStatsPage::dblcSireIDCloseUp", [&] {
        // Unlike the dam, a sire sets only Sire ID; no other field is derived from it.
        if (TakesParentRow(ui->dblcSireID->text(), list->fieldByName(kTagNo).asString(), animals->isEditing()))
            animals->fieldByName(kSireID).setValue(list->fieldByName(kAnimalID).asString());
    });
}

void TVitalStatsPage::dblcSireIDNotInList()
{
    // Same rule as for the dam: the typed sire tag stays and the key goes.
    if (editAnimal())
        Platform::runGuarded("TVitalStatsPage::dblcSireIDNotInList",
                             [] { animalsTable()->fieldByName(kSireID).clear(); });
}

void TVitalStatsPage::parentTagChanged(const QString& fieldName)
{
    // The comparison ignores case; any field other than the two parent tags returns at once.
    const bool dam = fieldName.compare(QLatin1String("Dam Tag No"), Qt::CaseInsensitive) == 0;
    if (!dam && fieldName.compare(QLatin1String("Sire Tag No"), Qt::CaseInsensitive) != 0)
        return;
    DataSet* animals = animalsTable();
    // Nothing is cleared in browse state, so moving to another row never puts it into edit.
    if (!animals || !animals->isEditing())
        return;
    Platform::runGuarded("TVitalStatsPage::parentTagChanged", [&] {
        Platform::TableStore::Field& id = animals->fieldByName(dam ? kDamID : kSireID);
        // For example, erasing Dam Tag No while Dam ID holds a key clears Dam ID; a non-empty tag,
        // or a key that is already null, is left alone.
        if (animals->fieldByName(fieldName).asString().isEmpty() && !id.isNull())
            id.clear();
    });
}

// ---- breed, group, weaning date -------------------------------------------------------------

void TVitalStatsPage::dblcBreedCloseUp()
{
    // Shares AnimalBreedChanged with the Breeding page's breed combo.
    AnimalBreedChanged();
}

void TVitalStatsPage::dblcGroupCloseUp()
{
    // Restores the hint that the drop-down cleared.
    ui->dblcGroup->setToolTip(QStringLiteral("Group your animals any way you like"));
}

void TVitalStatsPage::sbCalcWeaningDateClick()
{
    DataSet* animals = animalsTable();
    if (!animals || !animals->isActive())
        return;
    // The animal is posted first, and a failed post stops here, so the calculation sees the stored
    // Animal ID and date of birth.
    if (!PostDataSetOrReport(animals, QStringLiteral("frmLivestockData")))
        return;
    try {
        const QDate dob = animals->fieldByName(QStringLiteral("Date of Birth")).asDate();
        const WeaningDateResult r = CalculateWeaningDate(animals->fieldByName(kAnimalID).asString(), dob);
        // A non-empty message means no date was found; it is shown and Weaning Date is left
        // untouched.
        if (!r.message.isEmpty()) {
            Platform::messages().showInformation(r.message);
            return;
        }
        // After the post the row is in browse state, so edit() is needed before the date is
        // written; the row is left in edit state for the user to post.
        animals->edit();
        animals->fieldByName(QStringLiteral("Weaning Date")).setValue(r.date);
    } catch (...) {
        // Any exception from the calculation or the write is reported under this handler's name.
        Platform::reportFailure("TVitalStatsPage::sbCalcWeaningDateClick", WeaningDateFailedMessage());
    }
}

// ---- hints ------------------------------------------------------------------------------------

void TVitalStatsPage::dbeTagNoMouseMove()
{
    // The hint repeats the whole tag number, whatever the edit's width.
    ui->dbeTagNo->setToolTip(ui->dbeTagNo->text());
}

void TVitalStatsPage::dbcSexMouseMove()
{
    // The hint comes from the stored sex code, not from the shown description.
    ui->dbcSex->setToolTip(SexHint(ui->dbcSex->storedValue()));
}

void TVitalStatsPage::dblcDamIDMouseMove()
{
    // Cleared first, so a closed table or an empty tag leaves no earlier hint showing.
    ui->dblcDamID->setToolTip(QString());
    if (!animalsOpen())
        return;
    Platform::runGuarded("TVitalStatsPage::dblcDamIDMouseMove", [this] {
        const QString tag = animalsTable()->fieldByName(QStringLiteral("Dam Tag No")).asString();
        if (!tag.isEmpty())
            ui->dblcDamID->setToolTip(tag);
    });
}

void TVitalStatsPage::dblcSireIDMouseMove()
{
    ui->dblcSireID->setToolTip(QString());
    if (!animalsOpen())
        return;
    Platform::runGuarded("TVitalStatsPage::dblcSireIDMouseMove", [this] {
        // The sire hint reads the combo's own data field, whereas the dam hint reads Dam Tag No by
        // name.
        const QString tag = animalsTable()->fieldByName(ui->dblcSireID->dataField()).asString();
        if (!tag.isEmpty())
            ui->dblcSireID->setToolTip(tag);
    });
}

bool TVitalStatsPage::eventFilter(QObject* watched, QEvent* event)
{
    // The hints follow the mouse: worked out as it comes over the control and before a
    // hint is shown.
    if (event->type() == QEvent::Enter || event->type() == QEvent::ToolTip) {
        // While the dam list is open the hint is not worked out, so the tooltip cleared at
        // drop-down stays empty over the list.
        if (watched == ui->dbeTagNo)
            dbeTagNoMouseMove();
        else if (watched == ui->dbcSex)
            dbcSexMouseMove();
        else if (watched == ui->dblcDamID && !ui->dblcDamID->isDroppedDown())
            dblcDamIDMouseMove();
        else if (watched == ui->dblcSireID)
            dblcSireIDMouseMove();
    }
    // Events are never consumed here; the controls still get every event.
    return QWidget::eventFilter(watched, event);
}

// ---- gestation --------------------------------------------------------------------------------

void SetGestationFromBreed()
{
    // Reads only stored fields, so it needs an open animals table and does nothing otherwise.
    DataSet* animals = animalsTable();
    if (!animals || !animals->isActive())
        return;
    Platform::runGuarded("SetGestationFromBreed", [animals] {
        const QString sex = animals->fieldByName(QStringLiteral("Sex")).asString();
        // The stored breed, not a combo's text: the change may come from either breed combo.
        const QString breed = animals->fieldByName(QStringLiteral("Breed")).asString();
        // Only a female (code F) with a non-blank breed gets a gestation period.
        if (sex != QLatin1String("F") || breed.trimmed().isEmpty())
            return;
        DataSet* breeds = DM_VRKLists ? DM_VRKLists->tblBreedList : nullptr;
        if (!breeds)
            return;
        // The row comes back as Breed and Gestation Period, so index 1 holds the gestation; an
        // invalid or null result means the breed is not in the list.
        const QVariant row = breeds->lookup(QStringLiteral("Breed"), {breed}, QStringLiteral("Breed;Gestation Period"));
        const bool listed = row.isValid() && !row.isNull();
        const QVariant gestation = listed ? row.toList().value(1) : QVariant();
        // GestationFromBreed decides from sex, breed, listing and period; no value means the field
        // is left as it is.
        const std::optional<QVariant> value = GestationFromBreed(sex, breed, listed, gestation);
        if (!value)
            return;
        Platform::TableStore::Field& field = animals->fieldByName(QStringLiteral("Gestation Period"));
        // An equal value, or a null field with an empty new value, is not written, so picking the
        // same breed again does not put the row into edit.
        if (field.value() == *value || (field.isNull() && (value->isNull() || !value->isValid())))
            return;
        if (!animals->isEditing())
            animals->edit();
        field.setValue(*value);
    });
}

void AnimalBreedChanged()
{
    // The gestation period is set before the expected calving date is worked out.
    SetGestationFromBreed();
    SetExpectedCalvingDate();
}
