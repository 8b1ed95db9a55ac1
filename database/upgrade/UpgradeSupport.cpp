/*
 * Defines the shared upgrade helpers: fixed message texts, a log time stamp, trailing-separator
 * removal, store lookup by folder path, and a guard that closes the progress window when it goes
 * out of scope.
 */
#include "database/upgrade/UpgradeSupport.h"

#include "database/pCommonDB.h"

#include "platform/core/Progress.h"
#include "platform/tablestore/StoreError.h"

#include <QDateTime>
#include <QLocale>

namespace Upgrade {

const QString ContactLine = QStringLiteral("Please contact Tolvane Development for support.");
const QString CRLF = QStringLiteral("\r\n");

QString LogTimeText()
{
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + locale.toString(now.time(), QLocale::LongFormat);
}

QString WithoutSeparator(const QString& folder)
{
    QString f = folder;
    // At least one character is always kept, so "/" stays "/" while "C:\Data\\" becomes "C:\Data".
    while (f.size() > 1 && (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))))
        f.chop(1);
    return f;
}

Platform::TableStore::Database& FolderStore(const QString& folder)
{
    return RequireDatabase(WithoutSeparator(folder));
}

ProgressCloser::~ProgressCloser()
{
    CloseProgressBar();
}

} // namespace Upgrade
