#include "tests/platform/tablestore/StoreFixture.h"

using namespace Platform::TableStore;

TEST_F(StoreFixture, CreateAppendIterateAndQuery)
{
    db->createTable(animalsDef());
    EXPECT_TRUE(db->hasTable(QStringLiteral("livestockdata.db")));
    EXPECT_EQ(db->tables(), QStringList{QStringLiteral("LivestockData")});
    addAnimal(QStringLiteral("00010000000002"), QStringLiteral("B2"));
    addAnimal(QStringLiteral("00010000000001"), QStringLiteral("a1"));

    auto t = table(QStringLiteral("LivestockData.DB"));
    t->setIndexName(QStringLiteral("SI_TagNo"));
    t->open();
    QStringList tags;
    for (t->first(); !t->eof(); t->next())
        tags << t->fieldByName(QStringLiteral("Tag No")).asString();
    EXPECT_EQ(tags, (QStringList{QStringLiteral("a1"), QStringLiteral("B2")}));

    Query q(db->name(), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" WHERE \"Animal ID\" = :id"));
    q.setSession(&session);
    q.setParam(QStringLiteral("id"), QStringLiteral("00010000000002"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("B2"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("Tag No")).type(), FieldType::Alpha);
}
