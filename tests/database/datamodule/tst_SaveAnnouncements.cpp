// The saves of a module's dataset handed to its subscribers: by step, stopped by an abort,
// ended with the subscription.

#include "tests/platform/tablestore/StoreFixture.h"

#include "database/DataModule.h"

namespace {

// A data module with one table dataset, added through addDataSet and bound to the fixture's
// session and the test table, so subscriptions can name it.
class Module : public TDataModule {
public:
    explicit Module(TS::Session& session) : TDataModule(QStringLiteral("DM_Test"))
    {
        animals = addDataSet<TS::Table>(QStringLiteral("tblAnimals"));
        animals->setSession(&session);
        animals->setDatabaseName(QStringLiteral("VRK_Test"));
        animals->setTableName(QStringLiteral("LivestockData.DB"));
    }
    TS::Table* animals = nullptr;
};

class SavesAnnounced : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        db->createTable(animalsDef());
        // The table is created first, so the module's dataset has a table to open on the next
        // line.
        module = std::make_unique<Module>(session);
        module->animals->open();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the module, built on the fixture's session, is destroyed before
        // the fixture tears down.
        module.reset();
        StoreFixture::TearDown();
    }

    // Subscribes at the given step with callbacks that add "before name" and "after name" to
    // calls; the subscription lasts only as long as the returned holder.
    SaveSubscription follow(int step, const QString& name)
    {
        return module->subscribeToSaves(
            *module->animals, step, [this, name](TS::DataSet&) { calls << "before " + name; },
            [this, name](TS::DataSet&) { calls << "after " + name; });
    }
    // One save is a new row tagged in both Animal ID and Tag No and then posted, and the post is
    // what calls the subscribers.
    void save(const QString& tag)
    {
        module->animals->append();
        module->animals->setValue(QStringLiteral("Animal ID"), tag);
        module->animals->setValue(QStringLiteral("Tag No"), tag);
        module->animals->post();
    }

    std::unique_ptr<Module> module;
    QStringList calls;
};

} // namespace

// Steps 1, 0 and 1 are subscribed in that order. The step-0 subscriber runs first, the two step-1
// ones keep their order, and every before call comes ahead of every after call.
TEST_F(SavesAnnounced, SubscribersFollowASaveByStepThenInTheOrderTheySubscribed)
{
    const SaveSubscription screen = follow(1, "screen");
    const SaveSubscription rules = follow(0, "rules");
    const SaveSubscription another = follow(1, "another screen");
    save("A1");
    EXPECT_EQ(calls, QStringList({"before rules", "before screen", "before another screen", "after rules",
                                  "after screen", "after another screen"}));
    EXPECT_EQ(module->saveSubscriberCount(*module->animals), 3);
}

TEST_F(SavesAnnounced, AnAbortBeforeTheRowIsWrittenStopsThePostAndTheLaterSteps)
{
    // A step-0 rule that aborts silently on the tag "refused"; it has no after callback.
    const SaveSubscription rules = module->subscribeToSaves(
        *module->animals, 0,
        [](TS::DataSet& ds) {
            if (ds.fieldByName(QStringLiteral("Tag No")).asString() == QLatin1String("refused"))
                TS::abortSilently();
        },
        nullptr);
    const SaveSubscription screen = follow(1, "screen");
    // The abort reaches post's caller, so the later step-1 subscriber gets neither call.
    EXPECT_THROW(save("refused"), TS::Abort);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(module->animals->isEditing());
    // The refused row is still being inserted and must be cancelled before the next append.
    module->animals->cancel();
    save("A1");
    EXPECT_EQ(calls, QStringList({"before screen", "after screen"}));
}

TEST_F(SavesAnnounced, ASubscriptionEndsWithItsHolderOrWithTheModule)
{
    SaveSubscription screen = follow(1, "screen");
    {
        // This holder is destroyed at the end of its block, so it never hears of A1.
        const SaveSubscription passing = follow(0, "passing");
    }
    save("A1");
    EXPECT_EQ(calls, QStringList({"before screen", "after screen"}));
    screen.reset();
    calls.clear();
    save("A2");
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(module->saveSubscriberCount(*module->animals), 0);

    // A holder that outlives its module reports inactive, and it is still reset afterwards.
    SaveSubscription outlivesModule = follow(0, "rules");
    module.reset();
    EXPECT_FALSE(outlivesModule.isActive());
    outlivesModule.reset();
}
