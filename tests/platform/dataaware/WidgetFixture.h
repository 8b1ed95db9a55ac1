/*
 * Fixture for the data-aware widget tests. Each test gets a fresh temporary directory, registered
 * as a database in its own session. It holds an animals table, keyed by Animal ID and indexed on
 * Tag No ignoring case, and a colours list table. The helpers open short-lived tables on that
 * session to add rows or read back what was posted, apart from any dataset a test holds open. The
 * QApplication is made once per suite, and the recorder gathers the messages a test raises.
 */
#pragma once
// A small herd in a temporary store and a QApplication for the widget tests.

#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"
#include "tests/QStringPrinting.h"
#include "tests/TestApplication.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace TS = Platform::TableStore;

inline QApplication& testApplication()
{
    return testApplication("dataaware_tests");
}

class WidgetFixture : public ::testing::Test {
protected:
    // Widgets need a QApplication before any test builds one.
    static void SetUpTestSuite() { testApplication(); }

    void SetUp() override
    {
        // Without a valid temporary directory there is nowhere to create the tables.
        ASSERT_TRUE(dir.isValid());
        db = &session.addDatabase(QStringLiteral("VRK_Test"), dir.path());
        db->createTable(animalsDef());
        db->createTable(coloursDef());
    }
    // Closes every database in the session before the fixture and its temporary directory are
    // destroyed.
    void TearDown() override { session.closeAll(); }

    static TS::TableDef animalsDef()
    {
        TS::TableDef d;
        d.name = QStringLiteral("LivestockData.DB");
        // Alpha fields carry their length; the 30 of Tag No is what a bound edit takes as its
        // maximum length.
        d.fields = {{QStringLiteral("Animal ID"), TS::FieldType::Alpha, 15},
                    {QStringLiteral("Tag No"), TS::FieldType::Alpha, 30},
                    {QStringLiteral("Date of Birth"), TS::FieldType::Date},
                    {QStringLiteral("Birth Weight"), TS::FieldType::Number},
                    {QStringLiteral("Birth Weight Units"), TS::FieldType::Alpha, 3},
                    {QStringLiteral("Twin"), TS::FieldType::Alpha, 1},
                    {QStringLiteral("Colour"), TS::FieldType::Alpha, 30},
                    {QStringLiteral("Comments"), TS::FieldType::Memo},
                    {QStringLiteral("Calving Ease"), TS::FieldType::LongInteger}};
        TS::IndexDef pk;
        pk.primary = true;
        pk.fields = {QStringLiteral("Animal ID")};
        TS::IndexDef tag;
        tag.name = QStringLiteral("SI_TagNo");
        tag.fields = {QStringLiteral("Tag No")};
        // Ignores case; tests that open the animals on SI_TagNo see rows in tag order.
        tag.caseInsensitive = true;
        d.indexes = {pk, tag};
        return d;
    }

    static TS::TableDef coloursDef()
    {
        TS::TableDef d;
        d.name = QStringLiteral("ColourList.DB");
        d.fields = {{QStringLiteral("Colour ID"), TS::FieldType::Alpha, 15},
                    {QStringLiteral("Colour"), TS::FieldType::Alpha, 30},
                    {QStringLiteral("Score"), TS::FieldType::LongInteger}};
        TS::IndexDef pk;
        pk.primary = true;
        pk.fields = {QStringLiteral("Colour ID")};
        d.indexes = {pk};
        return d;
    }

    std::unique_ptr<TS::Table> table(const QString& name, const QString& indexName = {})
    {
        // Each call gives a new dataset on the same table, with its own cursor and state.
        auto t = std::make_unique<TS::Table>(db->name(), name);
        t->setSession(&session);
        if (!indexName.isEmpty())
            t->setIndexName(indexName);
        return t;
    }

    // A default QVariant leaves weight or date unset, as for animal 4.
    void addAnimal(const QString& id, const QString& tag, const QVariant& birthWeight = {}, const QVariant& dob = {},
                   const QString& twin = QStringLiteral("N"))
    {
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->open();
        t->append();
        t->setValue(QStringLiteral("Animal ID"), id);
        t->setValue(QStringLiteral("Tag No"), tag);
        t->setValue(QStringLiteral("Birth Weight"), birthWeight);
        t->setValue(QStringLiteral("Date of Birth"), dob);
        t->setValue(QStringLiteral("Twin"), twin);
        t->post();
    }

    void addColour(const QString& id, const QString& colour, int score)
    {
        auto t = table(QStringLiteral("ColourList.DB"));
        t->open();
        t->append();
        t->setValue(QStringLiteral("Colour ID"), id);
        t->setValue(QStringLiteral("Colour"), colour);
        t->setValue(QStringLiteral("Score"), score);
        t->post();
    }

    // Four animals in tag order A1, A2, B7, C3.
    void addHerd()
    {
        addAnimal(QStringLiteral("1"), QStringLiteral("A1"), 80.5, QDate(2003, 3, 1));
        addAnimal(QStringLiteral("2"), QStringLiteral("A2"), 92.0, QDate(2003, 3, 9), QStringLiteral("Y"));
        addAnimal(QStringLiteral("3"), QStringLiteral("B7"), 65.0, QDate(2004, 4, 2));
        addAnimal(QStringLiteral("4"), QStringLiteral("C3"), {}, {});
    }

    // The value stored in the table, read by a dataset of its own.
    QVariant stored(const QString& id, const QString& field)
    {
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->open();
        // Returns a marker string rather than an invalid QVariant, so a missing row is not
        // mistaken for an empty field.
        if (!t->locate(QStringLiteral("Animal ID"), id))
            return QStringLiteral("<missing>");
        return t->value(field);
    }

    QTemporaryDir dir;
    TS::Session session;
    TS::Database* db = nullptr;
    Platform::MessageRecorder recorder;
};
