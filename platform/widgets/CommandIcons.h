#pragma once
// The icons of commands: one table from what a command does to the desktop theme's
// icon name, with a picture of our own (icons.qrc) where the theme has none. Screens
// ask by role, never for a style's standard pixmap; a command of the program's own
// brings its picture and asks with it.
//
//   ui->sbCalculator->setIcon(Platform::commandIcon(Platform::CommandRole::Calculator));
//   ui->spHerd->setIcon(Platform::commandIcon("", QStringLiteral(":/main/herd.png")));

#include <QIcon>
#include <QString>

namespace Platform {

enum class CommandRole {
    Exit,
    Reports,
    Views,
    Calculator,
    About,
};

// The theme's icon name of the role (empty: the desktop has no name for it) and the
// bundled picture used when the theme lacks the name.
struct CommandIconRow {
    CommandRole role;
    const char* themeName;
    const char* fallback;
};
const CommandIconRow& commandIconRow(CommandRole role);

QIcon commandIcon(CommandRole role);

// The theme's icon of the name, or the picture when the name is empty or the theme
// lacks it.
QIcon commandIcon(const char* themeName, const QString& fallback);

// The program's own icon, in every bundled size.
QIcon programIcon();

} // namespace Platform
