/*
 * Reads and writes the ini file of a database folder through Platform::IniFile and the Ini
 * helpers, keyed by the names in DatabaseInfoKeys and UpdateStepKey. CompareDatabaseVersion parses
 * both version texts with leadingNumbers, orders their normalized parts with compareParts, and
 * settles ties by whether text follows the recorded numbers. NormalizedDatabasePath and
 * SameDatabasePath let paths written with either separator, with or without a trailing one,
 * compare equal.
 */
#include "database/pDatabaseInfo.h"

#include "platform/core/Exception.h"
#include "platform/core/IniHelpers.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/Failure.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace K = DatabaseInfoKeys;

// The key texts are shared by ReadDatabaseInfo, ReadUpdateDone and WriteUpdateDone, so a changed
// text no longer finds the flags already written; a value outside the enum gives an empty key.
QString UpdateStepKey(TUpdateStep step)
{
    switch (step) {
    case TUpdateStep::VRKDefaults:
        return QStringLiteral("VRK Defaults");
    case TUpdateStep::DamAndSireTagNos:
        return QStringLiteral("Dam and Sire Tag Nos");
    case TUpdateStep::MostRecentWeights:
        return QStringLiteral("Most Recent Weights");
    case TUpdateStep::BreedingInfo:
        return QStringLiteral("Breeding Info");
    case TUpdateStep::ConvertIDs:
        return QStringLiteral("Convert IDs");
    }
    return {};
}

// Reads the flag loaded into this record, not the file; a value outside the enum reads false.
bool TDatabaseInfo::updateDone(TUpdateStep step) const
{
    switch (step) {
    case TUpdateStep::VRKDefaults:
        return VRKDefaults;
    case TUpdateStep::DamAndSireTagNos:
        return DamAndSireTagNos;
    case TUpdateStep::MostRecentWeights:
        return MostRecentWeights;
    case TUpdateStep::BreedingInfo:
        return BreedingInfo;
    case TUpdateStep::ConvertIDs:
        return ConvertIDs;
    }
    return false;
}

namespace {

// The leading numbers of a version text ("2.0.0-beta", "v99.0", "2.0.0.0 (x64)"): each part
// as its digits without leading zeros and trailing zero parts dropped ("1.0" is "1.0.0.0"),
// so that numbers of any length compare right.
struct VersionNumbers {
    // Still true for "0.0", whose parts are all dropped as trailing zeros.
    bool found = false; // the text begins with a number
    QStringList parts;
    // True when anything is left after the last number read, such as "-beta" in "2.0.0-beta" or
    // the dot in "1.".
    bool textFollows = false;
};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Trace of "v02.10.0-rc": the "v" is skipped, the parts read "2", "10", "0", the trailing "0" is
// dropped to give ["2", "10"], and "-rc" sets textFollows.
VersionNumbers leadingNumbers(const QString& text)
{
    const QString t = text.trimmed();
    VersionNumbers v;
    // Only one leading "v" or "V" is skipped; any other letter stops the read with no parts.
    qsizetype i = t.startsWith(QLatin1Char('v'), Qt::CaseInsensitive) ? 1 : 0;
    while (i < t.size() && isDigit(t[i])) {
        const qsizetype start = i;
        while (i < t.size() && isDigit(t[i]))
            ++i;
        QString part = t.mid(start, i - start);
        // One digit is always kept, so "000" becomes "0" and not an empty part.
        while (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            part.remove(0, 1);
        v.parts << part;
        // A dot is taken only when a digit follows it, so "1.x" ends after "1" with text
        // following.
        if (i + 1 < t.size() && t[i] == QLatin1Char('.') && isDigit(t[i + 1]))
            ++i;
        else
            break;
    }
    v.found = !v.parts.isEmpty();
    while (!v.parts.isEmpty() && v.parts.last() == QLatin1String("0"))
        v.parts.removeLast();
    v.textFollows = i < t.size();
    return v;
}

// Numbers of any length in decimal, without leading zeros: the longer is the larger.
int compareParts(const QStringList& a, const QStringList& b)
{
    // A missing part counts as "0". With leading zeros gone, the longer digit string is the larger
    // number, and digit strings of equal length order as text: "9" against "10" gives -1 by
    // length, and no part is ever converted to an integer, so none can overflow.
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QStringLiteral("0");
        const QString y = i < b.size() ? b[i] : QStringLiteral("0");
        if (x.size() != y.size())
            return x.size() < y.size() ? -1 : 1;
        if (const int c = x.compare(y); c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace

TVersionAge CompareDatabaseVersion(const QString& recordedVersion, const QString& programVersion)
{
    const VersionNumbers recorded = leadingNumbers(recordedVersion);
    // A recorded text with no leading number, empty included, is older than any program.
    if (!recorded.found)
        return TVersionAge::Older;
    const VersionNumbers program = leadingNumbers(programVersion);
    // A program that cannot tell its version upgrades every database but its own.
    if (!program.found)
        return recordedVersion.trimmed() == programVersion.trimmed() ? TVersionAge::Same : TVersionAge::Older;
    if (const int order = compareParts(recorded.parts, program.parts); order != 0)
        return order < 0 ? TVersionAge::Older : TVersionAge::Newer;
    // The same numbers with more text after them ("2.0.0-beta" against "2.0.0") came before
    // the release: the upgrade runs once and records the program's version.
    return recorded.textFollows && recordedVersion.trimmed() != programVersion.trimmed() ? TVersionAge::Older
                                                                                         : TVersionAge::Same;
}

QString DatabaseInfoFilePath(const QString& databaseFolder)
{
    return AddBackslash(databaseFolder) + DatabaseInfoFileName;
}

bool DatabaseInfoExists(const QString& databaseFolder)
{
    return QFileInfo(DatabaseInfoFilePath(databaseFolder)).isFile();
}

// Throws when the IniFile does not load; the flags go through UpdateStepKey, so they read the same
// keys as ReadUpdateDone, and each defaults to false.
TDatabaseInfo ReadDatabaseInfo(const QString& fileName)
{
    Platform::IniFile ini(fileName);
    if (!ini.loaded())
        throw Platform::Error(QStringLiteral("Cannot read the file: ") + fileName);
    TDatabaseInfo info;
    info.Application = ini.readString(K::InfoSection, K::Application);
    info.Version = ini.readString(K::InfoSection, K::Version);
    info.DatabaseDescription = ini.readString(K::InfoSection, K::DatabaseDescription);
    info.DatabasePath = ini.readString(K::InfoSection, K::DatabasePath);
    info.TableDefinitionsPath = ini.readString(K::InfoSection, K::TableDefinitionsPath);
    auto flag = [&](TUpdateStep step) { return ini.readBool(K::UpdateSection, UpdateStepKey(step), false); };
    info.VRKDefaults = flag(TUpdateStep::VRKDefaults);
    info.DamAndSireTagNos = flag(TUpdateStep::DamAndSireTagNos);
    info.MostRecentWeights = flag(TUpdateStep::MostRecentWeights);
    info.BreedingInfo = flag(TUpdateStep::BreedingInfo);
    info.ConvertIDs = flag(TUpdateStep::ConvertIDs);
    return info;
}

bool WriteDatabaseIdentity(const QString& fileName, const QString& application, const QString& version,
                           const QString& description, const QString& databasePath, const QString& tableDefinitionsPath)
{
    // The && chain stops at the first write that fails, so the keys before it stay written and the
    // ones after it are left as they were.
    return IniWriteString(fileName, K::InfoSection, K::Application, application)
           && IniWriteString(fileName, K::InfoSection, K::Version, version)
           && IniWriteString(fileName, K::InfoSection, K::DatabaseDescription, description)
           && IniWriteString(fileName, K::InfoSection, K::DatabasePath, AddBackslash(databasePath))
           && IniWriteString(fileName, K::InfoSection, K::TableDefinitionsPath, tableDefinitionsPath);
}

bool WriteBackupIdentity(const QString& fileName, const QString& description, const QString& databasePath)
{
    // Unlike WriteDatabaseIdentity, the path gets no trailing separator here.
    return IniWriteString(fileName, K::InfoSection, K::DatabaseDescription, description)
           && IniWriteString(fileName, K::InfoSection, K::DatabasePath, databasePath);
}

bool ReadUpdateDone(const QString& fileName, TUpdateStep step)
{
    try {
        // Any exception, not only a read failure, counts as not done, so the step runs again
        // rather than being skipped.
        return IniReadBool(fileName, K::UpdateSection, UpdateStepKey(step), false);
    } catch (...) {
        Platform::loggedQuietly("ReadUpdateDone", "the step is taken as not done and runs again");
        return false;
    }
}

bool WriteUpdateDone(const QString& fileName, TUpdateStep step)
{
    return IniWriteBool(fileName, K::UpdateSection, UpdateStepKey(step), true);
}

QString NormalizedDatabasePath(const QString& path)
{
    QString p =
        QDir::cleanPath(QDir::fromNativeSeparators(path.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // The size check and the ":/" check keep the roots "/" and "C:/" whole.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')) && !p.endsWith(QLatin1String(":/")))
        p.chop(1);
    return p;
}

bool SameDatabasePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    // Two blank paths are the same; a blank path never matches a path with text, which would
    // otherwise normalize to ".".
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return a.trimmed().isEmpty() && b.trimmed().isEmpty();
    return NormalizedDatabasePath(a).compare(NormalizedDatabasePath(b), cs) == 0;
}
