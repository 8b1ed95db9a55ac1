/*
 * Gives each database test its own temporary program folder, a recorder of shown messages, and
 * helpers that define tables, insert rows and read them back through the table store. SetUp points
 * the application folder at the temporary directory and resets progress. TearDown closes every
 * database the session holds and then clears the folder override; the temporary directory itself
 * goes away later, with the fixture. The helpers find a database by its folder path through the
 * session, and build their SQL from quoted identifiers with values bound to '?' marks. Derived
 * fixtures call StoreFixture::SetUp first and StoreFixture::TearDown last.
 */
#pragma once
// A program folder in a temporary directory, a message recorder, and tiny tables built
// through the table store, for the tests of the table helpers and the record keys.

#include "platform/core/AppFolder.h"
#include "platform/core/Cursor.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableStore.h"
#include "tests/QStringPrinting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QVariant>

#include <QTemporaryDir>
#include <ostream>

namespace ts = Platform::TableStore;

// Readable failures.
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    // gtest uses this overload to print QVariant values in failed expectations: a null variant
    // prints as "null", any other as its type name and string form, e.g. a double 410.5 prints as
    // "double 410.5".
    if (v.isNull())
        *os << "null";
    else
        *os << v.typeName() << ' ' << v.toString().toStdString();
}

// An Alpha field of the given size. The tests set required on a field to make a later post or copy
// fail when that field is left empty.
inline ts::FieldDef alphaField(const QString& name, int size, bool required = false)
{
    ts::FieldDef f;
    f.name = name;
    f.type = ts::FieldType::Alpha;
    f.size = size;
    f.required = required;
    return f;
}

// Size and required keep FieldDef's defaults; this suits types such as Number that take no size.
inline ts::FieldDef typedField(const QString& name, ts::FieldType type)
{
    ts::FieldDef f;
    f.name = name;
    f.type = type;
    return f;
}

class StoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Asserting here stops the test before anything touches an invalid temporary path.
        ASSERT_TRUE(m_tmp.isValid());
        Platform::setApplicationFolderForTesting(m_tmp.path());
        Platform::resetProgressForTesting();
    }

    void TearDown() override
    {
        // Runs before the folder override is cleared and before m_tmp is destroyed, so the session
        // drops its databases while their files still exist.
        ts::Session::instance().closeAll();
        Platform::setApplicationFolderForTesting({});
    }

    // A folder under the temporary directory, created.
    QString folder(const QString& name)
    {
        // mkpath also accepts a folder that already exists, so calling folder twice with one name
        // gives the same path both times.
        QDir(m_tmp.path()).mkpath(name);
        return QDir(m_tmp.path()).filePath(name);
    }

    ts::Database& db(const QString& folderPath)
    {
        ts::Database* d = ts::Session::instance().findDatabase(folderPath);
        // ASSERT_* works only in functions returning void, so a missing database is recorded here
        // as a failure, with its folder path in the message.
        EXPECT_NE(d, nullptr) << folderPath.toStdString();
        return *d;
    }

    // A table with the fields; primaryKey names the fields of the primary index (none when empty).
    void createTable(const QString& folderPath, const QString& table, const QList<ts::FieldDef>& fields,
                     const QStringList& primaryKey = {})
    {
        ts::TableDef def;
        def.name = table;
        def.fields = fields;
        // Only a non-empty primaryKey adds an index, and that index is marked both primary and
        // unique.
        if (!primaryKey.isEmpty()) {
            ts::IndexDef pk;
            pk.primary = true;
            pk.unique = true;
            pk.fields = primaryKey;
            def.indexes << pk;
        }
        db(folderPath).createTable(def);
    }

    void insertRow(const QString& folderPath, const QString& table, const QStringList& fields,
                   const QVariantList& values)
    {
        // One quoted name and one '?' per field. The values must match fields in count and order,
        // because they are bound by position.
        QStringList names, marks;
        for (const QString& f : fields) {
            names << ts::quoteIdentifier(f);
            marks << QStringLiteral("?");
        }
        db(folderPath)
            .execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(ts::sqlTableName(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
    }

    // Every row of the table, the listed fields, in the given order.
    QList<QVariantList> rows(const QString& folderPath, const QString& table, const QStringList& fields,
                             const QString& orderBy)
    {
        QStringList names;
        for (const QString& f : fields)
            names << ts::quoteIdentifier(f);
        // The table name goes through sqlTableName and the order column through quoteIdentifier,
        // like the field names.
        ts::Statement st(db(folderPath),
                         QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                             .arg(names.join(QLatin1Char(',')), ts::sqlTableName(table), ts::quoteIdentifier(orderBy)));
        QList<QVariantList> out;
        // Each step yields one row. Its values are read by column position, so each row lists its
        // values in the order of fields.
        while (st.step()) {
            QVariantList row;
            for (int i = 0; i < fields.size(); ++i)
                row << st.value(i);
            out << row;
        }
        return out;
    }

    QVariant scalar(const QString& folderPath, const QString& sql, const QVariantList& params = {})
    {
        return db(folderPath).scalar(sql, params);
    }

    // QTemporaryDir deletes its directory by default when it is destroyed, which happens after
    // TearDown.
    QTemporaryDir m_tmp;
    // Counts and keeps the messages shown during a test. Many tests expect a count of 0 to prove
    // that a helper failed silently.
    Platform::MessageRecorder m_messages;
};
