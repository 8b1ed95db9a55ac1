#pragma once
// The icons of commands: one table from what a command does to the desktop theme's
// icon name, with a picture of our own (icons.qrc) where the theme has none. Screens
// ask by role, never for a style's standard pixmap.
//
//   ui->sbCalculator->setIcon(Platform::commandIcon(Platform::CommandRole::Calculator));

#include <QIcon>
#include <QString>

namespace Platform {

enum class CommandRole {
    Exit,
    Reports,
    Views,
    Livestock,
    Pasture,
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

// The program's own icon, in every bundled size.
QIcon programIcon();

} // namespace Platform
