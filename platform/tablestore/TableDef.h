#pragma once
// Table definitions: fields with the engine's field types and validity checks, the
// primary index and named secondary indexes. Used to create and restructure tables and
// read back from the store (Database::tableDef).

#include <QList>
#include <QString>
#include <QStringList>

namespace Platform::TableStore {

// Numbered as the restructure utilities number them (0 = no type).
enum class FieldType {
    None = 0,
    Alpha = 1,          // text of `size` characters (cut to the size on write)
    Number = 2,         // floating point
    Money = 3,          // floating point shown as currency
    Short = 4,          // 16-bit integer
    LongInteger = 5,    // 32-bit integer
    BCD = 6,            // kept as floating point
    Date = 7,           // stored "yyyy-MM-dd"
    Time = 8,           // stored "HH:mm:ss"
    TimeStamp = 9,      // stored "yyyy-MM-ddTHH:mm:ss"
    Memo = 10,          // text of any length
    FormattedMemo = 11, // text of any length
    Graphic = 12,       // bytes
    OLE = 13,           // bytes
    Logical = 14,       // true/false, stored 1/0
    AutoIncrement = 15, // integer numbered by the store on insert
    Binary = 16,        // bytes of any length
    Bytes = 17          // bytes, cut to `size`
};

// The names of the field-type table: "Characters", "Number", ... (empty for others).
QString fieldTypeName(int code);
// "Alpha"/"Characters", "Short"/"Short Integer", ... in any case; 0 for unknown text.
int fieldTypeFromName(const QString& name);
// The keyword form: "ALPHA", "LONGINTEGER", "TIMESTAMP", "BYTES" ... in any case; None for unknown.
FieldType fieldTypeFromKeyword(const QString& keyword);
bool isTextType(FieldType t);    // Alpha, Memo, FormattedMemo
bool isNumericType(FieldType t); // Number, Money, BCD, Short, LongInteger, AutoIncrement
bool isIntegerType(FieldType t); // Short, LongInteger, AutoIncrement
bool isBlobType(FieldType t);    // Graphic, OLE, Binary, Bytes

struct FieldDef {
    FieldDef() = default;
    FieldDef(const QString& n, FieldType t, int sz = 0, bool req = false) : name(n), type(t), size(sz), required(req) {}

    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0; // characters for Alpha, bytes for Bytes; 0 otherwise
    // Validity checks, kept with the table. Texts as a user writes them: numbers "0",
    // "100.5"; dates "2003-07-15" or "7/15/2003"; logical "True"/"False". Empty = none.
    bool required = false;
    QString minValue;
    QString maxValue;
    QString defaultValue;
    QString picture; // edit picture: # digit, ? letter, & letter (upper), @ any, ! any (upper),
                     // ; literal next, * repeat, [] optional, {a,b} choices

    bool sameDefinition(const FieldDef& o) const; // type, size and checks (name without case)
};

struct IndexDef {
    IndexDef() = default;
    // A secondary index; use primaryKey() for the primary.
    IndexDef(const QString& n, const QStringList& f, bool noCase = false, bool uniq = false)
        : name(n), fields(f), unique(uniq), caseInsensitive(noCase)
    {}
    static IndexDef primaryKey(const QStringList& f)
    {
        IndexDef ix;
        ix.fields = f;
        ix.primary = ix.unique = true;
        return ix;
    }

    QString name;         // empty for the primary index
    QStringList fields;   // field names in order
    bool primary = false; // the primary index is always unique and case-sensitive
    bool unique = false;
    bool caseInsensitive = false;
    bool descending = false;

    // "Pasture;Pasture Season"
    QString fieldsText() const { return fields.join(QLatin1Char(';')); }
    static QStringList splitFields(const QString& text); // on ';', trimmed, no empties
};

struct TableDef {
    QString name; // with or without extension: "LivestockData.DB"
    QList<FieldDef> fields;
    QList<IndexDef> indexes; // at most one primary

    int fieldIndex(const QString& name) const; // 0-based, -1 when missing (no case)
    const IndexDef* primaryIndex() const;
    const IndexDef* findIndex(const QString& name) const; // by name, no case; "" = primary
};

// "LivestockData.DB" -> "LivestockData"; "Expenses" stays "Expenses".
QString baseTableName(const QString& name);
// The table's name as an SQL identifier, double-quoted: "LivestockData.DB" -> "\"LivestockData\"".
QString sqlTableName(const QString& name);
// Any identifier double-quoted with embedded quotes doubled.
QString quoteIdentifier(const QString& name);

} // namespace Platform::TableStore
