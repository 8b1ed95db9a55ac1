#pragma once
// A program folder in a temporary directory laid out from the build's program folder,
// the data modules made as the start-up does with the record rules bound, the
// "Main Database" herd opened, a message recorder, and the calculation hooks bound to
// recorders that do what the calculations would write.

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pAnimalRules.h"
#include "database/pHerdDatabase.h"
#include "database/pRecordRules.h"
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

#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace ts = Platform::TableStore;

// What the Livestock and Pasture screens were asked to do.
class ScreenRecorder : public LivestockScreenHooks, public PastureScreenHooks {
public:
    bool PrepareLivestockCalculations() override { return true; }
    void RefreshLivestockGrid() override {}
    void BindLivestockNavigators(bool bindBoth) override { navigatorBinds.push_back(bindBoth); }
    bool ShowsCompareADGPage() const override { return false; }
    void GotoFirstAnimal() override {}
    MainPage CurrentMainPage() const override { return MainPage::Other; }
    PerformancePage CurrentPerformancePage() const override { return PerformancePage::Other; }
    bool ShowsEPDComparisonPage() const override { return false; }
    void SetBreedingControlsEnabled(bool) override {}
    void ShowPictureFile(const QString&) override {}
    void SetCarcassPriceLabel(const QString&) override {}
    void CollapsePedigreeAndRefreshGrid() override { ++collapses; }
    void RefreshRateOfGainChart() override {}
    void ShowMaternalScore() override {}

    void SetAnimalsInPasturesStale(bool stale) override { pasturesStale = stale; }
    bool PostPastureTables(bool) override { return true; }
    Platform::Outcome UpdatePastureCurrentPasture() override { return {}; }
    void RefreshPasturesGrid() override {}
    void RefreshAnimalsInCurrentPastureGrid() override {}

    std::vector<bool> navigatorBinds;
    int collapses = 0;
    bool pasturesStale = false;
};

class AnimalHerd : public InstalledProgram {
protected:
    void SetUp() override
    {
        InstalledProgram::SetUp();
        if (HasFatalFailure())
            return;
        m_savedHooks = Calculations();
        bindRecordingCalculations();

        startModules();
        // The module binds them itself when made; binding again is harmless.
        BindRecordRules(*m_livestock);
        ASSERT_NO_FATAL_FAILURE(openSavedHerd());
        ASSERT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
        // The first opening upgrades the new database with progress windows of its own;
        // the tests count only theirs.
        Platform::resetProgressForTesting();
    }

    void TearDown() override
    {
        SetLivestockScreen(nullptr);
        SetPastureScreen(nullptr);
        stopModules();
        Calculations() = m_savedHooks;
        InstalledProgram::TearDown();
    }

    // The calculations as hooks that record their calls and write what is checked here:
    // the maternal score as the sum of the four scores. The most recent weight is the herd
    // database's own and runs as in the program.
    void bindRecordingCalculations()
    {
        CalculationHooks& c = Calculations();
        c = CalculationHooks();
        c.CalculateMaternalScore = [this](ts::DataSet& a) {
            ++maternalScoreCalls;
            int sum = 0;
            for (const char* f : {"Calving Ease", "Calving Period", "Calf Birth Condition", "Cow Problems"})
                sum += a.fieldByName(f).asInt();
            a.fieldByName("Maternal Score").setValue(sum);
        };
        c.CalculateAnimalWeightRatios = [this](const QString& id, const QString& dam) {
            ratioCalls.push_back(id + "|" + dam);
            return true;
        };
    }

    ts::Database& herd() { return *DM_Livestock->dbLivestock; }
    QString herdName() const { return DM_Livestock->tblLivestockData->databaseName(); }

    QVariant stored(const QString& animalID, const QString& field)
    {
        return herd().scalar(QStringLiteral("SELECT \"%1\" FROM \"LivestockData\" WHERE \"Animal ID\" = ?").arg(field),
                             {animalID});
    }
    qint64 count(const QString& table, const QString& where = QStringLiteral("1"), const QVariantList& values = {})
    {
        return herd()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE %2").arg(table, where), values)
            .toLongLong();
    }
    QString counter() { return herd().scalar(QStringLiteral("SELECT \"ID\" FROM \"IDTable\"")).toString(); }
    void setCounter(const QString& value)
    {
        herd().execute(QStringLiteral("UPDATE \"IDTable\" SET \"ID\" = ?"), {value});
    }
    QString prefix() const { return QStringLiteral("0001"); }

    CalculationHooks m_savedHooks;
    int maternalScoreCalls = 0;
    QStringList ratioCalls;
};
