/*
 * Gives every test a Session with one Database in a new temporary directory, and helpers to
 * define, fill and open the animals table. SetUp must run before any helper, because db stays null
 * until addDatabase returns. A test first passes animalsDef() to db->createTable and then adds
 * rows with addAnimal, which writes each row through its own Table. table() returns a Table bound
 * to the session but not yet opened, so the caller can set an index, filter, range or master
 * before open(). TearDown closes every database of the session before the members are destroyed.
 */
#pragma once
// A session with one database in a temporary folder, and a small animals table.

#include "platform/tablestore/TableStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TS = Platform::TableStore;

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // db keeps the address of the Database that the session hands back, so it is only usable
        // while session lives.
        db = &session.addDatabase(QStringLiteral("VRK_Test"), dir.path());
    }
    void TearDown() override { session.closeAll(); }

    // The primary key orders rows by Animal ID. Both secondary indexes ignore case, which is why
    // SI_TagNo puts "a1" before "B2" even though 'B' comes before 'a' byte by byte.
    static TS::TableDef animalsDef()
    {
        TS::TableDef d;
        d.name = QStringLiteral("LivestockData.DB");
        d.fields = {{QStringLiteral("Animal ID"), TS::FieldType::Alpha, 15},
                    {QStringLiteral("Tag No"), TS::FieldType::Alpha, 30},
                    {QStringLiteral("Sex"), TS::FieldType::Alpha, 1},
                    {QStringLiteral("Date of Birth"), TS::FieldType::Date},
                    {QStringLiteral("Average Daily Gain"), TS::FieldType::Number},
                    {QStringLiteral("Dam ID"), TS::FieldType::Alpha, 15}};
        TS::IndexDef pk;
        pk.primary = true;
        pk.fields = {QStringLiteral("Animal ID")};
        TS::IndexDef tag;
        tag.name = QStringLiteral("SI_TagNo");
        tag.fields = {QStringLiteral("Tag No")};
        tag.caseInsensitive = true;
        TS::IndexDef dam;
        dam.name = QStringLiteral("SI_DamID");
        dam.fields = {QStringLiteral("Dam ID")};
        dam.caseInsensitive = true;
        d.indexes = {pk, tag, dam};
        return d;
    }

    // Adds animals (id, tag, sex, adg) through a dataset.
    void addAnimal(const QString& id, const QString& tag, const QString& sex = QStringLiteral("F"),
                   const QVariant& adg = {}, const QString& dam = QStringLiteral("-1"))
    {
        // The table must already exist. The row goes through append/setValue/post, the dataset
        // path, rather than through raw SQL.
        TS::Table t(db->name(), QStringLiteral("LivestockData.DB"));
        t.setSession(&session);
        t.open();
        t.append();
        t.setValue(QStringLiteral("Animal ID"), id);
        t.setValue(QStringLiteral("Tag No"), tag);
        t.setValue(QStringLiteral("Sex"), sex);
        // An invalid QVariant (the default) leaves Average Daily Gain null; the filter and locate
        // tests depend on such a null row.
        t.setValue(QStringLiteral("Average Daily Gain"), adg);
        t.setValue(QStringLiteral("Dam ID"), dam);
        t.post();
    }

    // The Table is returned unopened, so the caller can set its index, filter, range or master
    // source before open().
    std::unique_ptr<TS::Table> table(const QString& name)
    {
        auto t = std::make_unique<TS::Table>(db->name(), name);
        t->setSession(&session);
        return t;
    }

    // dir is declared before session, so it is destroyed after it and the database folder outlives
    // the session.
    QTemporaryDir dir;
    TS::Session session;
    TS::Database* db = nullptr;
};
