/*
 * Tests the shared database dialog helpers against the herd's animals table through a widget
 * fixture. They cover running the locate dialog for Find First and Find Next, applying the
 * standard locate, filter and search setups, and running a filter dialog that refreshes the caller
 * only when confirmed. Modal dialogs are answered by zero-delay timers queued before each call,
 * which fire once the dialog's event loop runs.
 */
#include "tests/platform/dataaware/WidgetFixture.h"

#include "components/pCommonDBDialogs.h"

#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/dataaware/SearchDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace Platform;

class DBDialogs : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        addHerd();
        // The table is opened on the SI_TagNo index and bound to the data source that every dialog
        // here works through.
        animals = table(QStringLiteral("LivestockData.DB"), QStringLiteral("SI_TagNo"));
        animals->open();
        source.setDataSet(animals.get());
    }
    QString tag() const { return animals->value(QStringLiteral("Tag No")).toString(); }

    // Answers the next modal locate dialog: types a value and presses Find First, or cancels.
    static void answerLocate(const QString& value, bool cancel = false)
    {
        // A zero-delay timer runs inside the modal dialog's own event loop, so it must be queued
        // before the call that opens the dialog. A failing ASSERT_NE only leaves the lambda.
        QTimer::singleShot(0, [value, cancel] {
            auto* d = qobject_cast<LocateDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            if (cancel) {
                // The value is typed even when cancelling, which shows that a cancelled dialog
                // still hands the typed value back.
                d->setFieldValue(value);
                d->reject();
                return;
            }
            d->setFieldValue(value);
            d->findFirstButton()->click();
        });
    }

    std::unique_ptr<TS::Table> animals;
    DataSource source;
};

TEST_F(DBDialogs, FindFirstThenFindNextContinuesTheRememberedSearch)
{
    // field and value are passed in and written back, carrying the search from one call to the
    // next.
    QString field = QStringLiteral("Tag No");
    QString value;
    // Find Next right after start-up: no value yet, so the dialog is shown.
    answerLocate(QStringLiteral("A2"));
    EXPECT_TRUE(ExecuteLocateDialog(&source, false, field, value));
    EXPECT_EQ(tag(), QStringLiteral("A2"));
    EXPECT_EQ(value, QStringLiteral("A2"));

    answerLocate(QStringLiteral("b7"));
    // Typing b7 finds B7, so the match ignores case, while the value handed back keeps the text as
    // typed.
    EXPECT_TRUE(ExecuteLocateDialog(&source, true, field, value));
    EXPECT_EQ(tag(), QStringLiteral("B7"));
    EXPECT_EQ(field, QStringLiteral("Tag No"));
    EXPECT_EQ(value, QStringLiteral("b7"));

    // Find Next with a value searches on without a dialog: no second B7.
    EXPECT_FALSE(ExecuteLocateDialog(&source, false, field, value));
    EXPECT_EQ(tag(), QStringLiteral("B7"));

    // Not found and cancelled both give false and hand the typed value back.
    answerLocate(QStringLiteral("Z9"));
    EXPECT_FALSE(ExecuteLocateDialog(&source, true, field, value));
    EXPECT_EQ(value, QStringLiteral("Z9"));
    answerLocate(QStringLiteral("Q"), true);
    EXPECT_FALSE(ExecuteLocateDialog(&source, true, field, value));
    EXPECT_EQ(value, QStringLiteral("Q"));
    EXPECT_TRUE(recorder.recorded().isEmpty()); // no messages of its own
}

TEST_F(DBDialogs, SetupsApplyTheStandardOptionsOnlyToTheirOwnKind)
{
    LocateDialog locate(&source);
    locate.setMatch(LocateDialog::Match::Anywhere);
    locate.setCaseSensitive(true);
    // The setup overrides earlier choices, turning Anywhere into Exact and switching case
    // sensitivity off. It also sets the field, hides messages, defaults to Find Next and sorts
    // fields by name.
    SetupLocateDialog(&locate, QStringLiteral("Date of Birth"), false);
    EXPECT_EQ(locate.searchField(), QStringLiteral("Date of Birth"));
    EXPECT_EQ(locate.match(), LocateDialog::Match::Exact);
    EXPECT_FALSE(locate.caseSensitive());
    EXPECT_FALSE(locate.showMessages());
    EXPECT_EQ(locate.defaultButton(), LocateDialog::DefaultButton::FindNext);
    EXPECT_TRUE(locate.sortFieldsByName());

    FilterDialog filter;
    SetupLocateDialog(&filter, QStringLiteral("Tag No"), true); // not a locate dialog: untouched
    // A locate dialog given to ExecuteFilterDialog is ignored; the filter's state afterwards comes
    // only from the next call.
    ExecuteFilterDialog(&locate, &source, QStringLiteral("Tag No"));
    ExecuteFilterDialog(&filter, &source, QStringLiteral("Birth Weight"));
    EXPECT_EQ(filter.dataSource(), &source);
    EXPECT_EQ(filter.defaultField(), QStringLiteral("Birth Weight"));
    // A field other than Tag No is proposed with an Anywhere match.
    EXPECT_EQ(filter.defaultMatch(), FilterMatch::Anywhere);
    EXPECT_TRUE(filter.options().testFlag(FilterDialog::ValueRangePage));
    EXPECT_TRUE(filter.options().testFlag(FilterDialog::NonMatching));

    auto shadow = table(QStringLiteral("LivestockData.DB"));
    SearchDialog search;
    // Setting up a search dialog opens the shadow table it is given.
    SetupSearchDialog(&search, shadow.get());
    EXPECT_EQ(search.shadowSearchTable(), shadow.get());
    EXPECT_TRUE(shadow->isActive());
    EXPECT_TRUE(search.options().testFlag(SearchDialog::SearchByChoice));
}

TEST_F(DBDialogs, ExecuteFilterProposesExactTagMatchAndRefreshesOnlyWhenConfirmed)
{
    FilterDialog dialog;
    ExecuteFilterDialog(&dialog, &source, QStringLiteral("Tag No"));
    int refreshes = 0;
    // setText does not emit textEdited, so the signal is emitted by hand as if typed. Lower-case
    // a2 still leaves one record.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.matchButton(FilterMatch::Exact)->isChecked());
        dialog.valueEdit()->setText(QStringLiteral("a2"));
        emit dialog.valueEdit()->textEdited(QStringLiteral("a2"));
        dialog.okButton()->click();
    });
    // The refresh callback runs once, and only on OK; a rejected dialog returns false without
    // calling it.
    EXPECT_TRUE(ExecuteFilter(&source, &dialog, [&] { ++refreshes; }));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(animals->recordCount(), 1);

    QTimer::singleShot(0, &dialog, [&] { dialog.reject(); });
    EXPECT_FALSE(ExecuteFilter(&source, &dialog, [&] { ++refreshes; }));
    EXPECT_EQ(refreshes, 1);

    // With the table closed, or with no dialog, ExecuteFilter returns false. No answering timer is
    // queued, so these calls must return without showing a dialog.
    animals->close();
    EXPECT_FALSE(ExecuteFilter(&source, &dialog, [&] { ++refreshes; }));
    EXPECT_FALSE(ExecuteFilter(&source, nullptr, {}));
}

TEST_F(DBDialogs, ExactTagMatchHoldsWhateverOrderTheDialogIsSetUpIn)
{
    // Tags 12 and 123 would both match an Anywhere search for 12; only an exact match leaves one
    // record.
    addAnimal(QStringLiteral("5"), QStringLiteral("12"), 70.0, QDate(2005, 1, 1));
    addAnimal(QStringLiteral("6"), QStringLiteral("123"), 71.0, QDate(2005, 1, 2));
    animals->refresh();
    const std::function<void(FilterDialog&)> setups[] = {
        [this](FilterDialog& d) { // the default field before the data source
            d.setDefaultField(QStringLiteral("Tag No"));
            d.setDataSource(&source);
        },
        [this](FilterDialog& d) { ExecuteFilterDialog(&d, &source, QStringLiteral("Tag No")); },
        [this](FilterDialog& d) {
            d.setDataSource(&source);
            d.setDefaultField(QStringLiteral("Tag No"));
        },
    };
    for (const auto& setup : setups) {
        FilterDialog dialog;
        setup(dialog);
        bool exact = false;
        QTimer::singleShot(0, &dialog, [&] {
            exact = dialog.matchButton(FilterMatch::Exact)->isChecked();
            dialog.valueEdit()->setText(QStringLiteral("12"));
            emit dialog.valueEdit()->textEdited(QStringLiteral("12"));
            dialog.okButton()->click();
        });
        EXPECT_TRUE(ExecuteFilter(&source, &dialog, {}));
        EXPECT_TRUE(exact);
        EXPECT_EQ(animals->recordCount(), 1);
        EXPECT_EQ(tag(), QStringLiteral("12"));
        // The filter is cleared so the next setup order starts from the full table.
        dialog.clearFilter();
    }
}
