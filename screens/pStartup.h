#pragma once
// The program's entry steps that come before and around the main window: the single
// instance, the hint timings and the whole run from start to shut-down.
#include <QString>

class QWidget;

// True when another instance of the program with this title runs: that instance has
// been asked to come to the front and this one should end. False for the first
// instance, which from now on listens for later starts until ReleaseSingleInstance.
bool CheckAppAlreadyRunning(const QString& title);
// The window the first instance brings to the front when another start asks for it
// (restored when minimized; an open modal dialog comes up over it).
void SetSingleInstanceWindow(QWidget* window);
// Stops listening; a later start is a first instance again.
void ReleaseSingleInstance();

// Hints show after 10 ms and stay up for 20 s.
void SetHintTimes();
inline constexpr int HintShowDelay = 10;
inline constexpr int HintHidePause = 20000;

// The program after the single-instance check: the main window with its start-up
// steps, the data step, the message loop and shut-down. Returns the exit code.
int RunPastorin();
