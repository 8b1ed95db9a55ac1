#pragma once
// A small herd for the pasture wizard's Finish: the cows C1 to C4 and the pasture record
// North (no season) whose stays the tests lay out; the herd's key prefix; helpers that
// read the stays and the records back as text.

#include "tests/InstalledProgramFixture.h"

#include "screens/pasturewizard/pPastureWizard.h"

#include "database/pRecordKeys.h"

#include "platform/tablestore/TableStore.h"

#include <QDate>

namespace ts = Platform::TableStore;

class PastureHerd : public InstalledProgram {
protected:
    void SetUp() override
    {
        InstalledProgram::SetUp();
        if (HasFatalFailure())
            return;
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd(nullptr, &folder));
        prefix = GetDatabasePrefix(DM_Livestock->dbCommon->name(), GetDatabaseDescription());
        ASSERT_FALSE(prefix.isEmpty());
        for (int n = 1; n <= 4; ++n)
            run("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\") VALUES (?, ?, 'F')",
                {animal(n), QStringLiteral("C%1").arg(n)});
        run("INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\") VALUES (?, 'North')", {north});
        m_messages.clear();
    }

public:
    static QString animal(int n) { return QStringLiteral("0001%1").arg(800 + n, 11, 10, QLatin1Char('0')); }

    void run(const QString& sql, const QVariantList& values = {})
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        db.execute(sql, values);
    }
    // A stay of cow n in the record; an invalid out date leaves it open.
    void stay(const QString& record, int n, const QDate& in, const QDate& out = {})
    {
        run("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", \"Animal ID\", "
            "\"Date Moved In\", \"Date Moved Out\") VALUES (?, ?, ?, ?, ?)",
            {QStringLiteral("0001%1").arg(700 + ++stays, 11, 10, QLatin1Char('0')), record, animal(n), in,
             out.isValid() ? QVariant(out) : QVariant()});
    }

    PastureEditRun edit(PastureEditOption option, const QList<int>& cows, const QDate& date,
                        const QString& destination = {})
    {
        PastureEditRun r;
        r.option = option;
        r.currentID = north;
        r.destinationPasture = destination;
        for (int n : cows)
            r.animalIDs << animal(n);
        r.date = date;
        r.keyPrefix = prefix;
        return r;
    }
    PastureEditOutcome apply(const PastureEditRun& r)
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        return ApplyPastureEdit(db, r);
    }

    // The stays of cow n as "pasture:in>out:days" in key order (MM-dd dates).
    QStringList staysOf(int n)
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        ts::Statement st(db, "SELECT p.\"Pasture\", a.\"Date Moved In\", a.\"Date Moved Out\", "
                             "a.\"Number of Days Pastured\" FROM \"AnimalsPastured\" a JOIN \"PastureRecords\" p "
                             "ON p.\"Pasture Records ID\" = a.\"Pasture Records ID\" WHERE a.\"Animal ID\" = ? "
                             "ORDER BY a.\"Animals Pastured ID\"");
        st.bind(1, animal(n));
        QStringList out;
        const auto day = [&](int c) { return st.isNull(c) ? QString() : st.text(c).mid(5, 5); };
        while (st.step())
            out << QStringLiteral("%1:%2>%3:%4")
                       .arg(st.text(0), day(1), day(2), st.isNull(3) ? QString() : QString::number(st.real(3)));
        return out;
    }
    // A record's "pasture:first in>last out:days" (MM-dd dates), found by its pasture.
    QString record(const QString& pasture)
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        ts::Statement st(db, "SELECT \"Date Moved In\", \"Date Moved Out\", \"Number of Days Pastured\" "
                             "FROM \"PastureRecords\" WHERE \"Pasture\" = ?");
        st.bind(1, pasture);
        if (!st.step())
            return QStringLiteral("(none)");
        const auto day = [&](int c) { return st.isNull(c) ? QString() : st.text(c).mid(5, 5); };
        return QStringLiteral("%1:%2>%3:%4")
            .arg(pasture, day(0), day(1), st.isNull(2) ? QString() : QString::number(st.real(2)));
    }

    QString folder;
    QString prefix;
    const QString north = QStringLiteral("000100000000901");
    int stays = 0;
};
