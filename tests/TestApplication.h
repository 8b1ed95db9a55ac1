#pragma once
// The QApplication that widget tests need, one per test program.

#include <QApplication>
#include <QByteArray>

// Made by the first call, with that program name, unless the program has one already.
inline QApplication& testApplication(const char* programName)
{
    static int argc = 1;
    static QByteArray name;
    static char* argv[] = {nullptr, nullptr};
    if (!QApplication::instance()) {
        name = programName;
        argv[0] = name.data();
    }
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    return app ? *app : *qApp;
}
