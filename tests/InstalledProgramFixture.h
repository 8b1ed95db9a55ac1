#pragma once
// A program installed in a temporary directory: the build's shipped folders copied in,
// fresh settings, a message recorder and no progress window left over; the data modules
// made and freed in the order of the program's start-up and shut-down. The fixtures of
// the herd database, the rules and the main window build on it.

#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pHerdDatabase.h"
#include "database/pVRKCommon.h"
#include "tests/QStringPrinting.h"
#include "tests/TestFolders.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <memory>

class InstalledProgram : public ::testing::Test {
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
        Platform::TableStore::Session::instance().closeAll();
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

    // Opens the herd the settings name ("Main Database" in a fresh folder) after
    // startModules(); gives the description and folder as opened. Call it in
    // ASSERT_NO_FATAL_FAILURE.
    void openSavedHerd(QString* description = nullptr, QString* folder = nullptr)
    {
        QString d = SavedSettings.DatabaseDescription;
        QString f = SavedSettings.DatabasePath;
        ASSERT_TRUE(OpenHerdDatabase(d, f)) << m_messages.errors().join("\n").toStdString();
        if (description)
            *description = d;
        if (folder)
            *folder = f;
    }

    Platform::TableStore::Table& animals() { return *DM_Livestock->tblLivestockData; }
    // Appends an animal through tblLivestockData with the given fields and posts it.
    QString addAnimal(const QString& tagNo, const std::map<QString, QVariant>& fields = {})
    {
        animals().append();
        animals().fieldByName("Tag No").setValue(tagNo);
        for (const auto& [name, value] : fields)
            animals().fieldByName(name).setValue(value);
        animals().post();
        return animals().fieldByName("Animal ID").asString();
    }

    QString path(const QString& relative) const { return m_tmp.filePath(relative); }

    // Rows of "Databases.db" as "description|path|prefix", read straight from the store.
    QStringList databaseRows() const
    {
        QStringList rows;
        Platform::TableStore::Table t(path(QStringLiteral("Common")), QStringLiteral("Databases.db"));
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
