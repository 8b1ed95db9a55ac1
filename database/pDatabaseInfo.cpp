#include "database/pDatabaseInfo.h"

#include "database/pCommon.h"

#include "platform/core/Failure.h"
#include "platform/core/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QVersionNumber>

namespace K = DatabaseInfoKeys;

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

// The whole text as a version number; null when it is none.
QVersionNumber versionNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    const QVersionNumber number = QVersionNumber::fromString(trimmed, &end);
    return end == trimmed.size() ? number.normalized() : QVersionNumber();
}

} // namespace

TVersionAge CompareDatabaseVersion(const QString& recordedVersion, const QString& programVersion)
{
    const QVersionNumber recorded = versionNumber(recordedVersion);
    const QVersionNumber program = versionNumber(programVersion);
    if (recorded.isNull() || program.isNull())
        return recordedVersion.trimmed() == programVersion.trimmed() && !recordedVersion.trimmed().isEmpty()
                   ? TVersionAge::Same
                   : TVersionAge::Older;
    const int order = QVersionNumber::compare(recorded, program);
    return order < 0 ? TVersionAge::Older : order > 0 ? TVersionAge::Newer : TVersionAge::Same;
}

QString DatabaseInfoFilePath(const QString& databaseFolder)
{
    return AddBackslash(databaseFolder) + DatabaseInfoFileName;
}

bool DatabaseInfoExists(const QString& databaseFolder)
{
    return QFileInfo(DatabaseInfoFilePath(databaseFolder)).isFile();
}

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
    return IniWriteString(fileName, K::InfoSection, K::Application, application)
           && IniWriteString(fileName, K::InfoSection, K::Version, version)
           && IniWriteString(fileName, K::InfoSection, K::DatabaseDescription, description)
           && IniWriteString(fileName, K::InfoSection, K::DatabasePath, AddBackslash(databasePath))
           && IniWriteString(fileName, K::InfoSection, K::TableDefinitionsPath, tableDefinitionsPath);
}

bool WriteBackupIdentity(const QString& fileName, const QString& description, const QString& databasePath)
{
    return IniWriteString(fileName, K::InfoSection, K::DatabaseDescription, description)
           && IniWriteString(fileName, K::InfoSection, K::DatabasePath, databasePath);
}

bool ReadUpdateDone(const QString& fileName, TUpdateStep step)
{
    try {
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
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return a.trimmed().isEmpty() && b.trimmed().isEmpty();
    return NormalizedDatabasePath(a).compare(NormalizedDatabasePath(b), cs) == 0;
}
