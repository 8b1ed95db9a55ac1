/*
 * Tests the data-aware controls against a live dataset. Each control is bound through a DataSource
 * to one field and shows the current record. What the user types goes into the record buffer,
 * putting the dataset into Edit or Insert. Text that does not parse as the field's kind is refused
 * with a message naming the field, the field keeps its value, and the focus stays until the text
 * is corrected or escaped. Lookup combos fill from a second table; values are checked through the
 * dataset and, after post, through a separate read of the table.
 */
#include "tests/platform/dataaware/WidgetFixture.h"

#include "platform/dataaware/DBCheckBox.h"
#include "platform/dataaware/DBComboBox.h"
#include "platform/dataaware/DBDateEdit.h"
#include "platform/dataaware/DBEdit.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DBMemo.h"
#include "platform/dataaware/DBText.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/EmptyListCheck.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Platform;

// Opens the animals on the tag index, so the first record is A1 and next goes through A2, B7 and
// C3. Each control in these tests binds to this one source.
class Controls : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        addHerd();
        animals = table(QStringLiteral("LivestockData.DB"), QStringLiteral("SI_TagNo"));
        animals->open();
        source.setDataSet(animals.get());
    }
    std::unique_ptr<TS::Table> animals;
    DataSource source;
};

TEST_F(Controls, EditTypesIntoTheFieldPostsAndFollowsTheRecord)
{
    DBEdit tag;
    tag.setDataSource(&source);
    tag.setDataField(QStringLiteral("Tag No"));
    DBText label;
    label.setDataSource(&source);
    label.setDataField(QStringLiteral("Tag No"));
    EXPECT_EQ(tag.text(), QStringLiteral("A1"));
    // The edit takes its maximum length from the field's size, 30 for Tag No.
    EXPECT_EQ(tag.maxLength(), 30);

    // One key puts the dataset into Edit and writes the buffer before any post, and the label
    // bound to the same field shows the unposted value.
    QTest::keyClicks(&tag, QStringLiteral("x"));
    EXPECT_EQ(animals->state(), TS::DataSet::State::Edit);
    EXPECT_EQ(animals->value(QStringLiteral("Tag No")).toString(), QStringLiteral("A1x"));
    EXPECT_EQ(label.text(), QStringLiteral("A1x")); // other controls follow the buffer
    animals->post();
    // Reads through a separate dataset, so this checks what post wrote to the table.
    EXPECT_EQ(stored(QStringLiteral("1"), QStringLiteral("Tag No")).toString(), QStringLiteral("A1x"));

    animals->next();
    EXPECT_EQ(tag.text(), QStringLiteral("A2"));
    EXPECT_EQ(label.text(), QStringLiteral("A2"));

    // Cancel shows the record as stored again.
    QTest::keyClicks(&tag, QStringLiteral("zz"));
    animals->cancel();
    EXPECT_EQ(tag.text(), QStringLiteral("A2"));
    // No message was raised at any step.
    EXPECT_TRUE(recorder.recorded().isEmpty());
}

// A label kept at its room shows each record's text without laying out its parent again;
// a text too long for the room widens it.
TEST_F(Controls, TextKeptAtItsRoomDoesNotLayOutItsParent)
{
    QWidget bar;
    auto* layout = new QHBoxLayout(&bar);
    auto* label = new DBText(&bar);
    label->setMinimumSize(60, 0);
    layout->addWidget(label);
    layout->addStretch();
    label->setDataSource(&source);
    label->setDataField(QStringLiteral("Tag No"));
    // The room is set from the sample text, and the size read after the first layout becomes the
    // width every later record must fit in.
    label->keepRoomFor(QStringLiteral("WWW"));
    bar.show();
    // Lets the first layout finish before the label's size is taken as its room.
    QCoreApplication::processEvents();
    const QSize room = label->size();
    EXPECT_GE(room.width(), 60);

    // Counts LayoutRequest events reaching the parent, which a label changing its size hint would
    // cause.
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            count += e->type() == QEvent::LayoutRequest;
            // Returning false lets every event go on to the bar.
            return false;
        }
    } requests;
    bar.installEventFilter(&requests);
    animals->next();
    QCoreApplication::processEvents();
    EXPECT_EQ(label->text(), QStringLiteral("A2"));
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(label->size(), room);

    animals->edit();
    // A text wider than the room must widen the label to at least the width its font needs.
    animals->setValue(QStringLiteral("Tag No"), QStringLiteral("A tag much wider than the room kept"));
    QCoreApplication::processEvents();
    EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    animals->cancel();
}

TEST_F(Controls, NumberEditWritesNumbersAndShowsTheDisplayFormat)
{
    // With #,##0.00, A1's 80.5 shows as 80.50, while typing writes a number and not the formatted
    // text.
    animals->fieldByName(QStringLiteral("Birth Weight")).setDisplayFormat(QStringLiteral("#,##0.00"));
    DBEdit weight;
    weight.setDataSource(&source);
    weight.setDataField(QStringLiteral("Birth Weight"));
    EXPECT_EQ(weight.text(), QStringLiteral("80.50"));

    weight.selectAll();
    QTest::keyClicks(&weight, QStringLiteral("1234.5"));
    EXPECT_DOUBLE_EQ(animals->value(QStringLiteral("Birth Weight")).toDouble(), 1234.5);
    weight.selectAll();
    // Deleting all the text stores a null, not zero.
    QTest::keyClick(&weight, Qt::Key_Delete);
    EXPECT_TRUE(animals->fieldByName(QStringLiteral("Birth Weight")).isNull());
    // The same holds after a value was typed earlier in the same edit.
    QTest::keyClicks(&weight, QStringLiteral("1234.5"));
    weight.selectAll();
    QTest::keyClick(&weight, Qt::Key_Delete);
    EXPECT_TRUE(animals->fieldByName(QStringLiteral("Birth Weight")).isNull());
    animals->post();
    // The posted field reads back as an invalid QVariant, that is, empty.
    EXPECT_FALSE(stored(QStringLiteral("1"), QStringLiteral("Birth Weight")).isValid());
}

// A number typed with a letter or a decimal comma in it is refused whole, naming the field:
// never the digits of it ("5o5" is no 55), and the field keeps what it held before the typing.
// Leaving the edit says so; a save made without leaving it says so too.
TEST_F(Controls, ANumberIsTakenWholeOrRefusedNamingTheField)
{
    animals->fieldByName(QStringLiteral("Birth Weight")).setDisplayFormat(QStringLiteral("#,##0.00"));
    QWidget window;
    DBEdit weight(&window);
    weight.setDataSource(&source);
    weight.setDataField(QStringLiteral("Birth Weight"));
    // A second control to take the focus, so leaving the edit can be tested.
    QLineEdit other(&window);
    other.move(0, 40);
    window.show();
    window.activateWindow();
    // Focus changes reach widgets only in the active window, so the leave cases need it active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* typed;
        const char* refusal; // nullptr: taken
        double stored;
        bool leave; // leave the edit (else the record is posted while typing)
    };
    // 5o5 and 1,5 are refused when the focus leaves. 12a is refused when post is tried while still
    // typing, which throws Abort. $1,234.50 is taken whole as 1234.5.
    const Case cases[] = {
        {"5o5", "\"5o5\" is not a valid number for the field \"Birth Weight\".", 80.5, true},
        {"1,5", "\"1,5\" is not a valid number for the field \"Birth Weight\".", 80.5, true},
        {"12a", "\"12a\" is not a valid number for the field \"Birth Weight\".", 80.5, false},
        {"$1,234.50", nullptr, 1234.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts from A1 as stored with nothing recorded, so one case's refusal cannot
        // carry over to the next.
        animals->cancel();
        animals->first();
        recorder.clear();
        weight.setFocus();
        weight.selectAll();
        QTest::keyClicks(&weight, QString::fromLatin1(c.typed));
        // The edit keeps every typed character, including the refused letter.
        EXPECT_EQ(weight.text(), QString::fromLatin1(c.typed)) << "nothing typed is dropped";
        if (c.leave) {
            other.setFocus();
            QApplication::processEvents();
        } else if (c.refusal) {
            EXPECT_THROW(animals->post(), TS::Abort) << "the record is not posted";
        } else {
            animals->post();
        }
        EXPECT_DOUBLE_EQ(animals->value(QStringLiteral("Birth Weight")).toDouble(), c.stored);
        if (c.refusal)
            EXPECT_EQ(recorder.errors(), QStringList{QString::fromLatin1(c.refusal)});
        else
            EXPECT_TRUE(recorder.errors().isEmpty());
        // Escape ends each case by putting the stored value back into the edit.
        QTest::keyClick(&weight, Qt::Key_Escape);
    }
    animals->cancel();
}

// Refused text is not left behind: Tab, a click on another control and a save made from a
// button each say why once and bring the focus back to the text, selected, the record still
// in edit; what is typed next goes into the same field. Escape shows the field as stored and
// lets the focus go.
TEST_F(Controls, RefusedTextKeepsTheFocusUntilCorrectedOrEscaped)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* dob = new DBDateEdit(&window);
    auto* weight = new DBEdit(&window);
    auto* units = new DBEdit(&window);
    auto* save = new QPushButton(QStringLiteral("Save"), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{dob, weight, units, save})
        layout->addWidget(w);
    dob->setDataSource(&source);
    dob->setDataField(QStringLiteral("Date of Birth"));
    weight->setDataSource(&source);
    weight->setDataField(QStringLiteral("Birth Weight"));
    units->setDataSource(&source);
    units->setDataField(QStringLiteral("Birth Weight Units"));
    // Save posts under runGuarded; the Save cases expect the refusal raised by post to show up
    // once in the recorder rather than escape the click.
    QObject::connect(save, &QPushButton::clicked, [&] { runGuarded("save", [&] { animals->post(); }); });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // The three ways of leaving the edit that the cases try.
    enum class MoveOn { Tab, Click, Save };
    struct Case {
        const char* tag;
        QLineEdit* edit;
        const char* typed;
        MoveOn how;
        const char* corrected;
        const char* field;
        QVariant value;
    };
    const QString dateRefusal = QStringLiteral("\"3/1/2o26\" is not a valid date for the field \"Date of Birth\".");
    const QString numberRefusal = QStringLiteral("\"5o5\" is not a valid number for the field \"Birth Weight\".");
    // The date cases type into the line edit inside the date control; the o in 2o26 is a letter,
    // and the corrected 3/1/2026 stores 1 March 2026.
    const Case cases[] = {
        {"date, Tab", dob->lineEdit(), "3/1/2o26", MoveOn::Tab, "3/1/2026", "Date of Birth", QDate(2026, 3, 1)},
        {"date, click", dob->lineEdit(), "3/1/2o26", MoveOn::Click, "3/1/2026", "Date of Birth", QDate(2026, 3, 1)},
        {"date, Save", dob->lineEdit(), "3/1/2o26", MoveOn::Save, "3/1/2026", "Date of Birth", QDate(2026, 3, 1)},
        {"number, Tab", weight, "5o5", MoveOn::Tab, "505", "Birth Weight", 505.0},
        {"number, click", weight, "5o5", MoveOn::Click, "505", "Birth Weight", 505.0},
        {"number, Save", weight, "5o5", MoveOn::Save, "505", "Birth Weight", 505.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        animals->cancel();
        animals->first();
        // The value before typing, which a refusal must leave in place.
        const QVariant before = animals->value(QString::fromLatin1(c.field));
        recorder.clear();
        c.edit->setFocus();
        c.edit->selectAll();
        QTest::keyClicks(c.edit, QString::fromLatin1(c.typed));
        switch (c.how) {
        case MoveOn::Tab:
            QTest::keyClick(c.edit, Qt::Key_Tab);
            break;
        case MoveOn::Click:
            QTest::mouseClick(units, Qt::LeftButton);
            break;
        case MoveOn::Save:
            QTest::mouseClick(save, Qt::LeftButton);
            break;
        }
        // Lets any queued focus change run before checking where the focus ended.
        QApplication::processEvents();
        // After each move: the focus is back on the edit with the typed text selected, so the next
        // keys replace it. There is one message, the record stays in Edit and the field is
        // unchanged.
        EXPECT_EQ(QApplication::focusWidget(), c.edit);
        EXPECT_EQ(c.edit->selectedText(), QString::fromLatin1(c.typed));
        EXPECT_EQ(recorder.errors(), QStringList{c.edit == weight ? numberRefusal : dateRefusal});
        EXPECT_EQ(animals->state(), TS::DataSet::State::Edit);
        EXPECT_EQ(animals->value(QString::fromLatin1(c.field)), before);

        // The corrected text replaces the selection, and this time Tab lets the focus go.
        QTest::keyClicks(c.edit, QString::fromLatin1(c.corrected));
        QTest::keyClick(c.edit, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_NE(QApplication::focusWidget(), c.edit);
        EXPECT_EQ(animals->value(QString::fromLatin1(c.field)), c.value);
        animals->post();
        EXPECT_EQ(stored(QStringLiteral("1"), QString::fromLatin1(c.field)), c.value);
        // The recorder still holds only the first refusal, so the correction raised nothing.
        EXPECT_EQ(recorder.errors(), QStringList{c.edit == weight ? numberRefusal : dateRefusal})
            << "nothing more is said";
    }

    // Escape: the stored value again, and the focus may go.
    recorder.clear();
    weight->setFocus();
    weight->selectAll();
    QTest::keyClicks(weight, QStringLiteral("5o5"));
    QTest::keyClick(weight, Qt::Key_Escape);
    // 505 is what the last case stored, so Escape shows the stored value and not the text from
    // before the typing.
    EXPECT_EQ(weight->text(), QStringLiteral("505"));
    QTest::keyClick(weight, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), units);
    animals->post();
    // No message, since Escape dropped the refused text before Tab.
    EXPECT_TRUE(recorder.errors().isEmpty());
}

TEST_F(Controls, ReadOnlyFieldsAndDatasetsCannotBeTyped)
{
    // A read-only field makes the bound edit read-only, so typing leaves the dataset in Browse.
    animals->fieldByName(QStringLiteral("Tag No")).setReadOnly(true);
    DBEdit tag;
    tag.setDataSource(&source);
    tag.setDataField(QStringLiteral("Tag No"));
    EXPECT_TRUE(tag.isReadOnly());
    QTest::keyClicks(&tag, QStringLiteral("q"));
    EXPECT_EQ(animals->state(), TS::DataSet::State::Browse);

    DBEdit unbound;
    unbound.setDataSource(&source);
    // A field the dataset lacks also leaves the edit read-only.
    unbound.setDataField(QStringLiteral("No Such Field"));
    EXPECT_TRUE(unbound.isReadOnly());
}

TEST_F(Controls, DateEditReadsTwoDigitYearsAndClearsToEmpty)
{
    DBDateEdit dob;
    dob.setDataSource(&source);
    dob.setDataField(QStringLiteral("Date of Birth"));
    // Dates show as month/day/year without leading zeros.
    EXPECT_EQ(dob.lineEdit()->text(), QStringLiteral("3/1/2003"));

    dob.lineEdit()->selectAll();
    // Two-digit years split between 49 and 50: 49 reads as 2049 and 50 as 1950.
    QTest::keyClicks(dob.lineEdit(), QStringLiteral("7/4/49"));
    EXPECT_EQ(animals->fieldByName(QStringLiteral("Date of Birth")).asDate(), QDate(2049, 7, 4));
    dob.lineEdit()->selectAll();
    QTest::keyClicks(dob.lineEdit(), QStringLiteral("7/4/50"));
    EXPECT_EQ(animals->fieldByName(QStringLiteral("Date of Birth")).asDate(), QDate(1950, 7, 4));

    // Cleared: stored as empty.
    dob.lineEdit()->selectAll();
    QTest::keyClick(dob.lineEdit(), Qt::Key_Delete);
    EXPECT_TRUE(animals->fieldByName(QStringLiteral("Date of Birth")).isNull());
    animals->post();
    EXPECT_FALSE(stored(QStringLiteral("1"), QStringLiteral("Date of Birth")).isValid());

    // The calendar's choice and its Clear.
    animals->next();
    // chooseDate writes the date as a calendar pick would and returns true; an invalid QDate
    // clears the field.
    EXPECT_TRUE(dob.chooseDate(QDate(2010, 12, 24)));
    EXPECT_EQ(dob.lineEdit()->text(), QStringLiteral("12/24/2010"));
    animals->post();
    EXPECT_EQ(stored(QStringLiteral("2"), QStringLiteral("Date of Birth")).toDate(), QDate(2010, 12, 24));
    EXPECT_TRUE(dob.chooseDate(QDate()));
    animals->post();
    EXPECT_FALSE(stored(QStringLiteral("2"), QStringLiteral("Date of Birth")).isValid());
}

// The calendar drops down on the field's date (today when empty); its day, Today and Clear
// write the field and close it.
TEST_F(Controls, DateEditCalendarOpensOnTheDateAndWritesTheChoice)
{
    QWidget window;
    auto* dob = new DBDateEdit(&window);
    dob->setDataSource(&source);
    dob->setDataField(QStringLiteral("Date of Birth"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QFrame* popup = nullptr;
    // Clicks the calendar button, takes the calendar's parent frame as the popup, and returns
    // whether that popup is showing.
    const auto dropDown = [&] {
        QTest::mouseClick(dob->findChild<QToolButton*>(QStringLiteral("btnCalendar")), Qt::LeftButton);
        popup = qobject_cast<QFrame*>(dob->calendar()->parentWidget());
        return popup && popup->isVisible();
    };

    ASSERT_TRUE(dropDown());
    EXPECT_EQ(dob->calendar()->selectedDate(), QDate(2003, 3, 1));
    // Emitting activated stands for a day picked in the calendar.
    emit dob->calendar()->activated(QDate(2004, 5, 6));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(animals->fieldByName(QStringLiteral("Date of Birth")).asDate(), QDate(2004, 5, 6));

    // Each popup button is found by its object name.
    const struct {
        const char* tag;
        const char* button;
        QDate written;
    } cases[] = {
        {"Clear empties the field", "btnClear", QDate()},
        {"Today writes today", "btnToday", QDate::currentDate()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(dropDown()) << c.tag;
        QTest::mouseClick(popup->findChild<QPushButton*>(QString::fromLatin1(c.button)), Qt::LeftButton);
        EXPECT_FALSE(popup->isVisible()) << c.tag;
        EXPECT_EQ(animals->fieldByName(QStringLiteral("Date of Birth")).asDate(), c.written) << c.tag;
    }
    // With the field empty, the calendar opens on today's date.
    animals->fieldByName(QStringLiteral("Date of Birth")).clear();
    ASSERT_TRUE(dropDown());
    EXPECT_EQ(dob->calendar()->selectedDate(), QDate::currentDate());
    animals->cancel();
}

TEST_F(Controls, DateEditRefusesTextThatIsNoDate)
{
    DBDateEdit dob;
    dob.setDataSource(&source);
    dob.setDataField(QStringLiteral("Date of Birth"));
    dob.lineEdit()->selectAll();
    QTest::keyClicks(dob.lineEdit(), QStringLiteral("2/30/2003"));
    // 2/30 is no day, so the field keeps the stored 3/1/2003 of A1.
    EXPECT_EQ(animals->fieldByName(QStringLiteral("Date of Birth")).asDate(), QDate(2003, 3, 1));
}

TEST_F(Controls, CheckBoxStoresYAndN)
{
    DBCheckBox twin(QStringLiteral("Twin"));
    twin.setDataSource(&source);
    twin.setDataField(QStringLiteral("Twin"));
    // A1 was added with Twin N, which shows unticked; clicking writes Y.
    EXPECT_FALSE(twin.isChecked());
    twin.click();
    EXPECT_TRUE(twin.isChecked());
    EXPECT_EQ(animals->value(QStringLiteral("Twin")).toString(), QStringLiteral("Y"));
    animals->post();
    EXPECT_EQ(stored(QStringLiteral("1"), QStringLiteral("Twin")).toString(), QStringLiteral("Y"));
    animals->next(); // A2 is a twin
    EXPECT_TRUE(twin.isChecked());
    twin.click();
    animals->post();
    EXPECT_EQ(stored(QStringLiteral("2"), QStringLiteral("Twin")).toString(), QStringLiteral("N"));
    animals->last(); // C3: no flag set stays unticked
    animals->edit();
    // A null Twin also shows unticked.
    animals->setValue(QStringLiteral("Twin"), QVariant());
    EXPECT_FALSE(twin.isChecked());
}

TEST_F(Controls, ComboWithFixedItemsAndCodedItems)
{
    DBComboBox units;
    units.setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
    units.setDataSource(&source);
    units.setDataField(QStringLiteral("Birth Weight Units"));
    // A1 has no units stored, so no item is current.
    EXPECT_EQ(units.currentIndex(), -1);
    units.setCurrentIndex(1);
    // The test emits activated, the signal a user's pick sends, for the item's text to be written.
    emit units.activated(1);
    EXPECT_EQ(animals->value(QStringLiteral("Birth Weight Units")).toString(), QStringLiteral("Kg"));
    animals->post();

    DBComboBox sex;
    // Coded items show a description but store the code, so Female stores F.
    sex.addCodedItem(QStringLiteral("Female"), QStringLiteral("F"));
    sex.addCodedItem(QStringLiteral("Steer"), QStringLiteral("S"));
    sex.setDataSource(&source);
    sex.setDataField(QStringLiteral("Twin")); // any one-letter field will do
    emit sex.activated(0);
    EXPECT_EQ(animals->value(QStringLiteral("Twin")).toString(), QStringLiteral("F"));
    EXPECT_EQ(sex.currentText(), QStringLiteral("Female"));
}

TEST_F(Controls, MemoWritesAsTyped)
{
    DBMemo comments;
    comments.setDataSource(&source);
    comments.setDataField(QStringLiteral("Comments"));
    QTest::keyClicks(&comments, QStringLiteral("calm"));
    // Return in the memo adds a line break, stored as a bare \n.
    QTest::keyClick(&comments, Qt::Key_Return);
    QTest::keyClicks(&comments, QStringLiteral("cow"));
    animals->post();
    EXPECT_EQ(stored(QStringLiteral("1"), QStringLiteral("Comments")).toString(), QStringLiteral("calm\ncow"));
}

// Binds the combo to the animals' Colour field, listing the colour table's Colour and Score
// columns and taking its Colour value.
class LookupCombo : public Controls {
protected:
    void SetUp() override
    {
        Controls::SetUp();
        colours = table(QStringLiteral("ColourList.DB"));
        combo.setDataSource(&source);
        combo.setDataField(QStringLiteral("Colour"));
        combo.setLookupField(QStringLiteral("Colour"));
        combo.setColumns({{QStringLiteral("Colour"), 15, {}}, {QStringLiteral("Score"), 6, {}}});
        combo.setLookupTable(colours.get());
    }
    std::unique_ptr<TS::Table> colours;
    DBLookupCombo combo;
};

TEST_F(LookupCombo, ChoosingARowStoresItAndLeavesTheListOnIt)
{
    addColour(QStringLiteral("c1"), QStringLiteral("Black"), 3);
    addColour(QStringLiteral("c2"), QStringLiteral("Red"), 1);
    // The colours table is opened only after its rows are added.
    colours->open();
    int closeUps = 0;
    bool lastChosen = false;
    // closeUp passes whether a row was chosen; the handler checks that the lookup table already
    // stands on that row when it runs.
    QObject::connect(&combo, &DBLookupCombo::closeUp, [&](bool chosen) {
        ++closeUps;
        lastChosen = chosen;
        // What a close-up handler reads: the list row matches the combo's text.
        EXPECT_EQ(colours->value(QStringLiteral("Colour")).toString(), combo.text());
    });

    ASSERT_TRUE(combo.showDropDown());
    ASSERT_EQ(combo.listView()->model()->rowCount(), 2);
    ASSERT_EQ(combo.listView()->model()->columnCount(), 2);
    EXPECT_EQ(combo.listView()->model()->index(1, 1).data().toString(), QStringLiteral("1"));
    // Row 1 is Red, score 1; closing with true takes the current row.
    combo.listView()->setCurrentIndex(combo.listView()->model()->index(1, 0));
    combo.closeDropDown(true);
    EXPECT_EQ(closeUps, 1);
    EXPECT_TRUE(lastChosen);
    EXPECT_EQ(combo.text(), QStringLiteral("Red"));
    // The lookup table is left on the chosen row, record number 1.
    EXPECT_EQ(colours->recNo(), 1);
    animals->post();
    EXPECT_EQ(stored(QStringLiteral("1"), QStringLiteral("Colour")).toString(), QStringLiteral("Red"));

    // Typing completes from the list; a text it does not hold is reported.
    QStringList notInList;
    QObject::connect(&combo, &DBLookupCombo::notInList, [&](const QString& t) { notInList << t; });
    combo.lineEdit()->clear();
    // Typing bl completes to black: the typed letters keep their case and the rest comes from
    // Black. When editing ends, the field gets the list's own spelling, Black.
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("bl"));
    EXPECT_EQ(combo.text(), QStringLiteral("black")); // typed text kept, the rest completed
    emit combo.lineEdit()->editingFinished();
    EXPECT_EQ(animals->value(QStringLiteral("Colour")).toString(), QStringLiteral("Black"));
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Green"));
    // In the default style, a text not in the list is reported through notInList and still written
    // to the field.
    emit combo.lineEdit()->editingFinished();
    EXPECT_EQ(notInList, QStringList{QStringLiteral("Green")});
    EXPECT_EQ(animals->value(QStringLiteral("Colour")).toString(), QStringLiteral("Green"));

    // Dropping down on typing: the keys go on into the text, Enter takes the row.
    combo.setDropDownOnTyping(true);
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("r"));
    ASSERT_TRUE(combo.isDroppedDown());
    // The dropped list now has the focus, so the next keys go to it and still extend the text.
    QTest::keyClicks(combo.listView(), QStringLiteral("e"));
    EXPECT_EQ(combo.text(), QStringLiteral("red"));
    QTest::keyClick(combo.listView(), Qt::Key_Return);
    EXPECT_FALSE(combo.isDroppedDown());
    EXPECT_EQ(animals->value(QStringLiteral("Colour")).toString(), QStringLiteral("Red"));
    combo.setDropDownOnTyping(false);
    combo.lineEdit()->setText(QStringLiteral("Green"));
    animals->setValue(QStringLiteral("Colour"), QStringLiteral("Green"));

    // As a drop-down list, a text the list does not hold is not taken.
    combo.setStyle(DBLookupCombo::Style::DropDownList);
    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), QStringLiteral("Blue"));
    emit combo.lineEdit()->editingFinished();
    // In DropDownList style Blue is not taken, and both field and text go back to Green.
    EXPECT_EQ(animals->value(QStringLiteral("Colour")).toString(), QStringLiteral("Green"));
    EXPECT_EQ(combo.text(), QStringLiteral("Green"));
}

// In a window, the list that drops down on typing takes the focus from the text: the
// letter typed stays and is completed, instead of the text going back to the row the list
// stood on (the text's end of editing is not the combo's).
TEST_F(LookupCombo, DroppingDownOnTypingInAWindowKeepsTheTypedLetter)
{
    addColour(QStringLiteral("c1"), QStringLiteral("Black"), 3);
    addColour(QStringLiteral("c2"), QStringLiteral("Red"), 1);
    colours->open();
    DBLookupCombo list; // unbound, as the Open Database dialog's
    list.setStyle(DBLookupCombo::Style::DropDownList);
    list.setDropDownOnTyping(true);
    list.setLookupField(QStringLiteral("Colour"));
    list.setLookupTable(colours.get());
    list.show();
    list.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.lineEdit()->setFocus();
    // Black starts selected, so the typed R replaces it.
    list.lineEdit()->setText(QStringLiteral("Black"));
    list.lineEdit()->selectAll();
    QStringList notInList;
    QObject::connect(&list, &DBLookupCombo::notInList, [&](const QString& t) { notInList << t; });

    // R both drops the list and stays in the text, completed from Red, and the partial text raises
    // no not-in-list report.
    QTest::keyClick(list.lineEdit(), Qt::Key_R);
    ASSERT_TRUE(list.isDroppedDown());
    EXPECT_EQ(list.text(), QStringLiteral("red"));
    EXPECT_TRUE(notInList.isEmpty());
    QTest::keyClick(list.listView(), Qt::Key_E);
    EXPECT_EQ(list.text(), QStringLiteral("red"));
    // Return takes the row: the text gets the list's spelling Red and the unbound combo moves the
    // lookup table onto it.
    QTest::keyClick(list.listView(), Qt::Key_Return);
    EXPECT_FALSE(list.isDroppedDown());
    EXPECT_EQ(list.text(), QStringLiteral("Red"));
    EXPECT_EQ(colours->value(QStringLiteral("Colour")).toString(), QStringLiteral("Red"));
}

TEST_F(LookupCombo, EmptyListAsksToEditTheList)
{
    int edits = 0;
    // The callback stands for the list editor and adds one row each time it is called.
    combo.setEmptyListCheck(QStringLiteral("Colour"), [&] {
        ++edits;
        addColour(QStringLiteral("c9"), QStringLiteral("Dun"), 2); // the list editor adds a row
    });
    // Answering no skips the edit. Answering yes runs it, but that drop-down still fails, and both
    // times the question is asked.
    recorder.queueAnswer(false);
    EXPECT_FALSE(combo.showDropDown());
    EXPECT_EQ(edits, 0);
    recorder.queueAnswer(true);
    EXPECT_FALSE(combo.showDropDown());
    EXPECT_EQ(edits, 1);
    ASSERT_EQ(recorder.count(Platform::MessageKind::Question), 2);
    EXPECT_EQ(recorder.lastText(), QStringLiteral("The Colour list is empty.\r\nDo you want to edit the Colour list?"));

    // refreshList brings in the added row, so the list is no longer empty and no third question is
    // asked.
    combo.refreshList();
    EXPECT_TRUE(combo.showDropDown());
    EXPECT_EQ(combo.listView()->model()->rowCount(), 1);
    EXPECT_EQ(recorder.count(Platform::MessageKind::Question), 2);
}

TEST(EmptyListQuestion, QuotedListNamesKeepTheirQuotes)
{
    // The list name goes into the text as given, quotes and all.
    EXPECT_EQ(
        emptyListQuestion(QStringLiteral("\"Purchased From\"")),
        QStringLiteral("The \"Purchased From\" list is empty.\r\nDo you want to edit the \"Purchased From\" list?"));
}

TEST_F(Controls, NumberEditShowsTheEditFormatWhileFocused)
{
    auto& f = animals->fieldByName(QStringLiteral("Birth Weight"));
    f.setDisplayFormat(QStringLiteral("#,##0.00 lbs"));
    f.setEditFormat(QStringLiteral("0.0##"));
    DBEdit weight;
    weight.setDataSource(&source);
    weight.setDataField(QStringLiteral("Birth Weight"));
    EXPECT_EQ(weight.text(), f.displayText());
    // Focus events are sent directly, so the window need not be shown: in focus the edit format
    // applies, and out of focus the display format.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&weight, &in);
    EXPECT_EQ(weight.text(), f.editText());
    EXPECT_NE(f.displayText(), f.editText());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&weight, &out);
    EXPECT_EQ(weight.text(), f.displayText());
}

TEST_F(LookupCombo, StoresTheListsValueOfItsOwnTypeAndWorksUnbound)
{
    addColour(QStringLiteral("c1"), QStringLiteral("Easy"), 1);
    addColour(QStringLiteral("c2"), QStringLiteral("Hard pull"), 3);
    colours->open();
    DBLookupCombo score;
    score.setDataSource(&source);
    score.setDataField(QStringLiteral("Calving Ease"));
    score.setLookupField(QStringLiteral("Score"));
    score.setColumns({{QStringLiteral("Colour"), 40, QStringLiteral("Description")}, {QStringLiteral("Score"), 6, {}}});
    score.setLookupTable(colours.get());
    // chooseRow(1) picks Hard pull, whose Score 3 is stored as an integer in Calving Ease, and the
    // text shows 3.
    ASSERT_TRUE(score.chooseRow(1));
    EXPECT_EQ(animals->fieldByName(QStringLiteral("Calving Ease")).asInt(), 3);
    EXPECT_EQ(score.text(), QStringLiteral("3"));

    // Without a field (the Open Database combo) a choice only moves the list.
    DBLookupCombo pick;
    pick.setLookupField(QStringLiteral("Colour"));
    pick.setLookupTable(colours.get());
    // Cancels the edit the bound choice started, so the check below shows the unbound choice
    // starts none.
    animals->cancel();
    ASSERT_TRUE(pick.chooseRow(0));
    EXPECT_EQ(colours->recNo(), 0);
    EXPECT_EQ(pick.text(), QStringLiteral("Easy"));
    EXPECT_EQ(animals->state(), TS::DataSet::State::Browse);
}

TEST_F(WidgetFixture, TypingIntoAnEmptyDatasetInsertsARecordAndKeepsTheKeys)
{
    // The carcass page: typing into a field of an animal without a record inserts one.
    auto colours = table(QStringLiteral("ColourList.DB"));
    colours->open();
    // Each inserted record gets the key k1 from afterInsert.
    colours->afterInsert = [](TS::DataSet& d) { d.setValue(QStringLiteral("Colour ID"), QStringLiteral("k1")); };
    DataSource source(colours.get());
    DBEdit colour;
    colour.setDataSource(&source);
    colour.setDataField(QStringLiteral("Colour"));
    DBEdit id;
    id.setDataSource(&source);
    id.setDataField(QStringLiteral("Colour ID"));
    // The table is empty, so typing inserts a record rather than editing one.
    QTest::keyClicks(&colour, QStringLiteral("Roan"));
    EXPECT_EQ(colours->state(), TS::DataSet::State::Insert);
    EXPECT_EQ(colour.text(), QStringLiteral("Roan"));
    EXPECT_EQ(id.text(), QStringLiteral("k1")); // the other controls show the new record
    colours->post();
    EXPECT_EQ(colours->recordCount(), 1);
    EXPECT_EQ(colours->value(QStringLiteral("Colour")).toString(), QStringLiteral("Roan"));
}

// Coded items are chosen by typing their code too, in the combo and in its dropped-down list:
// "B" chooses "Male (for breeding)", which no description begins with.
TEST_F(Controls, ACodedItemIsChosenByTypingItsCode)
{
    DBComboBox sex;
    for (const auto& [shown, code] : {std::pair{"Female", "F"}, std::pair{"Male (not for breeding)", "M"},
                                      std::pair{"Steer", "S"}, std::pair{"Male (for breeding)", "B"}})
        sex.addCodedItem(QString::fromLatin1(shown), QString::fromLatin1(code));
    sex.setDataSource(&source);
    sex.setDataField(QStringLiteral("Twin")); // any one-letter field will do
    struct Case {
        Qt::Key key;
        const char* stored;
        const char* shown;
    };
    // Each key picks the item with that code. B picks Male (for breeding) though no description
    // starts with B, and M picks Male (not for breeding).
    for (const Case& c : {Case{Qt::Key_B, "B", "Male (for breeding)"}, Case{Qt::Key_S, "S", "Steer"},
                          Case{Qt::Key_M, "M", "Male (not for breeding)"}, Case{Qt::Key_F, "F", "Female"}}) {
        QTest::keyClick(&sex, c.key);
        EXPECT_EQ(animals->value(QStringLiteral("Twin")).toString(), QString::fromLatin1(c.stored));
        EXPECT_EQ(sex.currentText(), QString::fromLatin1(c.shown));
    }
    sex.showPopup();
    // In the open popup, B moves to row 3, the B item, and Return then writes B.
    QTest::keyClick(sex.view(), Qt::Key_B);
    EXPECT_EQ(sex.view()->currentIndex().row(), 3);
    QTest::keyClick(sex.view(), Qt::Key_Return);
    EXPECT_EQ(animals->value(QStringLiteral("Twin")).toString(), QStringLiteral("B"));
}

// A drop-down-list combo left with a text its list lacks keeps the stored value and says why:
// the text is not in the list, and how to add it. A listed text is taken without a word.
TEST_F(LookupCombo, ATextNotInTheListIsRefusedSayingWhyWhenTheComboIsLeft)
{
    addColour(QStringLiteral("c1"), QStringLiteral("Black"), 3);
    addColour(QStringLiteral("c2"), QStringLiteral("Red"), 1);
    colours->open();
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* pick = new DBLookupCombo(&window);
    auto* next = new QLineEdit(&window);
    layout->addWidget(pick);
    layout->addWidget(next);
    pick->setDataSource(&source);
    pick->setDataField(QStringLiteral("Colour"));
    pick->setLookupField(QStringLiteral("Colour"));
    pick->setLookupTable(colours.get());
    pick->setStyle(DBLookupCombo::Style::DropDownList);
    // Names the list and the button that the refusal message points to.
    pick->setNotInListHelp(QStringLiteral("Colour"), QStringLiteral("Edit the Colour list"));
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    struct Case {
        const char* typed;
        const char* stored;
        const char* said; // nullptr: nothing
    };
    // Red is taken with no message. Blue is refused, and Red, stored by the case before, stays.
    const Case cases[] = {
        {"Red", "Red", nullptr},
        {"Blue", "Red",
         "\"Blue\" is not in the Colour list.\r\nTo add it to the list, click on the \"Edit the Colour list\" button "
         "beside the Colour pick-list, then choose it from the list."},
    };
    for (const Case& c : cases) {
        recorder.clear();
        pick->lineEdit()->setFocus(Qt::TabFocusReason);
        pick->lineEdit()->selectAll();
        QTest::keyClicks(pick->lineEdit(), QString::fromLatin1(c.typed));
        // Tab leaves the combo, and that is when the drop-down list checks the text.
        QTest::keyClick(pick->lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(animals->value(QStringLiteral("Colour")).toString(), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(pick->text(), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(recorder.texts(Platform::MessageKind::Information),
                  c.said ? QStringList{QString::fromLatin1(c.said)} : QStringList{})
            << c.typed;
    }
}
