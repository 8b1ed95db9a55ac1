/*
 * Loads the table catalog from JSON files, one table per file, found recursively and read in
 * sorted path order. Reader::readFile turns each file into a TableSpec and keeps its raw rows and
 * any fieldsFrom source, keyed by the table's index in Catalog::tables. finish must then run once:
 * it resolves fieldsFrom, validates fields, indexes, lists and rows against those indexes, and
 * only afterwards sorts the tables by database and lower-case name. Problems never stop loading;
 * each is appended to Catalog::errors as the file name plus a message, and the table is kept. The
 * free functions at the end map type codes to definition names, store field types and stored
 * values.
 */
#include "data/catalog/TableCatalog.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Platform::TableStore;

namespace ShippedData {

namespace {

// Allowed values of a table's database; a file must also name its parent folder as its database.
const QStringList kDatabases = {QStringLiteral("herd"), QStringLiteral("common"), QStringLiteral("local"),
                                QStringLiteral("tbldef")};

// The engine's limits that the definition tables carry (Field Name and Index Name are text 30).
constexpr int kMaxNameLength = 30;

// Case folding used for every name comparison in the catalog.
QString key(const QString& name)
{
    return name.toLower();
}

// Parses a type such as "A20" into code 'A' and size 20. A takes sizes 1 to 255 and M 1 to 240,
// written with one to three digits, so "A0", "A256" and "A1000" all fail. A single letter among I,
// S, F, $, D, T and L gets size 0. When parsing fails, code and size may already have been set.
bool parseType(const QString& type, QChar& code, int& size)
{
    static const QRegularExpression sized(QStringLiteral("^([AM])([0-9]{1,3})$"));
    const QRegularExpressionMatch m = sized.match(type);
    if (m.hasMatch()) {
        code = m.captured(1).at(0);
        size = m.captured(2).toInt();
        return code == u'A' ? (size >= 1 && size <= 255) : (size >= 1 && size <= 240);
    }
    if (type.size() == 1 && QStringLiteral("ISF$DTL").contains(type.at(0))) {
        code = type.at(0);
        size = 0;
        return true;
    }
    return false;
}

QStringList stringList(const QJsonValue& value)
{
    QStringList out;
    for (const QJsonValue& v : value.toArray())
        out.append(v.toString());
    return out;
}

// Checks one value of the default rows; empty text when it fits the field.
QString valueProblem(const FieldSpec& field, const QJsonValue& value)
{
    // A null value fits any field and is stored as NULL.
    if (value.isNull())
        return {};
    switch (field.code.unicode()) {
    case 'A':
    case 'M':
        if (!value.isString())
            return QStringLiteral("text expected");
        // Only A has a length limit; M text is not measured.
        if (field.code == u'A' && value.toString().size() > field.size)
            return QStringLiteral("longer than %1 characters").arg(field.size);
        return {};
    case 'I':
    case 'S':
        // A whole number is a JSON number equal to itself truncated, so 3.0 passes and 3.5 fails.
        if (!value.isDouble() || value.toDouble() != double(qint64(value.toDouble())))
            return QStringLiteral("whole number expected");
        return {};
    case 'F':
    case '$':
        return value.isDouble() ? QString() : QStringLiteral("number expected");
    case 'D':
        // D and T read the value as ISO text; a value that is not a string reads as empty text and
        // fails.
        return QDate::fromString(value.toString(), Qt::ISODate).isValid() ? QString()
                                                                          : QStringLiteral("date yyyy-mm-dd expected");
    case 'T':
        return QDateTime::fromString(value.toString(), Qt::ISODate).isValid() ? QString()
                                                                              : QStringLiteral("timestamp expected");
    case 'L':
        return value.isBool() ? QString() : QStringLiteral("true or false expected");
    }
    return QStringLiteral("unknown type");
}

// Fills one Catalog: readFile is called once per file, then finish once.
class Reader {
public:
    explicit Reader(Catalog& catalog) : catalog_(catalog) {}

    void readFile(const QString& path, const QString& folderName)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            fail(path, QStringLiteral("cannot be read: ") + file.errorString());
            return;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        // Anything other than a top-level JSON object, including a document that does not parse,
        // is reported with the parser's message and offset, and the file is skipped.
        if (!doc.isObject()) {
            fail(path, QStringLiteral("is not a JSON object: %1 at offset %2")
                           .arg(parseError.errorString())
                           .arg(parseError.offset));
            return;
        }
        const QJsonObject o = doc.object();
        static const QSet<QString> known = {"table",      "database", "about", "fields",  "fieldsFrom",
                                            "primaryKey", "indexes",  "list",  "columns", "rows"};
        // Unknown keys are reported, but reading goes on.
        for (const QString& k : o.keys())
            if (!known.contains(k))
                fail(path, QStringLiteral("has an unknown key \"%1\"").arg(k));

        TableSpec t;
        t.sourceFile = path;
        t.table = o.value("table").toString();
        t.database = o.value("database").toString();
        t.about = o.value("about").toString();
        if (t.table.isEmpty())
            fail(path, QStringLiteral("names no table"));
        // The folder check runs only for a known database; folderName is the name of the file's
        // parent folder.
        if (!kDatabases.contains(t.database))
            fail(path, QStringLiteral("names an unknown database \"%1\"").arg(t.database));
        else if (!folderName.isEmpty() && folderName != t.database)
            fail(path,
                 QStringLiteral("lies in the folder \"%1\" but says database \"%2\"").arg(folderName, t.database));

        if (o.contains("fieldsFrom"))
            fieldsFrom_.append({catalog_.tables.size(), o.value("fieldsFrom").toString()});
        for (const QJsonValue& v : o.value("fields").toArray()) {
            const QJsonObject f = v.toObject();
            FieldSpec field;
            field.name = f.value("name").toString();
            field.type = f.value("type").toString();
            field.required = f.value("required").toBool(false);
            field.minValue = f.value("min").toString();
            field.maxValue = f.value("max").toString();
            field.defaultValue = f.value("default").toString();
            field.picture = f.value("picture").toString();
            // A field with an unknown type is still added, with whatever code and size parseType
            // left.
            if (!parseType(field.type, field.code, field.size))
                fail(path, QStringLiteral("field \"%1\" has an unknown type \"%2\"").arg(field.name, field.type));
            t.fields.append(field);
        }
        t.primaryKey = stringList(o.value("primaryKey"));
        for (const QJsonValue& v : o.value("indexes").toArray()) {
            const QJsonObject i = v.toObject();
            t.indexes.append({i.value("name").toString(), stringList(i.value("fields"))});
        }
        if (o.contains("list")) {
            const QJsonObject l = o.value("list").toObject();
            ListSpec list;
            list.id = l.value("id").toInt();
            list.description = l.value("description").toString();
            list.descriptionField = l.value("descriptionField").toString();
            list.sortBy = l.value("sortBy").toString();
            // Each grid entry is an array of field, width and title. Missing elements read as
            // empty text or 0, and checkList then reports a width of 0.
            for (const QJsonValue& g : l.value("grid").toArray()) {
                const QJsonArray c = g.toArray();
                list.grid.append({c.at(0).toString(), c.at(1).toInt(), c.at(2).toString()});
            }
            t.list = list;
        }
        t.columns = stringList(o.value("columns"));
        for (const QJsonValue& r : o.value("rows").toArray())
            rawRows_[catalog_.tables.size()].append(r.toArray());
        catalog_.tables.append(t);
    }

    void finish()
    {
        // fieldsFrom goes first so the checks below see the copied fields.
        resolveFieldsFrom();
        QSet<QString> names;
        QSet<int> listIds;
        QSet<QString> listNames;
        for (int i = 0; i < catalog_.tables.size(); ++i) {
            TableSpec& t = catalog_.tables[i];
            // Table names must be unique within a database only; the same name may occur in two
            // databases.
            const QString tableKey = t.database + u'/' + key(baseTableName(t.table));
            if (names.contains(tableKey))
                fail(t.sourceFile, QStringLiteral("defines the table \"%1\" a second time").arg(t.table));
            names.insert(tableKey);
            checkFields(t);
            checkIndexes(t);
            if (t.list) {
                checkList(t);
                // List numbers and descriptions (case ignored) must be unique across all lists.
                if (listIds.contains(t.list->id) || listNames.contains(key(t.list->description)))
                    fail(t.sourceFile, QStringLiteral("repeats the list number or description of another list"));
                listIds.insert(t.list->id);
                listNames.insert(key(t.list->description));
            }
            readRows(t, rawRows_.value(i));
        }
        // Sorting comes last, because fieldsFrom_ and rawRows_ hold indexes into the unsorted
        // list.
        std::sort(catalog_.tables.begin(), catalog_.tables.end(), [](const TableSpec& a, const TableSpec& b) {
            return a.database != b.database ? a.database < b.database : key(a.table) < key(b.table);
        });
    }

private:
    void fail(const QString& file, const QString& what)
    {
        // Messages carry only the file name, not its folder.
        catalog_.errors.append(QFileInfo(file).fileName() + u' ' + what);
    }

    void resolveFieldsFrom()
    {
        // Entries are resolved in file order. A source that itself uses fieldsFrom has fields here
        // only if its own entry came first; otherwise "which has none" is reported. find matches a
        // source in any database.
        for (const auto& [index, source] : fieldsFrom_) {
            TableSpec& t = catalog_.tables[index];
            const TableSpec* from = catalog_.find(source);
            if (!t.fields.isEmpty())
                fail(t.sourceFile, QStringLiteral("has both fields and fieldsFrom"));
            else if (!from || from->fields.isEmpty())
                fail(t.sourceFile, QStringLiteral("takes its fields from \"%1\", which has none").arg(source));
            else
                t.fields = from->fields;
        }
    }

    void checkFields(const TableSpec& t)
    {
        if (t.fields.isEmpty())
            fail(t.sourceFile, QStringLiteral("has no field"));
        QSet<QString> seen;
        for (const FieldSpec& f : t.fields) {
            // Names are limited to the 30 characters of the definition tables; ";" separates the
            // field lists that writeDefinitionRows writes into TblDef.
            if (f.name.isEmpty() || f.name.size() > kMaxNameLength || f.name.contains(u';') || f.name.contains(u'"'))
                fail(t.sourceFile,
                     QStringLiteral("has a field name that is empty, too long or holds ; or \": \"%1\"").arg(f.name));
            if (seen.contains(key(f.name)))
                fail(t.sourceFile, QStringLiteral("repeats the field \"%1\"").arg(f.name));
            seen.insert(key(f.name));
            // The ID conversion of the upgrade rewrites every herd field whose name
            // holds "ID" into a 15-character record key.
            if (t.database == QLatin1String("herd") && f.name.contains(QLatin1String("id"), Qt::CaseInsensitive)
                && f.type != QLatin1String("A15"))
                fail(t.sourceFile, QStringLiteral("field \"%1\" holds \"ID\" in its name but is not A15").arg(f.name));
        }
        for (const QString& k : t.primaryKey)
            if (!t.field(k))
                fail(t.sourceFile, QStringLiteral("has the key field \"%1\", which it does not define").arg(k));
        // Key fields must be the leading fields, in key order: a key ["HerdID", "Date"] needs
        // fields[0] HerdID and fields[1] Date.
        for (int i = 0; i < t.primaryKey.size(); ++i)
            if (i >= t.fields.size() || key(t.fields.at(i).name) != key(t.primaryKey.at(i)))
                fail(t.sourceFile, QStringLiteral("must list its key fields first, in key order"));
    }

    void checkIndexes(const TableSpec& t)
    {
        QSet<QString> seen;
        for (const IndexSpec& i : t.indexes) {
            // "PRIMARY" is reserved for the key, which writeDefinitionRows writes under that name;
            // names are compared without case.
            if (i.name.isEmpty() || i.name.size() > kMaxNameLength || key(i.name) == QLatin1String("primary")
                || seen.contains(key(i.name)))
                fail(t.sourceFile, QStringLiteral("has an index without a usable name: \"%1\"").arg(i.name));
            seen.insert(key(i.name));
            if (i.fields.isEmpty())
                fail(t.sourceFile, QStringLiteral("index \"%1\" has no field").arg(i.name));
            for (const QString& f : i.fields)
                if (!t.field(f))
                    fail(t.sourceFile, QStringLiteral("index \"%1\" names the unknown field \"%2\"").arg(i.name, f));
        }
    }

    void checkList(const TableSpec& t)
    {
        const ListSpec& l = *t.list;
        // A list is allowed only in a herd table and needs a positive id and a description.
        if (t.database != QLatin1String("herd") || l.id <= 0 || l.description.isEmpty())
            fail(t.sourceFile, QStringLiteral("has a list section without number or description, or outside the herd"));
        // The list rows use the record key as IDFieldName, so a list table needs a single A15 key.
        if (t.recordKeyField().isEmpty())
            fail(t.sourceFile, QStringLiteral("is a list without a 15-character record key"));
        if (!t.field(l.descriptionField))
            fail(t.sourceFile,
                 QStringLiteral("list names the unknown description field \"%1\"").arg(l.descriptionField));
        for (const QString& f : IndexDef::splitFields(l.sortBy))
            if (!t.field(f))
                fail(t.sourceFile, QStringLiteral("list sorts by the unknown field \"%1\"").arg(f));
        for (const GridColumn& c : l.grid)
            if (!t.field(c.field) || c.width <= 0)
                fail(t.sourceFile, QStringLiteral("list grid shows the unknown field \"%1\"").arg(c.field));
    }

    void readRows(TableSpec& t, const QList<QJsonArray>& rows)
    {
        QList<const FieldSpec*> columnFields;
        for (const QString& c : t.columns) {
            const FieldSpec* f = t.field(c);
            if (!f)
                fail(t.sourceFile, QStringLiteral("gives rows for the unknown field \"%1\"").arg(c));
            columnFields.append(f);
        }
        if (!rows.isEmpty() && t.columns.isEmpty())
            fail(t.sourceFile, QStringLiteral("gives rows without columns"));
        QSet<QString> keys;
        // Repeated keys are checked only for a single-field key that appears among the columns;
        // otherwise indexOf gives -1 and the check is skipped.
        const qsizetype keyColumn = t.primaryKey.size() == 1 ? t.columns.indexOf(t.primaryKey.first()) : -1;
        for (int r = 0; r < rows.size(); ++r) {
            const QJsonArray& raw = rows.at(r);
            // A row with the wrong number of values is reported and left out, so t.rows can hold
            // fewer rows than the file.
            if (raw.size() != t.columns.size()) {
                fail(t.sourceFile, QStringLiteral("row %1 has %2 values for %3 columns")
                                       .arg(r + 1)
                                       .arg(raw.size())
                                       .arg(t.columns.size()));
                continue;
            }
            QVariantList row;
            for (int c = 0; c < raw.size(); ++c) {
                // A column naming an unknown field was already reported above; its value is left
                // out of the row.
                if (!columnFields.at(c))
                    continue;
                const QString problem = valueProblem(*columnFields.at(c), raw.at(c));
                if (!problem.isEmpty())
                    fail(t.sourceFile, QStringLiteral("row %1, %2: %3").arg(r + 1).arg(t.columns.at(c), problem));
                // Values are kept as read from JSON; storedValue converts them to the field's type
                // when the rows are written.
                row.append(raw.at(c).toVariant());
            }
            if (keyColumn >= 0) {
                // Keys compare as text, so the number 1 and the text "1" count as the same key.
                const QString k = raw.at(keyColumn).toVariant().toString();
                if (keys.contains(k))
                    fail(t.sourceFile, QStringLiteral("row %1 repeats the key \"%2\"").arg(r + 1).arg(k));
                keys.insert(k);
            }
            t.rows.append(row);
        }
    }

    Catalog& catalog_;
    // Pairs of a table index and the table name its fields are taken from.
    QList<QPair<int, QString>> fieldsFrom_;
    // Raw JSON rows by table index, read in finish.
    QHash<int, QList<QJsonArray>> rawRows_;
};

} // namespace

// Builds one line per grid column, holding field, width and title separated by tabs, and joins the
// lines with CR LF; the column ("Name", 80, "Animal") gives Name, tab, 80, tab, Animal.
QString ListSpec::gridSelection() const
{
    QStringList lines;
    for (const GridColumn& c : grid)
        lines.append(c.field + u'\t' + QString::number(c.width) + u'\t' + c.title);
    return lines.join(QStringLiteral("\r\n"));
}

// Returns the first field whose name matches without regard to case. The pointer points into
// fields and stays valid only while that list is unchanged.
const FieldSpec* TableSpec::field(const QString& name) const
{
    for (const FieldSpec& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Returns the key field's name only when the key has exactly one field and it is of type A15. A
// key ["ID"] with ID as A15 gives "ID"; a two-field key or an A10 key gives empty text.
QString TableSpec::recordKeyField() const
{
    if (primaryKey.size() != 1)
        return {};
    const FieldSpec* f = field(primaryKey.first());
    return f && f->type == QLatin1String("A15") ? f->name : QString();
}

TableDef TableSpec::tableDef() const
{
    // Converts the table into the store's TableDef. A fields keep their size and every other type
    // gets 0. The key becomes a unique primary index without a name, and each declared index is
    // marked case-insensitive.
    TableDef def;
    def.name = table;
    for (const FieldSpec& f : fields) {
        FieldDef d;
        d.name = f.name;
        d.type = fieldType(f.code);
        d.size = f.code == u'A' ? f.size : 0;
        d.required = f.required;
        d.minValue = f.minValue;
        d.maxValue = f.maxValue;
        d.defaultValue = f.defaultValue;
        d.picture = f.picture;
        def.fields.append(d);
    }
    if (!primaryKey.isEmpty()) {
        IndexDef primary;
        primary.fields = primaryKey;
        primary.primary = true;
        primary.unique = true;
        def.indexes.append(primary);
    }
    for (const IndexSpec& i : indexes) {
        IndexDef d;
        d.name = i.name;
        d.fields = i.fields;
        d.caseInsensitive = true;
        def.indexes.append(d);
    }
    return def;
}

const TableSpec* Catalog::find(const QString& table) const
{
    // Both sides are compared by their lower-cased baseTableName, so letter case never matters;
    // the first match in the current order wins, whatever its database.
    const QString wanted = key(baseTableName(table));
    for (const TableSpec& t : tables)
        if (key(baseTableName(t.table)) == wanted)
            return &t;
    return nullptr;
}

QList<const TableSpec*> Catalog::inDatabase(const QString& database) const
{
    // Pointers into tables, in their current order (by name after finish); they stay valid only
    // while tables is unchanged.
    QList<const TableSpec*> out;
    for (const TableSpec& t : tables)
        if (t.database == database)
            out.append(&t);
    return out;
}

Catalog loadCatalog(const QString& tablesFolder)
{
    Catalog catalog;
    Reader reader(catalog);
    QStringList files;
    // Files are sorted by path, so the reading order, the error order and the fieldsFrom
    // resolution are the same on every run. An empty folder is an error, but finish still runs.
    QDirIterator it(tablesFolder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    if (files.isEmpty())
        catalog.errors.append(QStringLiteral("No table files in ") + QDir::toNativeSeparators(tablesFolder));
    for (const QString& file : files)
        reader.readFile(file, QFileInfo(file).dir().dirName());
    reader.finish();
    return catalog;
}

const Catalog& shippedCatalog()
{
    // Loaded once from the Qt resource folder on the first call, with C++ making this
    // initialization thread-safe; later calls get the same catalog, errors included.
    static const Catalog catalog = loadCatalog(QStringLiteral(":/shipped/tables"));
    return catalog;
}

// Type names written into the Data Type column of FieldDefinitions; an unknown code gives empty
// text.
QString dataTypeName(QChar code)
{
    switch (code.unicode()) {
    case 'A':
        return QStringLiteral("Alpha");
    case 'M':
        return QStringLiteral("Memo");
    case 'I':
        return QStringLiteral("LongInteger");
    case 'S':
        return QStringLiteral("Short");
    case 'F':
        return QStringLiteral("Number");
    case '$':
        return QStringLiteral("Money");
    case 'D':
        return QStringLiteral("Date");
    case 'T':
        return QStringLiteral("TimeStamp");
    case 'L':
        return QStringLiteral("Logical");
    }
    return {};
}

// Store field type for a code; unknown codes map to FieldType::None.
FieldType fieldType(QChar code)
{
    switch (code.unicode()) {
    case 'A':
        return FieldType::Alpha;
    case 'M':
        return FieldType::Memo;
    case 'I':
        return FieldType::LongInteger;
    case 'S':
        return FieldType::Short;
    case 'F':
        return FieldType::Number;
    case '$':
        return FieldType::Money;
    case 'D':
        return FieldType::Date;
    case 'T':
        return FieldType::TimeStamp;
    case 'L':
        return FieldType::Logical;
    }
    return FieldType::None;
}

QVariant storedValue(const FieldSpec& field, const QVariant& value)
{
    if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
        return {};
    switch (field.code.unicode()) {
    case 'I':
    case 'S':
        return value.toLongLong();
    case 'F':
    case '$':
        return value.toDouble();
    case 'L':
        return value.toBool();
    default:
        return value.toString();
    }
}

} // namespace ShippedData
