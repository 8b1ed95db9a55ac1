#pragma once
// A program folder in a temporary directory laid out from the build's one, the data
// modules started as the program does (which creates and opens "Main Database"), a
// message recorder, an input box that answers from a queue, and helpers that put a few
// animals into a herd and read every table of a store back as text.

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pVRKCommon.h"
#include "platform/core/FileVersion.h"
#include "platform/core/IniHelpers.h"
#include "tests/InstalledProgramFixture.h"
#include "tests/QueuedInput.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>
#include <ostream>

namespace ts = Platform::TableStore;

class BackupFixture : public InstalledProgram {
protected:
    void SetUp() override
    {
        InstalledProgram::SetUp();
        SetInputQuery(&m_input);
        // A restore over a listed herd asks first; the tests that do not look at the
        // question answer it Yes.
        m_messages.setDefaultAnswer(true);
    }

    void TearDown() override
    {
        SetInputQuery(nullptr);
        InstalledProgram::TearDown();
    }

    // Animals with a weighing each, written straight into the herd folder's store. The
    // folder is marked as upgraded by this program, as a herd it has opened is: a restore
    // that opens it then finds nothing to upgrade and the rows stay as written.
    static void addAnimals(const QString& folder, int first, int count)
    {
        const QString info = folder + QStringLiteral("/DatabaseInfo.dat");
        const QString program = Platform::applicationFilePath();
        IniWriteString(info, QStringLiteral("Database Info"), QStringLiteral("Application"), program);
        IniWriteString(info, QStringLiteral("Database Info"), QStringLiteral("Version"), GetFileVersion(program));
        ts::Database db(ts::Session::instance(), QString(), folder);
        ts::Transaction tr(db);
        for (int i = first; i < first + count; ++i) {
            const QString id = QStringLiteral("0001%1").arg(i, 11, 10, QLatin1Char('0'));
            db.execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Birth Weight\") "
                       "VALUES (?, ?, ?, ?)",
                       {id, QStringLiteral("T%1").arg(i), i % 2 ? "F" : "M", 60.0 + i});
            db.execute("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Weight\") VALUES (?, ?, ?)",
                       {id, id, 300.0 + i});
        }
        tr.commit();
        db.close();
        ts::Session::instance().closeFolder(folder);
    }

    // Every table of the folder's store, row by row in key order, as text.
    static QStringList tableContents(const QString& folder)
    {
        QStringList out;
        ts::Database db(ts::Session::instance(), QString(), folder);
        for (const QString& table : db.tables()) {
            out << "# " + table;
            ts::Statement st(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
            while (st.step()) {
                QStringList row;
                for (int c = 0; c < st.columnCount(); ++c)
                    row << (st.isNull(c) ? QStringLiteral("<null>") : st.text(c));
                out << row.join('|');
            }
        }
        db.close();
        ts::Session::instance().closeFolder(folder);
        return out;
    }

    static QString integrity(const QString& folder)
    {
        ts::Database db(ts::Session::instance(), QString(), folder);
        const QString result = db.integrityCheck();
        db.close();
        ts::Session::instance().closeFolder(folder);
        return result;
    }

    static QStringList files(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    static bool sameFolder(const QString& a, const QString& b)
    {
        return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
    }

    QueuedInput m_input;
};
