#pragma once
// A program folder in a temporary directory laid out from the build's one, the
// recorders of messages and text files, and the main window made as the program
// makes it (the data step run), freed as the program frees it.

#include "InstalledProgramFixture.h"
#include "fVRKMain.h"

#include "dLivestock.h"
#include "pVRKCommon.h"

#include "core/AppFolder.h"
#include "core/Messages.h"
#include "core/Progress.h"
#include "core/TextFileViewer.h"
#include "tablestore/TableStore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

// One QApplication for the whole test program.
class ShellApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_screens_shell";
            static char* argv[] = {name, nullptr};
            m_app = std::make_unique<QApplication>(argc, argv);
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

class ShellFolder : public InstalledProgram {
protected:
    void SetUp() override
    {
        InstalledProgram::SetUp();
        Platform::setRememberedAnswersFileForTesting(m_tmp.filePath(QStringLiteral("Remembered.ini")));
    }

    void TearDown() override
    {
        m_window.reset();
        Platform::setRememberedAnswersFileForTesting({});
        InstalledProgram::TearDown();
    }

    // The program's order: the window with its start-up steps, then the data step.
    TfrmVRKMain& start()
    {
        m_window = std::make_unique<TfrmVRKMain>();
        EXPECT_FALSE(m_window->EngineFailed());
        EXPECT_TRUE(m_window->StartUp()) << m_messages.errors().join(" | ").toStdString();
        return *m_window;
    }
    // Closing and freeing as the program ends.
    void stop()
    {
        if (m_window) {
            m_window->close();
            m_window->ShutDown();
            m_window.reset();
        }
    }

    QAction& item(const char* name)
    {
        QAction* action = m_window->menuItem(QString::fromLatin1(name));
        if (!action)
            throw std::runtime_error(std::string("no menu item ") + name);
        return *action;
    }

    Platform::TextFileViewerRecorder m_viewer;
    std::unique_ptr<TfrmVRKMain> m_window;
};
