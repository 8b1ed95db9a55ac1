/*
 * Helpers shared by the herd calculations: finding the database for a name or a dataset, reading
 * stored dates and numbers out of QVariant values or text, and building quoted SQL names. The
 * database lookups throw a StoreError instead of returning null, so callers can use the reference
 * directly. The readers give an invalid date or no value for null or unreadable input rather than
 * throwing.
 */
#include "calculations/pHerdSql.h"

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/TableDef.h"

using namespace Platform::TableStore;

Database& DatabaseNamed(const QString& nameOrFolder)
{
    // Throws MissingFolder when the session knows no such database.
    Database* db = Session::instance().findDatabase(nameOrFolder);
    if (!db)
        throw StoreError(StoreError::Kind::MissingFolder, {}, QStringLiteral("open database"),
                         QStringLiteral("no database \"%1\"").arg(nameOrFolder));
    return *db;
}

Database& DatabaseOf(const DataSet& dataSet)
{
    Database* db = dataSet.database();
    // A dataset with no database throws a Usage error that names the dataset.
    if (!db)
        throw StoreError(StoreError::Kind::Usage, {}, QStringLiteral("open database"),
                         QStringLiteral("the dataset \"%1\" has no database").arg(dataSet.name()));
    return *db;
}

QDate StoredDate(const QVariant& value)
{
    // An invalid or null variant gives an invalid QDate. Date and date-time values are taken
    // directly; anything else is read as text.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    return StoredDate(QStringView(text));
}

QDate StoredDate(QStringView text)
{
    // Only the first 10 characters count, so any time part after the date is ignored.
    text = text.left(10);
    // "yyyy-mm-dd", as the store writes every date, is read here; a run reads hundreds of
    // thousands. Any other text goes to the general reader.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        int parts[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        bool digits = true;
        for (int p = 0; p < 3 && digits; ++p) {
            for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
                const char16_t c = text[i].unicode();
                if (c < u'0' || c > u'9') {
                    digits = false;
                    break;
                }
                parts[p] = parts[p] * 10 + (c - u'0');
            }
        }
        // A year of 0 falls through to the general reader, and an impossible month or day leaves
        // QDate invalid.
        if (digits && parts[0] > 0)
            return QDate(parts[0], parts[1], parts[2]);
    }
    return QDate::fromString(text, Qt::ISODate);
}

std::optional<double> StoredNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double v = value.toDouble(&ok);
    // Text that is not a number gives no value instead of 0.
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<int> StoredInteger(const QVariant& value)
{
    const std::optional<double> v = StoredNumber(value);
    if (!v)
        return std::nullopt;
    // The cast truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(*v);
}

QVariant NumberOrNull(const std::optional<double>& value)
{
    // No value becomes a null QVariant, so the field is stored as null rather than 0.
    return value ? QVariant(*value) : QVariant();
}

QString Quoted(const QString& identifier)
{
    return quoteIdentifier(identifier);
}

QString TableSql(const QString& tableFileName)
{
    return sqlTableName(tableFileName);
}
