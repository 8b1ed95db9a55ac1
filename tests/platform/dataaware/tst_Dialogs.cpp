/*
 * Exercises the data-aware dialogs through their widgets. The Dialogs fixture adds the herd, opens
 * the livestock table on its tag index, binds it to a DataSource and points one FilterDialog at
 * that source. Most tests then drive the dialog's controls and read back the Tag No of each record
 * the table still shows. Modal runs use a zero-delay timer queued before execute(): it fires
 * inside the dialog's event loop, sets the controls and clicks OK. The calculator and font tests
 * build their dialogs on their own after testApplication().
 */
#include "tests/platform/dataaware/WidgetFixture.h"

#include "platform/dataaware/CalculatorDialog.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/FontDialog.h"
#include "platform/dataaware/SearchDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Platform;

class Dialogs : public WidgetFixture {
protected:
    // The herd is added before the table is opened, and the source gets its dataset before the
    // filter dialog is bound to it, so the dialog starts on an open table.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        addHerd();
        animals = table(QStringLiteral("LivestockData.DB"), QStringLiteral("SI_TagNo"));
        animals->open();
        source.setDataSet(animals.get());
        filter.setDataSource(&source);
    }
    // Walks the table from first to eof, which moves the cursor and lists only the records the
    // current filter lets through.
    QStringList tags()
    {
        QStringList out;
        for (animals->first(); !animals->eof(); animals->next())
            out << animals->value(QStringLiteral("Tag No")).toString();
        return out;
    }
    // Sets field, match mode and value as a user would. textEdited is emitted by hand because
    // setText alone does not emit it, so handlers tied to user edits still run.
    void type(const QString& field, const QString& value, FilterMatch m = FilterMatch::Anywhere)
    {
        filter.selectField(field);
        filter.matchButton(m)->setChecked(true);
        filter.valueEdit()->setText(value);
        emit filter.valueEdit()->textEdited(value);
    }

    std::unique_ptr<TS::Table> animals;
    DataSource source;
    FilterDialog filter;
};

TEST_F(Dialogs, FilterWithWildcardAndRange)
{
    filter.setDefaultField(QStringLiteral("Tag No"));
    filter.setDefaultMatch(FilterMatch::Exact);
    // Queued with zero delay, this runs once execute() has entered the dialog's event loop: it
    // checks that the defaults were applied, types a% and accepts.
    QTimer::singleShot(0, &filter, [this] {
        EXPECT_EQ(filter.currentField(), QStringLiteral("Tag No"));
        EXPECT_TRUE(filter.matchButton(FilterMatch::Exact)->isChecked());
        filter.valueEdit()->setText(QStringLiteral("a%"));
        emit filter.valueEdit()->textEdited(QStringLiteral("a%"));
        filter.okButton()->click();
    });
    EXPECT_TRUE(filter.execute());
    // Even in exact mode, a% keeps both A tags, so % acts as a wildcard here.
    EXPECT_EQ(tags(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));

    // A range on a second field narrows it further; both bounds inclusive.
    filter.selectField(QStringLiteral("Birth Weight"));
    filter.rangeFromEdit()->setText(QStringLiteral("80.5"));
    filter.rangeToEdit()->setText(QStringLiteral("91"));
    emit filter.rangeToEdit()->textEdited(QStringLiteral("91"));
    ASSERT_TRUE(filter.applyFilter());
    EXPECT_EQ(tags(), QStringList{QStringLiteral("A1")});
    // Two summary entries, because the earlier tag condition and the new weight range both stay in
    // force.
    EXPECT_EQ(filter.summaryList()->count(), 2);

    // Non-matching records of the tag condition keep the animals whose tag does not start with A.
    filter.setFilters({});
    type(QStringLiteral("Tag No"), QStringLiteral("A%"), FilterMatch::Exact);
    filter.nonMatchingBox()->setChecked(true);
    ASSERT_TRUE(filter.applyFilter());
    // Of the four animals A1, A2, B7 and C3, only the two outside A% remain.
    EXPECT_EQ(tags(), (QStringList{QStringLiteral("B7"), QStringLiteral("C3")}));

    filter.clearFilter();
    EXPECT_EQ(tags().size(), 4);
    EXPECT_FALSE(animals->isFiltered());
    // Nothing was recorded by the fixture's recorder over the whole sequence.
    EXPECT_TRUE(recorder.recorded().isEmpty());
}

// An ampersand in a label marks the access key of the control beside it: no label shows one
// as a letter ("&Fields:").
TEST_F(Dialogs, FilterLabelsLeadToTheirControls)
{
    // Requiring at least two marked labels keeps the loop from passing when no label has an
    // ampersand at all.
    int marked = 0;
    for (QLabel* label : filter.findChildren<QLabel*>()) {
        if (!label->text().contains(QLatin1Char('&')))
            continue;
        ++marked;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    EXPECT_GE(marked, 2);
}

TEST_F(Dialogs, FilterValuesAreBoundAndBadOnesRefused)
{
    // The quotes and filter words stay inside one literal, so no tag matches rather than every
    // tag.
    type(QStringLiteral("Tag No"), QStringLiteral("x' or 1=1 or [Tag No] like '%"), FilterMatch::Exact);
    ASSERT_TRUE(filter.applyFilter());
    EXPECT_TRUE(tags().isEmpty());

    type(QStringLiteral("Date of Birth"), QStringLiteral("2/30/2003"));
    // An impossible date makes applyFilter return false and report one error naming both value and
    // field.
    EXPECT_FALSE(filter.applyFilter());
    EXPECT_EQ(recorder.errors(),
              QStringList{QStringLiteral("\"2/30/2003\" is not a valid date for the field \"Date of Birth\".")});

    filter.setFilters({});
    // The or joins a date bound with a null test, so animals without a birth date can pass
    // alongside the later-born ones.
    type(QStringLiteral("Date of Birth"), QStringLiteral(">= 1/1/04 or null"));
    ASSERT_TRUE(filter.applyFilter());
    EXPECT_EQ(tags(), (QStringList{QStringLiteral("B7"), QStringLiteral("C3")}));
}

TEST_F(Dialogs, FilterKeepsTheDatasetsOwnFilterUnderneath)
{
    // This dataset filter on its own keeps A1 and A2, as the check after clearing shows.
    animals->setFilter(QStringLiteral("[Birth Weight] > 70"));
    animals->setFiltered(true);
    type(QStringLiteral("Tag No"), QStringLiteral("2"));
    ASSERT_TRUE(filter.applyFilter());
    // The dialog's condition is added on top of the dataset's, so only A2 satisfies both.
    EXPECT_EQ(tags(), QStringList{QStringLiteral("A2")});
    filter.clearFilter();
    EXPECT_EQ(tags(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    // Clearing removes only the dialog's condition, and the dataset's own filter stays active.
    EXPECT_TRUE(animals->isFiltered());
}

// The screens prepare the dialog on their data before every run: the next run still shows the
// conditions in force, and Clear All with OK shows every animal again. A filter set on the
// dataset by others meanwhile starts the dialog afresh on top of it.
TEST_F(Dialogs, FilterOfAnEarlierRunIsShownAndCleared)
{
    // Rebinds the dialog to the source before each run, as the screens do, drives one modal run
    // and returns execute()'s result.
    const auto run = [this](const std::function<void()>& inDialog) {
        filter.setDataSource(&source);
        QTimer::singleShot(0, &filter, [this, inDialog] {
            inDialog();
            filter.okButton()->click();
        });
        return filter.execute();
    };
    ASSERT_TRUE(run([this] { type(QStringLiteral("Tag No"), QStringLiteral("A"), FilterMatch::Start); }));
    EXPECT_EQ(tags(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    int shown = -1;
    ASSERT_TRUE(run([this, &shown] {
        shown = int(filter.filters().size());
        filter.clearButton()->click();
    }));
    // The second run showed the single condition left by the first run.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(tags().size(), 4);
    EXPECT_FALSE(animals->isFiltered());

    ASSERT_TRUE(run([this] { type(QStringLiteral("Tag No"), QStringLiteral("A"), FilterMatch::Start); }));
    animals->setFilter(QStringLiteral("[Birth Weight] > 70"));
    animals->setFiltered(true);
    // The dataset's filter was replaced from outside, so this run starts with no conditions and
    // the table keeps what the weight filter allows.
    ASSERT_TRUE(run([this, &shown] { shown = int(filter.filters().size()); }));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(tags(), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
}

TEST_F(Dialogs, SearchMovesTheTableOnlyOnOk)
{
    // A second cursor on the same table, given to the dialog as its shadow table.
    auto shadow = table(QStringLiteral("LivestockData.DB"), QStringLiteral("SI_TagNo"));
    SearchDialog search;
    search.setSearchTable(animals.get());
    search.setShadowSearchTable(shadow.get());
    search.setSearchField(QStringLiteral("Tag No"));
    int inits = 0;
    QObject::connect(&search, &SearchDialog::initDialog, [&] { ++inits; });
    QTimer::singleShot(0, &search, [&] {
        EXPECT_TRUE(search.incrementalSearch(QStringLiteral("b")));
        // The search found b, but the real table's cursor stays on A1 while the dialog is open.
        EXPECT_EQ(animals->value(QStringLiteral("Tag No")).toString(), QStringLiteral("A1"));
        search.okButton()->click();
    });
    EXPECT_TRUE(search.execute());
    EXPECT_EQ(inits, 1);
    // Only after OK does the searched table move to the found record.
    EXPECT_EQ(animals->value(QStringLiteral("Tag No")).toString(), QStringLiteral("B7"));
    EXPECT_GE(search.searchByBox()->count(), 2);
}

TEST(CalculatorDialog, KeysAndOk)
{
    testApplication();
    CalculatorDialog calc;
    // 12 * 3 = should leave 36 on the display.
    for (const char* k : {"1", "2", "*", "3", "="})
        calc.keyButton(QString::fromLatin1(k))->click();
    EXPECT_EQ(calc.displayText(), QStringLiteral("36"));
    // Keys typed at the dialog work too: /4 then Return divides 36 by 4.
    QTest::keyClicks(&calc, QStringLiteral("/4"));
    QTest::keyClick(&calc, Qt::Key_Return);
    EXPECT_EQ(calc.displayText(), QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(calc.value(), 9.0);
}

TEST(FontDialog, ApplyHandsOverTheFontAndSizesStayInRange)
{
    testApplication();
    FontDialog dialog;
    QFont start = dialog.font();
    // 30 points lies above the offered sizes, so it is clamped to 20 while bold is kept.
    start.setPointSize(30);
    start.setBold(true);
    dialog.setCurrentFont(start);
    EXPECT_EQ(dialog.currentFont().pointSize(), 20); // largest size offered
    EXPECT_TRUE(dialog.currentFont().bold());
    EXPECT_EQ(dialog.sizeList()->count(), 13); // 8 to 20

    QList<QFont> applied;
    // Collects every font that applied emits, ignoring the colour.
    QObject::connect(&dialog, &FontDialog::applied, [&](const QFont& f, const QColor&) { applied << f; });
    dialog.sizeList()->setCurrentRow(2); // 10
    dialog.underlineBox()->setChecked(true);
    dialog.applyButton()->click();
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.first().pointSize(), 10);
    EXPECT_TRUE(applied.first().underline());
    // Apply only hands the font over and does not accept the dialog.
    EXPECT_FALSE(dialog.isVisible() && dialog.result() == QDialog::Accepted);
}

TEST(FontDialog, KeepsTheFamilyGivenUntilTheUserPicksAnother)
{
    testApplication();
    FontDialog dialog;
    // A family the system lacks shows as its substitute but is handed back as given.
    dialog.setCurrentFont(QFont(QStringLiteral("No Such Family Xyz"), 9));
    EXPECT_EQ(dialog.currentFont().family(), QStringLiteral("No Such Family Xyz"));
    // A family picked in the box is the one handed back.
    const QString picked = QFontInfo(QFont(QStringLiteral("DejaVu Sans"))).family();
    dialog.familyBox()->setCurrentFont(QFont(picked));
    EXPECT_EQ(dialog.currentFont().family(), picked);

    // "&Color:" marks an access key of the colour box: the label has the box as buddy.
    QLabel* colorLabel = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == QStringLiteral("&Color:"))
            colorLabel = label;
    ASSERT_NE(colorLabel, nullptr);
    // The buddy is looked up by its object name, cbFontColor.
    EXPECT_EQ(colorLabel->buddy(), dialog.findChild<QComboBox*>(QStringLiteral("cbFontColor")));
}
