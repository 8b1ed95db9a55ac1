#pragma once
// A program folder in a temporary directory laid out from the build's program folder
// (its Common and TblDef folders), fresh settings, a message recorder, and the data
// modules made and freed as the program's start-up and shut-down do.

#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pVRKCommon.h"
#include "tests/InstalledProgramFixture.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace ts = Platform::TableStore;

class HerdFolder : public InstalledProgram {
protected:
    QString appFolder() const { return m_tmp.path(); }

    QStringList databaseFolders() const
    {
        return QDir(m_tmp.path()).entryList({QStringLiteral("DB_*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
};
