// The pasture wizard's Finish on a small herd: Move In on an animal that left and came
// back, every run writing its stays, their days and the records' dates in one commit, and
// the wizard's failures told in its own words with nothing written.

#include "tests/screens/pasturewizard/PastureHerd.h"

#include "screens/pasturewizard/fEditAnimalsPastured.h"
#include "tests/TestApplication.h"

#include "database/pVRKCommon.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>

using Option = PastureEditOption;

class PastureEdit : public PastureHerd {};

TEST_F(PastureEdit, MoveInChangesTheOpenStayOfAnAnimalThatCameBack)
{
    stay(north, 1, QDate(2004, 4, 1), QDate(2004, 4, 10));
    stay(north, 1, QDate(2004, 4, 20));
    stay(north, 2, QDate(2004, 4, 5));
    stay(north, 3, QDate(2004, 4, 1), QDate(2004, 4, 30)); // has left

    // After the first stay's end: only the open stay takes it.
    PastureEditOutcome out = apply(edit(Option::MoveIn, {1, 2}, QDate(2004, 4, 15)));
    EXPECT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(staysOf(1), (QStringList{"North:04-01>04-10:9", "North:04-15>:"}));
    EXPECT_EQ(staysOf(2), QStringList{"North:04-15>:"});

    // An animal that has left: its last stay, checked against that stay's end.
    out = apply(edit(Option::MoveIn, {3}, QDate(2004, 5, 10)));
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(out.keepOpen);
    EXPECT_TRUE(out.message.startsWith("The date moved in cannot be after the date an animal was moved out."));
    EXPECT_EQ(staysOf(3), QStringList{"North:04-01>04-30:29"});
    out = apply(edit(Option::MoveIn, {3}, QDate(2004, 4, 2)));
    EXPECT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(staysOf(3), QStringList{"North:04-02>04-30:28"});
    EXPECT_EQ(record("North"), "North:04-01>04-30:29");
}

// An animal's stays in one record never overlap (their days would be counted twice): Add,
// Move In and Relocate refuse a date that would, naming the stay, and write nothing. A stay
// may begin on the day the other ended.
TEST_F(PastureEdit, AStayNeverOverlapsAnotherOfTheSameAnimalInTheRecord)
{
    const QString south = QStringLiteral("000100000000902");
    run("INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\") VALUES (?, 'South')", {south});
    stay(north, 1, QDate(2004, 5, 1), QDate(2004, 6, 1)); // C1 has left
    stay(north, 2, QDate(2004, 4, 1), QDate(2004, 4, 10));
    stay(north, 2, QDate(2004, 4, 20)); // C2 left and came back
    stay(north, 3, QDate(2004, 5, 1));
    stay(south, 3, QDate(2004, 3, 1), QDate(2004, 6, 1));
    const QString tail =
        QStringLiteral(": the date selected would count those days twice.\nNothing was changed: select another date or "
                       "remove that animal from the Selected list.");
    const struct {
        const char* tag;
        PastureEditRun run;
        const char* stay;
    } refused[] = {
        {"add inside a stay", edit(Option::Add, {1}, QDate(2004, 5, 15)),
         "C1\" already has a stay in this "
         "pasture from 5/1/2004 to 6/1/2004"},
        {"add before a stay", edit(Option::Add, {4, 1}, QDate(2004, 4, 15)),
         "C1\" already has a stay in this "
         "pasture from 5/1/2004 to 6/1/2004"},
        {"move in inside the earlier stay", edit(Option::MoveIn, {2}, QDate(2004, 4, 5)),
         "C2\" already has a stay in this pasture from 4/1/2004 to 4/10/2004"},
        {"move in over the earlier stay", edit(Option::MoveIn, {2}, QDate(2004, 3, 1)),
         "C2\" already has a stay in this pasture from 4/1/2004 to 4/10/2004"},
        {"relocate into a stay", edit(Option::Relocate, {3}, QDate(2004, 5, 20), "South"),
         "C3\" already has a stay in this pasture from 3/1/2004 to 6/1/2004"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.tag);
        const PastureEditOutcome out = apply(c.run);
        EXPECT_FALSE(out.done);
        EXPECT_TRUE(out.keepOpen);
        EXPECT_TRUE(out.information);
        EXPECT_EQ(out.message, QStringLiteral("The animal with Tag No \"") + QString::fromLatin1(c.stay) + tail);
        EXPECT_EQ(staysOf(1), QStringList{"North:05-01>06-01:"});
        EXPECT_EQ(staysOf(2), (QStringList{"North:04-01>04-10:", "North:04-20>:"}));
        EXPECT_EQ(staysOf(3), (QStringList{"North:05-01>:", "South:03-01>06-01:"}));
        EXPECT_EQ(staysOf(4), QStringList{});
    }

    PastureEditOutcome out = apply(edit(Option::Add, {1}, QDate(2004, 6, 1)));
    EXPECT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(staysOf(1), (QStringList{"North:05-01>06-01:", "North:06-01>:"}));
    out = apply(edit(Option::MoveIn, {2}, QDate(2004, 4, 10)));
    EXPECT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(staysOf(2), (QStringList{"North:04-01>04-10:9", "North:04-10>:"}));
}

// Each run's stays, their days and the dates of the records it touched come in its one
// commit: nothing is left for a later write.
TEST_F(PastureEdit, EveryRunWritesTheRecordsDatesAndDaysWithItsStays)
{
    const struct {
        const char* tag;
        PastureEditRun run;
        QMap<int, QStringList> stays;
        QStringList records;
    } steps[] = {
        {"add",
         edit(Option::Add, {1, 2, 3}, QDate(2004, 5, 1)),
         {{1, {"North:05-01>:"}}, {3, {"North:05-01>:"}}},
         {"North:05-01>:"}},
        {"move out",
         edit(Option::MoveOut, {1}, QDate(2004, 5, 11)),
         {{1, {"North:05-01>05-11:10"}}, {2, {"North:05-01>:"}}},
         {"North:05-01>05-11:10"}},
        {"move in",
         edit(Option::MoveIn, {1, 2}, QDate(2004, 5, 3)),
         {{1, {"North:05-03>05-11:8"}}, {2, {"North:05-03>:"}}},
         {"North:05-01>05-11:10"}},
        {"relocate to a new record",
         edit(Option::Relocate, {2}, QDate(2004, 5, 20), "South"),
         {{2, {"North:05-03>05-20:17", "South:05-20>:"}}},
         {"North:05-01>05-20:19", "South:05-20>:"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tag);
        const PastureEditOutcome out = apply(s.run);
        ASSERT_TRUE(out.done) << out.message.toStdString();
        for (auto it = s.stays.begin(); it != s.stays.end(); ++it)
            EXPECT_EQ(staysOf(it.key()), it.value()) << "cow " << it.key();
        for (const QString& r : s.records)
            EXPECT_EQ(record(r.section(':', 0, 0)), r);
    }
}

// The days of every stay of the record are worked out again, not only those of the
// selected animals: a closed stay with no days or with wrong ones gets its days.
TEST_F(PastureEdit, MoveOutWorksOutTheDaysOfEveryStayOfTheRecord)
{
    stay(north, 1, QDate(2004, 5, 1));
    stay(north, 2, QDate(2004, 5, 1), QDate(2004, 5, 4));
    stay(north, 3, QDate(2004, 5, 1), QDate(2004, 5, 8));
    run("UPDATE \"AnimalsPastured\" SET \"Number of Days Pastured\" = 99 WHERE \"Animal ID\" = ?", {animal(3)});
    const PastureEditOutcome out = apply(edit(Option::MoveOut, {1}, QDate(2004, 5, 11)));
    ASSERT_TRUE(out.done) << out.message.toStdString();
    EXPECT_EQ(staysOf(1), QStringList{"North:05-01>05-11:10"});
    EXPECT_EQ(staysOf(2), QStringList{"North:05-01>05-04:3"});
    EXPECT_EQ(staysOf(3), QStringList{"North:05-01>05-08:7"});
}

TEST_F(PastureEdit, FailuresAreToldInTheWizardsWordsAndWriteNothing)
{
    stay(north, 1, QDate(2004, 5, 1));
    stay(north, 2, QDate(2004, 5, 1));
    const struct {
        const char* tag;
        const char* trigger;
        PastureEditRun run;
        QStringList errors;
        QString message;
        bool keepOpen;
    } cases[] = {
        {"the new pasture refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON \"PastureRecords\" BEGIN SELECT RAISE(ABORT, 'refused'); END",
         edit(Option::Relocate, {1}, QDate(2004, 5, 20), "South"),
         {"Error: cannot add the new pasture."},
         "Error: cannot create a new pasture.\r\nExit this dialog and insert the new pasture manually then try the "
         "Relocate option again.",
         true},
        {"the new pasture not found again",
         "CREATE TRIGGER refuse AFTER INSERT ON \"PastureRecords\" BEGIN UPDATE \"PastureRecords\" SET "
         "\"Pasture Records ID\" = 'elsewhere' WHERE rowid = NEW.rowid; END",
         edit(Option::Relocate, {1}, QDate(2004, 5, 20), "South"),
         {},
         "Error: cannot locate the new pasture.",
         true},
        {"the days refused",
         "CREATE TRIGGER refuse BEFORE UPDATE OF \"Number of Days Pastured\" ON \"AnimalsPastured\" BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END",
         edit(Option::MoveOut, {1, 2}, QDate(2004, 5, 20)),
         {},
         "Error: cannot set the number of days pastured.",
         false},
        {"the record's dates refused",
         "CREATE TRIGGER refuse BEFORE UPDATE OF \"Date Moved In\" ON \"PastureRecords\" BEGIN "
         "SELECT RAISE(ABORT, 'refused'); END",
         edit(Option::Add, {3}, QDate(2004, 5, 2)),
         {},
         "Error: cannot set the pasture dates for the current pasture.",
         false},
        // Found with the stays already written: the new record and stays go back with them.
        {"a relocation ending the stays before they began",
         nullptr,
         edit(Option::Relocate, {1, 2}, QDate(2004, 4, 1), "South"),
         {},
         "The date moved out cannot be before the date an animal was moved in.\nNothing was changed: select another "
         "date or remove those animals from the Selected list.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        if (c.trigger)
            run(QString::fromLatin1(c.trigger));
        const PastureEditOutcome out = apply(c.run);
        if (c.trigger)
            run("DROP TRIGGER refuse");
        EXPECT_FALSE(out.done);
        EXPECT_EQ(out.errors, c.errors);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.keepOpen, c.keepOpen);
        EXPECT_EQ(staysOf(1), QStringList{"North:05-01>:"});
        EXPECT_EQ(staysOf(3), QStringList{});
        EXPECT_EQ(record("South"), "(none)");
        EXPECT_EQ(record("North"), "North:>:");
    }
}

TEST_F(PastureEdit, TheWizardDoesNotOpenWhenItsTablesCannotBeMadeReady)
{
    testApplication("test_screens_pasturewizard");
    const QString archive = GetCommonFolder() + QDir::separator() + QStringLiteral("Local.zip");
    ASSERT_TRUE(QFile::remove(archive));
    // Shown all the same, it would wait for the user: closed at once.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    EXPECT_FALSE(ShowEditAnimalsPasturedWizard());
    EXPECT_EQ(m_messages.errors(),
              QStringList{"Error: cannot initialize the tables for the Edit Animals Pastured Wizard.\r\n\r\n"
                          "Exception Message: The archive does not exist: "
                          + archive});
}
