#pragma once
// A program folder with the "Main Database" herd open through the data modules, page
// refreshes on as after start-up, and the Livestock screen made in an MDI area of a
// main window, freed before the data modules as the program frees it.

#include "screens/livestock/fLivestockData.h"
#include "tests/InstalledProgramFixture.h"

#include "database/dLivestock.h"
#include "database/pHerdDatabase.h"
#include "database/pVRKCommon.h"

#include "platform/tablestore/TableStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>

#include <map>
#include <memory>

namespace ts = Platform::TableStore;

class ScreenApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_screens_livestock";
            static char* argv[] = {name, nullptr};
            m_app = std::make_unique<QApplication>(argc, argv);
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

class LivestockScreenTest : public InstalledProgram {
protected:
    void SetUp() override
    {
        InstalledProgram::SetUp();
        if (HasFatalFailure())
            return;
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd());
        SuspendPageRefresh = false;
    }

    void TearDown() override
    {
        FreeLivestockScreen();
        m_main.reset();
        InstalledProgram::TearDown();
    }

    TfrmLivestockData& show()
    {
        if (!m_main) {
            m_main = std::make_unique<QMainWindow>();
            m_area = new QMdiArea(m_main.get());
            m_main->setCentralWidget(m_area);
            m_main->resize(1280, 800);
            m_main->show();
        }
        EXPECT_TRUE(ShowLivestockScreen(m_area)) << m_messages.errors().join("\n").toStdString();
        return *frmLivestockData;
    }
    // The program ends: the screen's closing, then freed; the settings written.
    void restart()
    {
        EXPECT_TRUE(LivestockScreenCloseQuery());
        FreeLivestockScreen();
        SaveSettings();
        SavedSettings = recSavedSettings();
        LoadSettings();
    }

    QString currentAnimal() { return animals().fieldByName("Animal ID").asString(); }
    QString currentTag() { return animals().fieldByName("Tag No").asString(); }

    template <class T = QWidget>
    T* find(const char* name)
    {
        T* w = frmLivestockData ? frmLivestockData->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return w;
    }
    // The focus moves into a control as a click or Tab would move it.
    void focusOn(QWidget* w)
    {
        // A closed drop-down may leave no window active offscreen.
        if (!QApplication::activeWindow())
            QApplication::setActiveWindow(m_main.get());
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }

    std::unique_ptr<QMainWindow> m_main;
    QMdiArea* m_area = nullptr;
};
