#pragma once
// A program folder in a temporary directory laid out from the build's one, the
// recorders of messages, file dialogs and text files, and the main window made as the
// program makes it (the data step run), freed as the program frees it. Widgets and
// commands are found by their object names.

#include "screens/main/fVRKMain.h"
#include "tests/InstalledProgramFixture.h"

#include "database/dLivestock.h"
#include "database/pVRKCommon.h"

#include "platform/core/AppFolder.h"
#include "platform/core/FileDialogs.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/core/TextFileViewer.h"
#include "platform/tablestore/TableStore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

// One QApplication for the whole test program.
class MainApplication : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_screens_main";
            static char* argv[] = {name, nullptr};
            m_app = std::make_unique<QApplication>(argc, argv);
        }
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

class MainWindowFolder : public InstalledProgram {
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
        EXPECT_FALSE(m_window->CannotStart());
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
        auto* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
        if (!action)
            throw std::runtime_error(std::string("no menu item ") + name);
        return *action;
    }
    template <typename T>
    T& widget(const char* name)
    {
        auto* w = m_window->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return *w;
    }

    Platform::TextFileViewerRecorder m_viewer;
    Platform::FileDialogRecorder m_dialogs;
    std::unique_ptr<TfrmVRKMain> m_window;
};
