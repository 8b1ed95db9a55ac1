#pragma once
// A program folder in a temporary directory laid out from the build's program folder
// (its Common and TblDef folders), fresh settings, a message recorder, and the data
// modules made and freed as the program's start-up and shut-down do.

#include "TestFolders.h"
#include "dLivestock.h"
#include "dVRKLists.h"
#include "pVRKCommon.h"

#include "core/AppFolder.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "tablestore/TableStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace ts = Platform::TableStore;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

class HerdFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        ASSERT_TRUE(copyShippedProgramFolder(m_tmp.path()));
        Platform::setApplicationFolderForTesting(m_tmp.path());
        Platform::resetProgressForTesting();
        SavedSettings = recSavedSettings();
        SuspendPageRefresh = true;
    }

    void TearDown() override
    {
        stopModules();
        ts::Session::instance().closeAll();
        Platform::resetProgressForTesting();
        Platform::setApplicationFolderForTesting({});
    }

    // The start-up data step's order: the settings, the herd module, the list module.
    void startModules()
    {
        LoadSettings();
        m_livestock = std::make_unique<TDM_Livestock>();
        m_lists = std::make_unique<TDM_VRKLists>();
    }
    // Shut-down: the list module goes first in the program too (it was made last).
    void stopModules()
    {
        m_lists.reset();
        m_livestock.reset();
    }

    QString path(const QString& relative) const { return m_tmp.filePath(relative); }
    QString appFolder() const { return m_tmp.path(); }

    QStringList databaseFolders() const
    {
        return QDir(m_tmp.path()).entryList({QStringLiteral("DB_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Rows of "Databases.db" as "description|path|prefix", read straight from the store.
    QStringList databaseRows() const
    {
        QStringList rows;
        ts::Table t(path(QStringLiteral("Common")), QStringLiteral("Databases.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            rows << t.fieldByName("Description").asString() + "|" + t.fieldByName("Database Path").asString() + "|"
                    + t.fieldByName("DatabasePrefix").asString();
        return rows;
    }

    QTemporaryDir m_tmp;
    Platform::MessageRecorder m_messages;
    std::unique_ptr<TDM_Livestock> m_livestock;
    std::unique_ptr<TDM_VRKLists> m_lists;
};
