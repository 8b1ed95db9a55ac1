#pragma once
// The plain rules of the Views screen: the birth-year list, the one-line birth average
// and the filters kept in "VRKBirthAverageSettings.ini".

#include <QString>
#include <QStringList>

inline const QString RefreshPromptText = QStringLiteral("Press the refresh button to update the Birth Average's list.");
inline const QString TotalOffspringErrorText = QStringLiteral("ERROR: cannot calculate the Total Offspring Count.");

// "[All Years]" followed by the 22 years from currentYear - 20 up to currentYear + 1.
QStringList BirthYearList(int currentYear);

// The birth average: total offspring per dam row in percent, rounded to 3 decimals and
// written as the shortest number text, then "%", the birth-year suffix ("  For all birth
// years" or "  For birth year: 2004"; none for a year that is no number) and, when a
// group is given, the group suffix (", for all groups" or ", for group: North"). No rows
// give 0%. A negative total (it could not be read) gives TotalOffspringErrorText alone.
QString BirthAveragePercentText(int totalOffspring, int rows, const QString& year, const QString& group);

// The section "Birth Average Settings" of the settings file.
struct BirthAverageSettings {
    QString birthYear;    // "Birth Year", "[All Years]" when missing
    QString group;        // "Group", "[All Groups]" when missing
    QString birthAverage; // "Birth Average", empty when missing
    bool operator==(const BirthAverageSettings&) const = default;
};

// The stored filters, the defaults for what is missing; false when the file exists but
// cannot be read (the defaults are given then).
bool ReadBirthAverageSettings(const QString& fileName, BirthAverageSettings& settings);
// False when the file cannot be written.
bool WriteBirthAverageSettings(const QString& fileName, const BirthAverageSettings& settings);

// The screen's messages; the percentage's failure text stands where the percentage would.
QString ViewsOpenFailedMessage();
QString BirthAveragesUpdateFailedMessage();
QString BirthAveragePercentFailedMessage();
QString BirthAveragePercentErrorText();
QString NoAnimalsToSearchText();
