#pragma once
// One running instance per user: the first start listens on a local socket named
// after the program's title; a later start asks it to come to the front and ends.
#include <QString>

class QWidget;

namespace Platform {

// True when another instance of the program with this title runs: that instance has
// been asked to come to the front and this one should end. False for the first
// instance, which from now on listens for later starts until releaseSingleInstance.
bool CheckAppAlreadyRunning(const QString& title);
// The window the first instance brings to the front when another start asks for it
// (restored when minimized, in the state it had before; an open modal dialog comes up
// over it).
void setSingleInstanceWindow(QWidget* window);
// Stops listening; a later start is a first instance again.
void releaseSingleInstance();

} // namespace Platform
