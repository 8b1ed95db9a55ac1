#include "platform/widgets/CommandIcons.h"

#include <iterator>

// Resources of a static library are registered by hand (outside any namespace).
static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    (void)done;
}

namespace Platform {

namespace {

// Names from the freedesktop icon naming list; the summary screens have no name there
// and always show our picture.
const CommandIconRow kRows[] = {
    {CommandRole::Exit, "application-exit", ":/icons/exit.png"},
    {CommandRole::Reports, "x-office-document", ":/icons/reports.png"},
    {CommandRole::Views, "", ":/icons/views.png"},
    {CommandRole::Calculator, "accessories-calculator", ":/icons/calculator.png"},
    {CommandRole::About, "help-about", ":/icons/about.png"},
};

} // namespace

const CommandIconRow& commandIconRow(CommandRole role)
{
    for (const CommandIconRow& row : kRows)
        if (row.role == role)
            return row;
    return kRows[0];
}

QIcon commandIcon(CommandRole role)
{
    initIconResources();
    const CommandIconRow& row = commandIconRow(role);
    return commandIcon(row.themeName, QString::fromLatin1(row.fallback));
}

QIcon commandIcon(const char* themeName, const QString& fallback)
{
    const QIcon bundled(fallback);
    const QString name = QString::fromLatin1(themeName);
    return name.isEmpty() ? bundled : QIcon::fromTheme(name, bundled);
}

QIcon programIcon()
{
    initIconResources();
    QIcon icon;
    for (int size : {16, 32, 48, 64, 256})
        icon.addFile(QStringLiteral(":/icons/pastorin-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace Platform
