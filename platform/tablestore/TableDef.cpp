/*
 * Keeps one table that ties each field type code to its display name, a further accepted name and
 * a keyword, and answers lookups in either direction by scanning it. The remaining functions
 * classify field types, compare field definitions, split index field lists, find fields and
 * indexes in a TableDef by name without regard to case, and turn a table file name into a
 * double-quoted SQL identifier.
 */
#include "platform/tablestore/TableDef.h"

namespace Platform::TableStore {

namespace {
// fieldTypeName reads `name`, fieldTypeFromName accepts `name` or `alt`, and fieldTypeFromKeyword
// accepts only `keyword`.
struct TypeName {
    int code;
    const char* name;    // FieldTypeName
    const char* alt;     // further accepted name
    const char* keyword; // keyword form
};
// Each code must equal its FieldType enumerator, because fieldTypeFromKeyword casts the code
// straight to FieldType.
const TypeName typeNames[] = {
    {1, "Characters", "Alpha", "ALPHA"},
    {2, "Number", "Number", "NUMBER"},
    {3, "Money", "Money", "MONEY"},
    {4, "Short Integer", "Short", "SHORT"},
    {5, "Long Integer", "LongInteger", "LONGINTEGER"},
    {6, "BCD", "BCD", "BCD"},
    {7, "Date", "Date", "DATE"},
    {8, "Time", "Time", "TIME"},
    {9, "Date Time", "TimeStamp", "TIMESTAMP"},
    {10, "Memo", "Memo", "MEMO"},
    {11, "Formatted Memo", "FormattedMemo", "FORMATTEDMEMO"},
    {12, "Graphic", "Graphic", "GRAPHIC"},
    {13, "OLE", "OLE", "OLE"},
    {14, "Logical", "Logical", "LOGICAL"},
    {15, "Auto Increment", "AutoIncrement", "AUTOINCREMENT"},
    {16, "Binary", "Binary", "BINARY"},
    {17, "Byte", "Bytes", "BYTES"},
};
} // namespace

QString fieldTypeName(int code)
{
    for (const auto& t : typeNames)
        if (t.code == code)
            return QString::fromLatin1(t.name);
    // An unknown code, 0 included, gives an empty string.
    return {};
}

int fieldTypeFromName(const QString& name)
{
    // The text is trimmed, so " money " finds code 3; the first matching row wins.
    const QString n = name.trimmed();
    for (const auto& t : typeNames)
        if (n.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0
            || n.compare(QLatin1String(t.alt), Qt::CaseInsensitive) == 0)
            return t.code;
    // 0 is FieldType::None.
    return 0;
}

FieldType fieldTypeFromKeyword(const QString& keyword)
{
    const QString n = keyword.trimmed();
    for (const auto& t : typeNames)
        if (n.compare(QLatin1String(t.keyword), Qt::CaseInsensitive) == 0)
            return static_cast<FieldType>(t.code);
    return FieldType::None;
}

bool isTextType(FieldType t)
{
    return t == FieldType::Alpha || t == FieldType::Memo || t == FieldType::FormattedMemo;
}

bool isIntegerType(FieldType t)
{
    return t == FieldType::Short || t == FieldType::LongInteger || t == FieldType::AutoIncrement;
}

bool isNumericType(FieldType t)
{
    return isIntegerType(t) || t == FieldType::Number || t == FieldType::Money || t == FieldType::BCD;
}

bool isBlobType(FieldType t)
{
    return t == FieldType::Graphic || t == FieldType::OLE || t == FieldType::Binary || t == FieldType::Bytes;
}

// Names are not compared, and the check texts are compared exactly, so a minValue of "100" and one
// of "100.0" count as different.
bool FieldDef::sameDefinition(const FieldDef& o) const
{
    return type == o.type && size == o.size && required == o.required && minValue == o.minValue
           && maxValue == o.maxValue && defaultValue == o.defaultValue && picture == o.picture;
}

QStringList IndexDef::splitFields(const QString& text)
{
    QStringList out;
    // "Pasture; ;Season" gives {"Pasture", "Season"}; empty text gives an empty list.
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const QString p = part.trimmed();
        if (!p.isEmpty())
            out << p;
    }
    return out;
}

// Where names repeat, the earlier field is returned.
int TableDef::fieldIndex(const QString& n) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Returns the first index flagged primary, or nullptr when none is.
const IndexDef* TableDef::primaryIndex() const
{
    for (const auto& ix : indexes)
        if (ix.primary)
            return &ix;
    return nullptr;
}

const IndexDef* TableDef::findIndex(const QString& n) const
{
    // A non-empty name never matches the primary index, even when that index has a name.
    if (n.isEmpty())
        return primaryIndex();
    for (const auto& ix : indexes)
        if (!ix.primary && ix.name.compare(n, Qt::CaseInsensitive) == 0)
            return &ix;
    return nullptr;
}

QString baseTableName(const QString& name)
{
    QString n = name.trimmed();
    // A path is allowed: keep only the file name.
    const int slash = std::max(n.lastIndexOf(QLatin1Char('/')), n.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0)
        n = n.mid(slash + 1);
    const int dot = n.lastIndexOf(QLatin1Char('.'));
    // With dot > 0, a name that only starts with a dot stays whole; "a.b.DB" becomes "a.b".
    if (dot > 0)
        n = n.left(dot);
    return n;
}

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    // My"T becomes "My""T".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString sqlTableName(const QString& name)
{
    // "C:/Herd/LivestockData.DB" becomes "\"LivestockData\"".
    return quoteIdentifier(baseTableName(name));
}

} // namespace Platform::TableStore
