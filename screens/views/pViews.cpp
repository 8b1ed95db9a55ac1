/*
 * Builds the Views screen's texts and stored filters without touching the screen itself.
 * BirthYearList and BirthAveragePercentText produce what the pick list and the average line show.
 * The settings pair reads and writes the three filter keys under one section, and the message
 * functions give the screen's fixed wording.
 */
#include "screens/views/pViews.h"

#include "calculations/dViews.h"
#include "platform/core/Rounding.h"
#include "platform/core/TextHelpers.h"

#include "platform/core/IniFile.h"

namespace {

// The section and key names are shared by ReadBirthAverageSettings and WriteBirthAverageSettings,
// so a value written is found again on the next read.
const QString kSection = QStringLiteral("Birth Average Settings");
const QString kBirthYearKey = QStringLiteral("Birth Year");
const QString kGroupKey = QStringLiteral("Group");
const QString kBirthAverageKey = QStringLiteral("Birth Average");

} // namespace

QStringList BirthYearList(int currentYear)
{
    QStringList years{AllYearsText};
    // With currentYear 2024 this adds 2004 through 2025, so the list holds 23 entries with the
    // all-years text first.
    for (int year = currentYear - 20; year <= currentYear + 1; ++year)
        years << QString::number(year);
    return years;
}

QString BirthAveragePercentText(int totalOffspring, int rows, const QString& year, const QString& group)
{
    if (totalOffspring < 0)
        return TotalOffspringErrorText;
    // A year text that is no number gives 0, which leaves out the birth-year suffix below.
    const int yearNumber = year == AllYearsText ? 0 : StrToIntDefault(year, 0);
    // With 30 offspring over 20 dam rows this gives 150.0; zero rows give 0 rather than dividing
    // by zero.
    const double percent = rows > 0 ? double(totalOffspring) / rows * 100.0 : 0.0;
    // Fifteen significant digits: the shortest text of the rounded value, as the user reads it.
    QString text = QString::number(RoundToDecimals(percent, 3), 'g', 15) + QLatin1Char('%');
    if (year == AllYearsText)
        text += QStringLiteral("  For all birth years");
    else if (yearNumber > 0)
        text += QStringLiteral("  For birth year: ") + year;
    if (!group.isEmpty())
        text += group == AllGroupsText ? QStringLiteral(", for all groups") : QStringLiteral(", for group: ") + group;
    return text;
}

bool ReadBirthAverageSettings(const QString& fileName, BirthAverageSettings& settings)
{
    const Platform::IniFile ini(fileName);
    settings.birthYear = ini.readString(kSection, kBirthYearKey, AllYearsText);
    settings.group = ini.readString(kSection, kGroupKey, AllGroupsText);
    settings.birthAverage = ini.readString(kSection, kBirthAverageKey);
    return ini.loaded();
}

bool WriteBirthAverageSettings(const QString& fileName, const BirthAverageSettings& settings)
{
    Platform::IniFile ini(fileName);
    ini.writeString(kSection, kBirthYearKey, settings.birthYear);
    ini.writeString(kSection, kGroupKey, settings.group);
    ini.writeString(kSection, kBirthAverageKey, settings.birthAverage);
    // The three keys are set first, and only the result of saving the file is returned.
    return ini.save();
}

QString ViewsOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the Views screen.");
}

QString BirthAveragesUpdateFailedMessage()
{
    return QStringLiteral("Cannot update the Birth Averages list.");
}

QString BirthAveragePercentFailedMessage()
{
    return QStringLiteral("Cannot calculate the Birth Averages percentage.");
}

QString BirthAveragePercentErrorText()
{
    return QStringLiteral("ERROR: cannot calculate the Birth Averages percentage.");
}

QString NoAnimalsToSearchText()
{
    return QStringLiteral("There are no animals selected to search.");
}
