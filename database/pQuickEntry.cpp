/*
 * Applies the Quick Entry wizard's entries, typed once into a temporary table, to every animal in
 * the Selected list. It also holds the purchase and sale calculator checks and the pick-list
 * defaults. ApplyQuickEntries posts the Selected list and then hands off to one apply per kind.
 * Each apply runs inside runApply, which keeps a `current` error text that the body advances step
 * by step. Purchase and sale updates each animal's LivestockData row, while the detail kinds
 * insert one new row per entered record per animal, with keys reserved as one block through
 * TakeIDs. All writes of one run share a single herd transaction that is committed only at its
 * end.
 */
#include "database/pQuickEntry.h"

#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableDef.h"
#include "platform/tablestore/TableStore.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ts = Platform::TableStore;

namespace {

// The source name passed to every ShowError of the wizard.
const QString kSource = QStringLiteral("frmQuickEntryWizard");

// Indexed directly by the QuickEntryKind value, so the rows must stay in the enum's order 0 to 4.
// Purchase and sale has no key field and no insert text because it updates existing rows instead
// of inserting new ones.
const QuickEntryKindInfo kKinds[] = {
    {QuickEntryKind::PurchasingSelling, "Quick Entry Wizard: Purchasing and Selling Data", "Purchasing Selling",
     "LivestockData.DB", "", "Error: cannot open the destination table for the Purchasing and Selling information.",
     "Error: cannot save the Purchasing and Selling information.",
     "Applying the Purchasing and Selling information, please wait...",
     "Error: cannot copy the current Purchasing/Selling record.", "",
     "You did not enter any Purchasing or Selling information."},
    {QuickEntryKind::Medical, "Quick Entry Wizard: Medical Records", "Add Medical Records", "MedicalRecords.DB",
     "Medical Record ID", "Error: cannot open the destination table for the medical records.",
     "Error: cannot save the medical records.", "Applying medical records, please wait...",
     "Error: cannot copy the current medical record.", "Error: cannot insert a new medical record.",
     "You did not enter any medical records."},
    {QuickEntryKind::Feed, "Quick Entry Wizard: Feed Records", "Add Feed Records", "FeedRecords.db", "Feed ID",
     "Error: cannot open the destination table for the feed records.", "Error: cannot save the feed records.",
     "Applying feed records, please wait...", "Error: cannot copy the current feed record.",
     "Error: cannot insert a new feed record.", "You did not enter any feed records."},
    {QuickEntryKind::Test, "Quick Entry Wizard: Test Records", "Add Test Records", "TestRecords.DB", "Test Record ID",
     "Error: cannot open the destination table for the test records.", "Error: cannot save the test records.",
     "Applying test records, please wait...", "Error: cannot copy the current test record.",
     "Error: cannot insert a new test record.", "You did not enter any test records."},
    {QuickEntryKind::Expense, "Quick Entry Wizard: Expense Records", "Add Expenses", "Expenses.db", "Expense ID",
     "Error: cannot open the destination table for the expense records.", "Error: cannot save the expense records.",
     "Applying expense records, please wait...", "Error: cannot copy the current expense record.",
     "Error: cannot insert a new expense record.", "You did not enter any expense records."},
};

// The kind and field tables hold UTF-8 C strings; this converts them for Qt calls.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Shows the progress window for more than two animals and closes it whatever happens.
class ProgressForAnimals {
public:
    // The shown flag is fixed at construction, so the destructor closes only a window that was
    // opened. With 2 animals no window appears; with 3, a window of 3 steps appears.
    ProgressForAnimals(const QString& message, int animals) : m_shown(animals > 2)
    {
        if (m_shown)
            ShowProgressBar(message, animals);
    }
    ~ProgressForAnimals()
    {
        if (m_shown)
            CloseProgressBar();
    }
    void step()
    {
        if (m_shown)
            StepProgressBar();
    }

private:
    bool m_shown;
};

// The Selected list's animals in its own order (its primary index).
QStringList selectedAnimalIDs()
{
    QStringList ids;
    ts::Database* local = DM_Livestock->dbLocal;
    // The ordering by Animal ID is also the order in which the animals are updated and receive
    // their keys.
    ts::Statement st(*local, QStringLiteral("SELECT \"Animal ID\" FROM \"SelectedAnimals\" ORDER BY \"Animal ID\""));
    while (st.step())
        ids << st.text(0);
    return ids;
}

ts::Database& herdDatabase()
{
    // Throwing instead of returning lets runApply report the failure with the open text that is
    // current at that point.
    if (!DM_Livestock || !DM_Livestock->dbLivestock || !DM_Livestock->dbLivestock->isOpen())
        throw ts::StoreError(ts::StoreError::Kind::MissingFolder, QString(), QStringLiteral("apply the data"),
                             QStringLiteral("no herd database"));
    return *DM_Livestock->dbLivestock;
}

// A text cut to the destination's size, as a post through a dataset would store it.
QVariant fitted(const QVariant& value, const ts::FieldDef& field)
{
    // A size of 0 means no limit, and non-text values pass unchanged. For a field of size 5,
    // "Hereford" becomes "Heref".
    if (field.size > 0 && value.typeId() == QMetaType::QString) {
        const QString s = value.toString();
        if (s.size() > field.size)
            return s.left(field.size);
    }
    return value;
}

void refreshIfOpen(ts::DataSet* dataSet)
{
    if (dataSet && dataSet->isActive())
        dataSet->refresh();
}

// ---- purchase and sale -------------------------------------------------------------------

struct Side {
    const char* flag;
    std::vector<const char*> values; // the side's fields besides the flag
};

// Purchase comes before sale, and each side's values follow its own flag in the output.
const Side kSides[] = {
    {"Purchased",
     {"Date Purchased", "Purchased From", "Purchase Weight", "Purchase Weight Units", "Purchase Price Per Weight",
      "Purchase Price"}},
    {"Sold",
     {"Date Sold", "Sold To", "Selling Weight", "Selling Weight Units", "Selling Price Per Weight", "Selling Price"}},
};

bool blank(const QVariant& v)
{
    // Text of only spaces counts as blank; a number 0 does not.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// The fields and values the purchase and sale record gives the animals: of a side the user
// entered (its box ticked, or a value other than the units given) the values given, and
// "Y" for its flag when ticked. Units alone enter nothing.
QList<QPair<QString, QVariant>> enteredPurchaseSaleValues(ts::DataSet& temp)
{
    QList<QPair<QString, QVariant>> out;
    for (const Side& side : kSides) {
        const QString flag = text(side.flag);
        // Only "Y", after trimming and ignoring case, ticks the side; "N" or blank does not.
        const bool ticked =
            temp.fieldByName(flag).asString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
        bool entered = ticked;
        // Units are skipped only when testing whether the side was entered; once it is entered, a
        // given unit is written like any other value. Units "lb" alone skip the side, but "lb"
        // together with a Selling Price of 100 writes both values, and writes no Sold flag unless
        // the box was ticked.
        for (const char* f : side.values)
            if (!QString::fromLatin1(f).endsWith(QLatin1String("Units")) && !blank(temp.fieldByName(text(f)).value()))
                entered = true;
        if (!entered)
            continue;
        if (ticked)
            out.append({flag, QStringLiteral("Y")});
        for (const char* f : side.values) {
            const QVariant v = temp.fieldByName(text(f)).value();
            if (!blank(v))
                out.append({text(f), v});
        }
    }
    return out;
}

// Finish with nothing entered: Yes closes the wizard with nothing applied, No keeps it open.
bool askExitWithNothingApplied(const QuickEntryKindInfo& info)
{
    // Yes gives true, which lets the wizard close.
    return Platform::messages().askYesNo(text(info.nothingText)
                                         + QStringLiteral("\r\nDo you want to exit without applying any data?"));
}

// Runs one apply of the wizard under the wait cursor and gives the body's result. The
// body keeps `current` at the step it has reached: a failure it has not shown itself is
// shown with that text and the temporary record's edit is cancelled.
bool runApply(ts::Table* temp, QString& current, const std::function<bool()>& body)
{
    // Stays false when the body throws, so a failed run never reports success.
    bool result = false;
    Platform::Outcome applied;
    {
        // The inner scope ends the wait cursor before any error message is shown.
        Platform::WaitCursor wait;
        applied = Platform::attempt([&] { result = body(); });
    }
    // A failure the body has already shown itself is not shown a second time.
    if (!applied && !applied.told()) {
        ShowError(current, kSource, applied);
        Platform::quietly("pQuickEntry", "a cancel after the failure just shown", [&] {
            if (temp && temp->isEditing())
                temp->cancel();
        });
    }
    // True only when nothing failed and the body itself returned true.
    return applied && result;
}

// The entered record and the screen's table posted, and the temporary table open.
void postEntries(QuickEntryKind kind, ts::Table* temp)
{
    // A missing temporary table is thrown so that runApply shows the current save text.
    if (!temp)
        throw std::runtime_error("not saved");
    // The temporary record is posted before the screen's table, so pending edits are stored before
    // anything is read. The temporary table is reopened afterwards because the caller reads from
    // it next.
    PostDataSet(temp).throwIfFailed();
    PostDataSet(QuickEntryScreenTable(kind)).throwIfFailed();
    if (!temp->isActive())
        temp->open();
}

// Gives the first problem found, checked in the order blank, not a number, negative, and an empty
// text when the value is usable. "abc" is not a number, "-3" is negative, and "0" passes here.
QString numberProblem(const QString& field, const QVariant& value)
{
    if (blank(value))
        return QStringLiteral("The \"%1\" field is blank.").arg(field);
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return QStringLiteral("The \"%1\" field is not a number.").arg(field);
    if (v < 0)
        return QStringLiteral("The \"%1\" field cannot be negative.").arg(field);
    return {};
}

} // namespace

const QuickEntryKindInfo& QuickEntryInfo(QuickEntryKind kind)
{
    // No range check: any enum value outside 0 to 4 would read past the table.
    return kKinds[static_cast<int>(kind)];
}

const QuickEntryKindInfo* QuickEntryInfoOf(int kind)
{
    return kind >= 0 && kind < int(std::size(kKinds)) ? &kKinds[kind] : nullptr;
}

// Null when the data module is absent; callers throw or skip on null.
ts::Table* QuickEntryTempTable(QuickEntryKind kind)
{
    if (!DM_Livestock)
        return nullptr;
    switch (kind) {
    case QuickEntryKind::PurchasingSelling:
        return DM_Livestock->tblTempPurchasingSellingData;
    case QuickEntryKind::Medical:
        return DM_Livestock->tblTempMedicalRecords;
    case QuickEntryKind::Feed:
        return DM_Livestock->tblTempFeedRecords;
    case QuickEntryKind::Test:
        return DM_Livestock->tblTempTestRecords;
    case QuickEntryKind::Expense:
        return DM_Livestock->tblTempExpenses;
    }
    return nullptr;
}

ts::Table* QuickEntryScreenTable(QuickEntryKind kind)
{
    if (!DM_Livestock)
        return nullptr;
    switch (kind) {
    case QuickEntryKind::PurchasingSelling:
        return DM_Livestock->tblLivestockData;
    case QuickEntryKind::Medical:
        return DM_Livestock->tblMedicalRecords;
    case QuickEntryKind::Feed:
        return DM_Livestock->tblFeedRecords;
    case QuickEntryKind::Test:
        return DM_Livestock->tblTestRecords;
    case QuickEntryKind::Expense:
        return DM_Livestock->tblExpenses;
    }
    return nullptr;
}

bool ApplyQuickEntries(QuickEntryKind kind)
{
    // Each step updates `current` before it starts, so the catch reports the last step reached.
    QString current = QStringLiteral("Error: cannot save the Selected Animals list.");
    ts::Table* selected = DM_Livestock ? DM_Livestock->tblSelectedAnimals : nullptr;
    try {
        if (!selected)
            throw std::runtime_error("not saved");
        // A refused post throws and is reported with the save text.
        PostDataSet(selected).throwIfFailed();
        current = QStringLiteral("Error: cannot determine if the Selected Animals list is empty.");
        if (!selected->isActive())
            selected->open();
        // With no animals selected, the user's answer becomes the result: Yes closes the wizard
        // and applies nothing.
        if (selected->isEmpty())
            return Platform::messages().askYesNo(QStringLiteral("There are no animals selected.\r\n"
                                                                "Do you want to exit without applying any data?"));
        current = QStringLiteral("Error: cannot apply the data.");
        // Each apply reports its own failures through runApply, so this catch sees only failures
        // from the steps above.
        switch (kind) {
        case QuickEntryKind::PurchasingSelling:
            return ApplyPurchasingSellingData();
        case QuickEntryKind::Medical:
            return ApplyMedicalRecords();
        case QuickEntryKind::Feed:
            return ApplyFeedRecords();
        case QuickEntryKind::Test:
            return ApplyTestRecords();
        case QuickEntryKind::Expense:
            return ApplyExpenseRecords();
        }
        return false;
    } catch (...) {
        Platform::reportFailure("ApplyQuickEntries", current);
    }
    // Reached only after a failure. A pending edit of the Selected list is dropped, and false
    // keeps the wizard open so Finish can be pressed again.
    Platform::quietly("pQuickEntry", "a cancel after the failure already shown", [&] {
        if (selected && selected->isEditing())
            selected->cancel();
    });
    return false;
}

bool ApplyPurchasingSellingData()
{
    const QuickEntryKindInfo& info = QuickEntryInfo(QuickEntryKind::PurchasingSelling);
    ts::Table* temp = QuickEntryTempTable(QuickEntryKind::PurchasingSelling);
    QString current = text(info.openText);
    return runApply(temp, current, [&] {
        // The herd database is fetched first, so a missing herd fails with the open text.
        ts::Database& herd = herdDatabase();
        current = text(info.saveText);
        postEntries(QuickEntryKind::PurchasingSelling, temp);
        temp->first();
        const QList<QPair<QString, QVariant>> values =
            temp->isEmpty() ? QList<QPair<QString, QVariant>>() : enteredPurchaseSaleValues(*temp);
        if (values.isEmpty())
            return askExitWithNothingApplied(info);

        const QStringList animals = selectedAnimalIDs();
        // Used only to fit text to column sizes; an entered field absent from the definition is
        // bound unfitted.
        const ts::TableDef def = herd.tableDef(QStringLiteral("LivestockData"));
        QStringList sets;
        QVariantList bound;
        for (const auto& [field, value] : values) {
            // The SET clauses and the bound values grow in the same order. With two entered
            // values, `bound` ends with three entries and the animal ID becomes parameter 4.
            sets << ts::quoteIdentifier(field) + QStringLiteral(" = ?");
            const int n = def.fieldIndex(field);
            bound << (n >= 0 ? fitted(value, def.fields[n]) : value);
        }
        // The record is changed as its before-post rule would have left it.
        sets << QStringLiteral("\"Date Last Modified\" = ?");
        bound << QDateTime::currentDateTime();

        ProgressForAnimals progress(text(info.progressText), int(animals.size()));
        // Every animal's update runs under this one transaction, which is committed only after all
        // of them succeed.
        ts::Transaction transaction(herd);
        ts::Statement update(herd, QStringLiteral("UPDATE \"LivestockData\" SET %1 WHERE \"Animal ID\" = ?")
                                       .arg(sets.join(QStringLiteral(", "))));
        for (const QString& id : animals) {
            current = text(info.copyText);
            update.reset();
            update.bindAll(bound);
            update.bind(int(bound.size()) + 1, id);
            // Zero changed rows means the animal has no LivestockData row. The error is shown
            // here, and the silent abort stops the run without the transaction being committed.
            if (update.execute() == 0) {
                ShowError(QStringLiteral("Error: cannot locate the current Purchasing/Selling record."), kSource);
                throw Platform::SilentAbort();
            }
            progress.step();
        }
        transaction.commit();
        // The screen's table is refreshed so it shows the rows just updated.
        refreshIfOpen(QuickEntryScreenTable(QuickEntryKind::PurchasingSelling));
        return true;
    });
}

bool ApplyDetailRecords(QuickEntryKind kind)
{
    const QuickEntryKindInfo& info = QuickEntryInfo(kind);
    ts::Table* temp = QuickEntryTempTable(kind);
    QString current = text(info.openText);
    return runApply(temp, current, [&] {
        ts::Database& herd = herdDatabase();
        const ts::TableDef dest = herd.tableDef(text(info.destTable));
        current = text(info.saveText);
        postEntries(kind, temp);

        // The temporary records' values of every field the destination has, but its key
        // and the animal, which each new row gets of its own.
        const QString keyField = text(info.keyField);
        std::vector<int> destFields;
        std::vector<int> tempFields;
        // The key and animal columns come first as parameters 1 and 2; copied fields follow from
        // parameter 3 in the destination's field order.
        QStringList columns{ts::quoteIdentifier(keyField), ts::quoteIdentifier(kAnimalID)};
        for (int i = 0; i < int(dest.fields.size()); ++i) {
            const QString name = dest.fields[i].name;
            if (name.compare(keyField, Qt::CaseInsensitive) == 0 || name.compare(kAnimalID, Qt::CaseInsensitive) == 0)
                continue;
            // Only data fields that are bound to a stored column are copied; any other field of
            // the temporary table is left out.
            if (ts::Field* f = temp->findField(name); f && f->kind() == ts::Field::Kind::Data && f->isBound()) {
                destFields.push_back(i);
                tempFields.push_back(f->index());
                columns << ts::quoteIdentifier(name);
            }
        }
        // A record nothing was entered into is no entry: it would give every animal a blank record.
        std::vector<QVariantList> records;
        for (int r = 0; r < temp->recordCount(); ++r) {
            QVariantList values;
            bool entered = false;
            for (size_t k = 0; k < tempFields.size(); ++k) {
                values << fitted(temp->valueAt(r, tempFields[k]), dest.fields[destFields[k]]);
                // The blank test is made on the fitted value, so a record is an entry as soon as
                // any copied field holds something.
                entered = entered || !blank(values.back());
            }
            if (entered)
                records.push_back(values);
        }
        if (records.empty())
            return askExitWithNothingApplied(info);

        const QStringList animals = selectedAnimalIDs();
        ProgressForAnimals progress(text(info.progressText), int(animals.size()));
        ts::Transaction transaction(herd);
        std::optional<qint64> next;
        QString prefix;
        // One key for every insert: 3 animals with 2 records need 6 keys.
        const qint64 rows = qint64(animals.size()) * qint64(records.size());
        // With no animals left in the list, no keys are taken and the insert loop never runs.
        if (rows > 0) {
            current = text(info.insertText);
            prefix = GetDatabasePrefix(DM_Livestock->dbCommon->name(), GetDatabaseDescription());
            // The counter update runs on the herd inside the same transaction. The result is the
            // first counter of the reserved block.
            next = TakeIDs(herd, prefix, rows, text(info.destTable), keyField);
            if (!next) {
                ShowError(current, kSource);
                throw Platform::SilentAbort();
            }
        }
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        // The table's stored name is quoted for the statement, and the column list and the
        // question marks have equal counts.
        ts::Statement insert(herd, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(ts::quoteIdentifier(herd.storedTableName(text(info.destTable))),
                                            columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        for (const QString& id : animals) {
            for (const QVariantList& record : records) {
                // Medical uses its own wording here; the other kinds reuse their save text.
                current = kind == QuickEntryKind::Medical
                              ? QStringLiteral("Error: cannot save the new medical records.")
                              : text(info.saveText);
                insert.reset();
                // The key is the database prefix followed by the zero-padded counter. A block
                // starting at 41 hands out 41 through 46 for 6 rows.
                insert.bind(1, prefix + RecordCounterText((*next)++));
                insert.bind(2, id);
                for (int k = 0; k < record.size(); ++k)
                    insert.bind(k + 3, record[k]);
                insert.execute();
            }
            // The progress bar steps once per animal, not once per record.
            progress.step();
        }
        transaction.commit();
        refreshIfOpen(QuickEntryScreenTable(kind));
        return true;
    });
}

QString PriceCalculationProblem(PriceCalculation calculation, const QVariant& weight, const QVariant& price,
                                const QVariant& pricePerWeight)
{
    // The purchase calculations check the purchase fields, and the selling calculations check the
    // selling fields.
    const bool purchase =
        calculation == PriceCalculation::PurchasePricePerWeight || calculation == PriceCalculation::PurchasePrice;
    const QString weightField = purchase ? QStringLiteral("Purchase Weight") : QStringLiteral("Selling Weight");
    if (QString problem = numberProblem(weightField, weight); !problem.isEmpty())
        return problem;
    if (calculation == PriceCalculation::PurchasePricePerWeight
        || calculation == PriceCalculation::SellingPricePerWeight) {
        // Weights below 0.001, such as 0.0005, count as zero because the per-weight price divides
        // by the weight.
        if (weight.toDouble() < 0.001)
            return QStringLiteral("The \"%1\" field cannot be zero.").arg(weightField);
        // A per-weight price needs the total price; a total price needs the per-weight price
        // instead.
        return numberProblem(purchase ? QStringLiteral("Purchase Price") : QStringLiteral("Selling Price"), price);
    }
    return numberProblem(purchase ? QStringLiteral("Purchase Price Per Weight")
                                  : QStringLiteral("Selling Price Per Weight"),
                         pricePerWeight);
}

double PriceCalculationResult(PriceCalculation calculation, double weight, double price, double pricePerWeight)
{
    // Assumes PriceCalculationProblem returned empty. For example, 500 / 250 gives 2, and 250 × 2
    // gives 500.
    if (calculation == PriceCalculation::PurchasePricePerWeight
        || calculation == PriceCalculation::SellingPricePerWeight)
        return price / weight;
    return weight * pricePerWeight;
}

void FillPickListDefaults(QuickEntryKind kind, const QString& column, const QVariantMap& chosen, ts::DataSet& record)
{
    // A record being browsed is never changed.
    if (!record.isEditing())
        return;
    // Fills only a blank field, and only from a non-blank list value, so typed values are never
    // overwritten.
    auto fillWhenBlank = [&](const char* field, const char* from) {
        ts::Field& f = record.fieldByName(text(field));
        if (blank(f.value()) && !blank(chosen.value(text(from))))
            f.setValue(chosen.value(text(from)));
    };
    if (kind == QuickEntryKind::Medical && column == QLatin1String("Medicine")) {
        ts::Field& cost = record.fieldByName(QStringLiteral("Unit_Cost"));
        // A unit cost of 0 counts as none and is replaced by the medicine's cost.
        if ((blank(cost.value()) || cost.asFloat() < 0.00001) && !blank(chosen.value(QStringLiteral("Unit_Cost"))))
            cost.setValue(chosen.value(QStringLiteral("Unit_Cost")));
        fillWhenBlank("Amount Units", "Units");
    } else if (kind == QuickEntryKind::Feed && column == QLatin1String("Type of Feed")) {
        fillWhenBlank("Unit Price", "Default Unit Price");
        fillWhenBlank("Amount Units", "Default Units");
    } else if (kind == QuickEntryKind::Expense && column == QLatin1String("Description of Expense")) {
        // A description without a cost of its own leaves a typed amount alone.
        if (!blank(chosen.value(QStringLiteral("CostPerAnimal"))))
            record.fieldByName(QStringLiteral("Amount")).setValue(chosen.value(QStringLiteral("CostPerAnimal")));
    }
}

bool ApplyMedicalRecords()
{
    // Each detail kind shares ApplyDetailRecords and differs only in the row of kKinds it reads.
    return ApplyDetailRecords(QuickEntryKind::Medical);
}

bool ApplyFeedRecords()
{
    return ApplyDetailRecords(QuickEntryKind::Feed);
}

bool ApplyTestRecords()
{
    return ApplyDetailRecords(QuickEntryKind::Test);
}

bool ApplyExpenseRecords()
{
    return ApplyDetailRecords(QuickEntryKind::Expense);
}
