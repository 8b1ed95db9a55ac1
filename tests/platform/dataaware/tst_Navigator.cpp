/*
 * Runs the data-aware navigator over the fixture's herd table. Each test presses or clicks its
 * buttons, or runs a locate dialog, then checks where the table's cursor ended up by reading the
 * current record's tag. The fixture connects table, data source and navigator for every test, so
 * the buttons' enabled states follow the dataset's position and state. The four herd records are
 * visited as A1, A2, B7, C3 when opened on "SI_TagNo", and the expectations below rely on that
 * order.
 */
#include "tests/platform/dataaware/WidgetFixture.h"

#include "platform/dataaware/DBEdit.h"
#include "platform/dataaware/DBNavigator.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/LocateDialog.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Platform;
using B = DBNavigator::Button;

class Navigator : public WidgetFixture {
protected:
    // Adds the herd rows, opens the table on the named index, and hangs it on the source that the
    // navigator reads. Every test therefore starts on the first record, A1, in browse state.
    void SetUp() override
    {
        WidgetFixture::SetUp();
        addHerd();
        animals = table(QStringLiteral("LivestockData.DB"), QStringLiteral("SI_TagNo"));
        animals->open();
        source.setDataSet(animals.get());
        nav.setDataSource(&source);
    }
    // The current record's "Tag No". Tests use it to see the cursor's position.
    QString tag() const { return animals->value(QStringLiteral("Tag No")).toString(); }

    std::unique_ptr<TS::Table> animals;
    DataSource source;
    DBNavigator nav;
};

// Next is a repeat button. A press acts at once and arms the timer with the 500 ms first delay.
// Later ticks use the 100 ms interval. repeatStep is called directly instead of waiting for the
// timer, so no real time passes.
TEST_F(Navigator, NextRepeatsAfterTheFirstDelayWhileHeld)
{
    RepeatButton* next = nav.button(B::Next);
    EXPECT_TRUE(next->isRepeating());
    EXPECT_EQ(next->firstDelay(), 500);
    EXPECT_EQ(next->repeatInterval(), 100);

    QTest::mousePress(next, Qt::LeftButton);
    EXPECT_EQ(tag(), QStringLiteral("A2")); // acts on the press
    EXPECT_TRUE(next->repeatTimer()->isActive());
    EXPECT_EQ(next->repeatTimer()->interval(), 500);
    next->repeatStep(); // the first delay ran out
    EXPECT_EQ(tag(), QStringLiteral("B7"));
    // After the first tick, the timer switches from the first delay to the shorter repeat
    // interval.
    EXPECT_EQ(next->repeatTimer()->interval(), 100);
    next->repeatStep();
    EXPECT_EQ(tag(), QStringLiteral("C3"));
    // The end is reached: Next is disabled and the repeat stops.
    EXPECT_FALSE(next->isEnabled());
    // A tick that comes while Next is disabled stops the timer instead of moving.
    next->repeatStep();
    EXPECT_FALSE(next->repeatTimer()->isActive());
    QTest::mouseRelease(next, Qt::LeftButton);

    nav.button(B::Prior)->click(); // a click acts once
    EXPECT_EQ(tag(), QStringLiteral("B7"));
    EXPECT_FALSE(nav.button(B::Prior)->repeatTimer()->isActive());
}

// A press followed at once by a release moves one record, A1 to A2. Once the timer is stopped, a
// late tick does not move the cursor again.
TEST_F(Navigator, ReleasingStopsTheRepeat)
{
    RepeatButton* next = nav.button(B::Next);
    QTest::mousePress(next, Qt::LeftButton);
    QTest::mouseRelease(next, Qt::LeftButton);
    EXPECT_FALSE(next->repeatTimer()->isActive());
    next->repeatStep();
    EXPECT_EQ(tag(), QStringLiteral("A2"));
}

// Only four buttons are shown. Restore starts disabled because nothing has been saved. The
// bookmark is taken on A2, the cursor goes to the last record, and Restore brings it back to A2.
TEST_F(Navigator, BookmarkIsSavedAndRestored)
{
    nav.setVisibleButtons({B::Cancel, B::SaveBookmark, B::RestoreBookmark, B::Locate});
    EXPECT_FALSE(nav.button(B::RestoreBookmark)->isEnabled());
    animals->next();
    nav.button(B::SaveBookmark)->click();
    animals->last();
    nav.button(B::RestoreBookmark)->click();
    EXPECT_EQ(tag(), QStringLiteral("A2"));
    // First is not in the visible set, so it cannot be visible while the navigator is.
    EXPECT_FALSE(nav.button(B::First)->isVisible() && nav.isVisible());
    EXPECT_EQ(nav.visibleButtons().size(), 4);

    // A bookmark whose record was deleted keeps the position and beeps.
    animals->deleteRecord();
    // The record deleted is A2, the bookmarked one. From A1 the restore finds nothing, so the
    // cursor stays on A1 and one beep is recorded.
    animals->first();
    nav.button(B::RestoreBookmark)->click();
    EXPECT_EQ(tag(), QStringLiteral("A1"));
    EXPECT_EQ(recorder.beeps(), 1);
}

// On the first record in browse state, Post and First are disabled. A keystroke in the bound edit
// puts the dataset into edit state, which enables Post and Cancel. Post writes "A1q" to the record
// keyed "1" and returns to browse.
TEST_F(Navigator, EditButtonsFollowTheStateAndDeleteAsks)
{
    EXPECT_FALSE(nav.button(B::Post)->isEnabled());
    EXPECT_FALSE(nav.button(B::First)->isEnabled());
    DBEdit edit;
    edit.setDataSource(&source);
    edit.setDataField(QStringLiteral("Tag No"));
    QTest::keyClicks(&edit, QStringLiteral("q"));
    EXPECT_TRUE(nav.button(B::Post)->isEnabled());
    EXPECT_TRUE(nav.button(B::Cancel)->isEnabled());
    nav.button(B::Post)->click();
    EXPECT_EQ(animals->state(), TS::DataSet::State::Browse);
    EXPECT_EQ(stored(QStringLiteral("1"), QStringLiteral("Tag No")).toString(), QStringLiteral("A1q"));

    // Each Delete click asks one question and takes the queued answer. "No" leaves all four
    // records; "yes" removes the current one. Both questions carry the same fixed text.
    recorder.queueAnswer(false);
    nav.button(B::Delete)->click();
    EXPECT_EQ(animals->recordCount(), 4);
    recorder.queueAnswer(true);
    nav.button(B::Delete)->click();
    EXPECT_EQ(animals->recordCount(), 3);
    EXPECT_EQ(recorder.texts(Platform::MessageKind::Question),
              (QStringList{DBNavigator::deleteQuestion(), DBNavigator::deleteQuestion()}));
}

// A hint set on one button replaces only that button's hint; the others keep their defaults.
TEST_F(Navigator, HintsAreSetPerButton)
{
    nav.setHint(B::Cancel, QStringLiteral("Cancel changes made to current record"));
    EXPECT_EQ(nav.hint(B::Cancel), QStringLiteral("Cancel changes made to current record"));
    EXPECT_EQ(nav.hint(B::Next), DBNavigator::defaultHint(B::Next));
}

// A start match on "a" without case finds A1, then A2. A third findNext fails and leaves the
// cursor where it was.
TEST_F(Navigator, LocateFindsFirstAndNext)
{
    LocateDialog dialog(&source);
    dialog.setSearchField(QStringLiteral("Tag No"));
    dialog.setMatch(LocateDialog::Match::Start);
    dialog.setFieldValue(QStringLiteral("a"));
    EXPECT_TRUE(dialog.findFirst());
    EXPECT_EQ(tag(), QStringLiteral("A1"));
    EXPECT_TRUE(dialog.findNext());
    EXPECT_EQ(tag(), QStringLiteral("A2"));
    EXPECT_FALSE(dialog.findNext()); // no more: the position stays
    EXPECT_EQ(tag(), QStringLiteral("A2"));

    dialog.setCaseSensitive(true);
    // With case counted, "a" matches none of the upper-case tags.
    EXPECT_FALSE(dialog.findFirst());
    dialog.setCaseSensitive(false);
    dialog.setMatch(LocateDialog::Match::Exact);
    dialog.setFieldValue(QStringLiteral("b7"));
    // The exact match on "b7" still ignores case and lands on B7.
    EXPECT_TRUE(dialog.findFirst());
    EXPECT_EQ(tag(), QStringLiteral("B7"));

    // Dates typed month/day/year; numbers by value.
    dialog.setSearchField(QStringLiteral("Date of Birth"));
    dialog.setFieldValue(QStringLiteral("3/9/03"));
    // "3/9/03" is read month first with a two-digit year, as March 9, 2003, which is A2's birth
    // date.
    EXPECT_TRUE(dialog.findFirst());
    EXPECT_EQ(tag(), QStringLiteral("A2"));
    dialog.setSearchField(QStringLiteral("Birth Weight"));
    dialog.setFieldValue(QStringLiteral("65"));
    // "65" is compared with the weights as a number and finds B7.
    EXPECT_TRUE(dialog.findFirst());
    EXPECT_EQ(tag(), QStringLiteral("B7"));
}

// The navigator emits locateDialogCreated with the new dialog, so the screen can choose the field
// and value before any search. Turning messages off keeps the search from stopping on a message
// box.
TEST_F(Navigator, LocateButtonLetsTheScreenSetUpTheDialog)
{
    nav.setVisibleButtons({B::Locate});
    QString fieldSeen;
    QObject::connect(&nav, &DBNavigator::locateDialogCreated, [&](LocateDialog* d) {
        d->setSearchField(QStringLiteral("Tag No"));
        d->setFieldValue(QStringLiteral("C3"));
        d->setShowMessages(false);
        // Recorded so the test can show the handler ran before the search.
        fieldSeen = d->searchField();
        // Answer the dialog as the user would, once it is up.
        QTimer::singleShot(0, d, [d] { d->findFirstButton()->click(); });
    });
    nav.button(B::Locate)->click();
    // The handler ran, and its queued click found C3.
    EXPECT_EQ(fieldSeen, QStringLiteral("Tag No"));
    EXPECT_EQ(tag(), QStringLiteral("C3"));
}
