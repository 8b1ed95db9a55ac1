// The Purchasing/Selling page: the four calculate buttons on both sides, the stop after a
// failed Save, and the Quick Entry button.
#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "screens/livestock/PurchaseSalePage.h"

#include "platform/tablestore/Query.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

// One row of the price table, run once per side; blank QVariants leave the field null, and
// perWeight picks both the button clicked and the field read back afterwards.
struct PriceCase {
    const char* tag;
    bool perWeight; // the "Price Per Weight" button, else the "Price" button
    QVariant weight, price, perWeight_;
    const char* message;  // %1 is the side ("Purchase" or "Selling"); nullptr: none
    QVariant expected;    // the computed field afterwards
    // When set, the message and expected values are not checked; the case instead needs the record
    // still in edit and a last message containing "cannot be negative".
    bool refused = false; // a negative value: the save before the division refuses it
};

} // namespace

// Each of the twelve cases runs on both sides, so there are 24 clicks, each on the same animal P1.
TEST_F(LivestockScreenTest, PriceButtonsOnBothSides)
{
    const QVariant blank;
    // Worked rows: Price Per Weight is price over weight, 1000 / 500 = 2 and 10 / 3 unrounded;
    // Price is weight times price per weight, 600 × 1.25 = 750 and 0 × 1.25 = 0. A weight of
    // 0.0005 counts as zero only for the division.
    const PriceCase cases[] = {
        {"price 1000 over weight 500 gives 2", true, 500, 1000, blank, nullptr, 2.0},
        {"unrounded division", true, 3, 10, blank, nullptr, 10.0 / 3},
        {"weight 0.0005 is refused as zero", true, 0.0005, 1000, blank, "The \"%1 Weight\" field cannot be zero.",
         blank},
        {"a negative weight is refused by the save", true, -4, 1000, blank, nullptr, blank, true},
        {"blank weight", true, blank, 1000, blank, "The \"%1 Weight\" field is blank.", blank},
        {"blank price", true, 500, blank, blank, "The \"%1 Price\" field is blank.", blank},
        {"a negative price is refused by the save", true, 10, -20, blank, nullptr, blank, true},
        {"weight 600 at 1.25 gives 750", false, 600, blank, 1.25, nullptr, 750.0},
        {"blank price per weight is named, not the weight", false, 600, blank, blank,
         "The \"%1 Price Per Weight\" field is blank.", blank},
        {"blank weight for the price", false, blank, blank, 1.25, "The \"%1 Weight\" field is blank.", blank},
        {"a zero weight is accepted for the price", false, 0, blank, 1.25, nullptr, 0.0},
        {"a negative weight is refused by the save before the price", false, -2, blank, 1.5, nullptr, blank, true},
    };
    addAnimal("P1");
    TfrmLivestockData& form = show();
    // The calculate buttons are clicked with the Purchasing/Selling page current, as a user would.
    form.pgctlMain()->setCurrentWidget(find("tbshtPurchasing_Selling"));
    for (const QString& side : {QStringLiteral("Purchase"), QStringLiteral("Selling")}) {
        for (const PriceCase& c : cases) {
            SCOPED_TRACE(side.toStdString() + ": " + c.tag);
            const QString weight = side + " Weight", price = side + " Price", perWeight = side + " Price Per Weight";
            // Each case starts its own edit; a passing case leaves the record in Browse and a
            // refused one cancels, so the next edit() always starts from a saved record.
            animals().edit();
            animals().fieldByName(weight).setValue(c.weight);
            animals().fieldByName(price).setValue(c.price);
            // All three fields are written on every case, blanks included, so a value computed by
            // the previous case cannot stand in for a blank in this one.
            animals().fieldByName(perWeight).setValue(c.perWeight_);
            // Kilograms and a price per pound: the units play no part.
            animals().fieldByName(side + " Weight Units").setValue("Kg");
            // Cleared per case so both the information list and lastText() belong to this click
            // alone.
            m_messages.clear();

            // For example "sbCalcSellingPrice" or "sbCalcPurchasePricePerWeight".
            const QString button = QStringLiteral("sbCalc") + side + (c.perWeight ? "PricePerWeight" : "Price");
            find<QToolButton>(button.toLatin1().constData())->click();

            if (c.refused) {
                // Nothing is divided: the record stays in edit with what was typed.
                EXPECT_NE(animals().state(), ts::DataSet::State::Browse);
                EXPECT_TRUE(m_messages.lastText().contains("cannot be negative"))
                    << m_messages.lastText().toStdString();
                // Discards the negative value typed, which is still in the edit buffer since
                // nothing was saved.
                animals().cancel();
                continue;
            }
            // This holds for the cases stopped by an information message too, such as a blank
            // weight: only a negative value keeps the record in edit.
            EXPECT_EQ(animals().state(), ts::DataSet::State::Browse); // saved before and after
            const QString result = c.perWeight ? perWeight : price;
            const QVariant stored = animals().fieldByName(result).value();
            // A null expectation means the computed field stays null, as after a blank weight or
            // the weight of 0.0005.
            if (c.expected.isNull()) {
                EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
            } else {
                EXPECT_DOUBLE_EQ(stored.toDouble(), c.expected.toDouble());
            }
            const QStringList info = m_messages.texts(Platform::MessageKind::Information);
            // Exactly one information message, with the side filled in, e.g. "The \"Selling
            // Weight\" field is blank."; the cases without a message need none at all.
            if (c.message)
                EXPECT_EQ(info, QStringList{QString::fromLatin1(c.message).arg(side)});
            else
                EXPECT_TRUE(info.isEmpty()) << info.join('|').toStdString();
        }
    }
}

TEST_F(LivestockScreenTest, PriceIsNeverWrittenWhenTheSaveBeforeItFails)
{
    // A saved animal that already has a weight and a price, so any Price Per Weight written to it
    // would be visible.
    const QString other = addAnimal("Other", {{"Purchase Weight", 500}, {"Purchase Price", 1000}});
    TfrmLivestockData& form = show();
    form.pgctlMain()->setCurrentWidget(find("tbshtPurchasing_Selling"));
    struct Case {
        const char* tag;
        bool cancelTheNewAnimal; // the answer to the blank tag question
    };
    for (const Case& c : {Case{"No: the new animal stays unsaved", false}, Case{"Yes: it is cancelled", true}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(animals().locate("Animal ID", other));
        // The new animal is started while Other is current; its Tag No is left blank, which is
        // what makes the save before the division ask a question.
        find<QToolButton>("sbNewLivestockRecord")->click();
        ASSERT_EQ(animals().state(), ts::DataSet::State::Insert);
        animals().fieldByName("Purchase Weight").setValue(10);
        animals().fieldByName("Purchase Price").setValue(50);
        m_messages.clear();
        // The queued answer is taken by the blank-tag question raised by the click.
        m_messages.queueAnswer(c.cancelTheNewAnimal);

        find<QToolButton>("sbCalcPurchasePricePerWeight")->click();

        // One question and no information message: the division's own messages never appear once
        // the save stops.
        EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 1);
        EXPECT_EQ(m_messages.count(Platform::MessageKind::Information), 0);
        if (!c.cancelTheNewAnimal) {
            EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
            EXPECT_TRUE(animals().fieldByName("Purchase Price Per Weight").isNull());
            // Only the "No" case still has an unposted insert to drop; after "Yes" it is already
            // gone.
            animals().cancel();
        }
        // Locating Other again checks the stored row, the one the division would have hit had it
        // run on the record current after the cancel.
        ASSERT_TRUE(animals().locate("Animal ID", other));
        EXPECT_TRUE(animals().fieldByName("Purchase Price Per Weight").isNull()) << "written into another animal";
    }
}

TEST_F(LivestockScreenTest, QuickEntryOpensPurchasingSellingAndReloadsTheAnimals)
{
    addAnimal("Q1");
    TfrmLivestockData& form = show();
    form.pgctlMain()->setCurrentWidget(find("tbshtPurchasing_Selling"));
    auto* page = find<TPurchaseSalePage>("tbshtPurchasing_Selling");
    QList<QuickEntryKind> kinds;
    // Replaces the page's hook, so no wizard opens; the lambda records which kind was asked for
    // and then changes every row in the table directly through SQL.
    page->showQuickEntry = [&](QuickEntryKind kind) {
        kinds << kind;
        // What the wizard's apply step does: the rows change underneath the screen.
        ts::Query update(animals().databaseName(), "UPDATE \"LivestockData\" SET \"Selling Price\" = 812.5");
        update.execSql();
        // Returning true reports the entry as applied.
        return true;
    };
    find<QPushButton>("bitbtnQuickEntryPurchasingSelling")->click();
    EXPECT_EQ(kinds, QList<QuickEntryKind>{QuickEntryKind::PurchasingSelling});
    // The screen's dataset shows 812.5 only if it reloads the table after the hook returns.
    EXPECT_DOUBLE_EQ(animals().fieldByName("Selling Price").asFloat(), 812.5);
}

TEST_F(LivestockScreenTest, PurchaseSalePageBindsItsFieldsAndLists)
{
    // The units and Sold To values let the bound label show data from the record.
    addAnimal("B1", {{"Purchase Weight Units", "Kg"}, {"Sold To", "Market"}});
    show();
    // DBText9 is bound to Purchase Weight Units, so it shows the "Kg" stored above.
    EXPECT_EQ(find<QLabel>("DBText9")->text(), "Kg");
    EXPECT_EQ(find<QToolButton>("sbPurchasedFromList")->toolTip(), "Edit the Purchasers list");
    EXPECT_EQ(find<QToolButton>("sbSoldToList")->toolTip(), "Edit the Sellers list");
    EXPECT_EQ(find<QToolButton>("sbCalcSellingPrice")->toolTip(), "Calculate the Selling Price");
}
