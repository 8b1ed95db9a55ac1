#include "database/pCommonZip.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/Exception.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/Session.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace {

QString& lastError()
{
    static QString text;
    return text;
}

const QString kContactSupport = QStringLiteral("Please contact Tolvane Development for support.");

// The store keeps its open files in WAL mode; zipping or replacing them under an open
// connection would copy or leave a half-written state.
void closeStores(const QString& folder, bool withSubfolders)
{
    auto& session = Platform::TableStore::Session::instance();
    session.closeFolder(folder);
    if (!withSubfolders)
        return;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        session.closeFolder(it.next());
}

// Journal files of an older store file must never be applied to the one just extracted.
void removeStaleStoreCompanions(const QString& destFolder, const QStringList& extracted)
{
    for (const QString& name : extracted) {
        if (!name.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive))
            continue;
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            const QString companion = name + QLatin1String(suffix);
            if (!extracted.contains(companion))
                QFile::remove(QDir(destFolder).filePath(companion));
        }
    }
}

bool ensureFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    return QDir().mkdir(folder);
}

bool finish(const Platform::Zip::Outcome& outcome)
{
    lastError() = outcome.ok ? QString() : outcome.error;
    return outcome.ok;
}

} // namespace

QString ZipArchiveName(const QString& ZipFile)
{
    if (ZipFile.contains(QLatin1String(".zip"), Qt::CaseInsensitive))
        return ZipFile;
    return ZipFile + QStringLiteral(".zip");
}

QString LastZipError()
{
    return lastError();
}

bool ZipFolder(const QString& Folder, const QString& ZipFile, bool WithSubfolders)
{
    // ".zip" is appended before anything else, so that the archive replaced is the one
    // written: an older "Herd.zip" never keeps entries of files that are gone.
    const QString archive = ZipArchiveName(ZipFile);
    try {
        if (QFileInfo(Folder).isDir())
            closeStores(Folder, WithSubfolders);
        const Platform::Zip::Outcome outcome = Platform::Zip::zipFolder(Folder, archive, WithSubfolders, 9);
        if (!outcome.ok && QFileInfo::exists(archive))
            QFile::remove(archive);
        return finish(outcome);
    } catch (const std::exception& e) {
        Platform::loggedQuietly("ZipFolder", "the caller tells it in its own words");
        lastError() = QString::fromLocal8Bit(e.what());
        QFile::remove(archive);
        return false;
    }
}

namespace {

// Extracts into a folder made first: a folder that cannot be made is reported with the
// caller's failure text; what the archive's entries replace is closed before. Failed with
// the reason LastZipError gives.
Platform::Outcome extractInto(const QString& DestFolder, const QString& failure,
                              const std::function<Platform::Zip::Outcome()>& extract)
{
    const Platform::Outcome extracted = Platform::attempt([&] {
        if (!ensureFolder(DestFolder)) {
            ShowError(failure + QStringLiteral("\r\n") + kContactSupport, QStringLiteral("pCommon"), true);
            throw Platform::Error(QStringLiteral("Cannot create the folder ") + DestFolder);
        }
        closeStores(DestFolder, false);
        const Platform::Zip::Outcome outcome = extract();
        if (!outcome.ok)
            throw Platform::Error(outcome.error);
        removeStaleStoreCompanions(DestFolder, outcome.names);
    });
    lastError() = extracted.reason();
    return extracted;
}

} // namespace

Platform::Outcome UnzipAll(const QString& DestFolder, const QString& ZipFile)
{
    const QString archive = ZipArchiveName(ZipFile);
    return extractInto(DestFolder,
                       QStringLiteral("Error: cannot extract all files in zip file: ") + archive
                           + QStringLiteral(" to: ") + DestFolder,
                       [&] { return Platform::Zip::extractAll(archive, DestFolder); });
}

bool UnzipFile(const QString& DestFolder, const QString& ZipFile, const QString& EntryName)
{
    const Platform::Outcome extracted =
        extractInto(DestFolder,
                    QStringLiteral("Error: cannot extract file: ") + EntryName + QStringLiteral(" in zip file: ")
                        + ZipFile + QStringLiteral(" to: ") + DestFolder,
                    [&] { return Platform::Zip::extractEntry(ZipFile, EntryName, DestFolder); });
    Platform::loggedQuietly("UnzipFile", "the caller tells it in its own words", extracted);
    return static_cast<bool>(extracted);
}
