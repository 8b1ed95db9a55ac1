/*
 * Holds the data and rules behind the List Editor: parsing a list's stored column layout, the
 * fixed drop-down suggestions of three list tables, the grid key mapping and the message texts.
 * None of it touches a table or widget, so each piece can be used or checked on its own.
 */
#include "screens/lists/pListEditor.h"

#include <algorithm>

std::vector<ListGridColumn> ParseGridSelection(const QString& text)
{
    std::vector<ListGridColumn> out;
    QString normalized = text;
    // CR LF and lone CR become LF so layouts saved with any line ending split the same way.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& line : normalized.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // A line reads field, tab, width, tab, title. "Colour\t12\tColour Name" gives field
        // Colour, width 12, title "Colour Name"; "Tag\t-3" gives width 0 and title Tag.
        const QStringList parts = line.split(u'\t');
        ListGridColumn c;
        c.field = parts.value(0).trimmed();
        c.width = std::max(0, parts.value(1).trimmed().toInt());
        // Tabs inside the title part are rejoined as blanks.
        c.title = parts.size() > 2 ? parts.mid(2).join(u' ').trimmed() : QString();
        if (c.title.isEmpty())
            c.title = c.field;
        // A line with no field name is dropped.
        if (!c.field.isEmpty())
            out.push_back(c);
    }
    return out;
}

const std::vector<ListDropDown>& ListDropDowns()
{
    // Built once on first use; ListDropDownFor indexes into this order, so the two must change
    // together.
    static const std::vector<ListDropDown> dropDowns = [] {
        std::vector<ListDropDown> d = {
            {QStringLiteral("dbcbFeedAmountUnits"),
             QStringLiteral("Default Units"),
             {"bu", "cc's", "each", "g", "gal", "Kg", "L", "lbs", "mg", "ml", "oz"},
             false},
            {QStringLiteral("dbcMedicineAmountUnits"),
             QStringLiteral("Units"),
             {"cc's", "dose", "each", "g", "gal", "L", "mg", "ml", "oz", "Treatment"},
             false},
            {QStringLiteral("dbcdRateOfGainUsageType"),
             QStringLiteral("Usage_Type"),
             {"Calculate Adjusted Weaning Weight", "Calculate Adjusted Yearling Weight", "For reference"},
             true},
        };
        // The suggestions are offered sorted, as the lists sort them.
        for (ListDropDown& x : d)
            std::sort(x.items.begin(), x.items.end(),
                      [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        return d;
    }();
    return dropDowns;
}

const ListDropDown* ListDropDownFor(const QString& tableName)
{
    static const struct {
        const char* table;
        int index;
    } byTable[] = {{"TYPEOFFEEDLIST.DB", 0}, {"MedicineList.DB", 1}, {"RateOfGainDescList.DB", 2}};
    for (const auto& t : byTable)
        if (tableName.compare(QString::fromLatin1(t.table), Qt::CaseInsensitive) == 0)
            return &ListDropDowns()[size_t(t.index)];
    return nullptr;
}

ListGridKeyAction ListGridKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad's Insert and Delete count as the others.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // Only a bare Insert adds a row: Shift+Insert or Ctrl+Insert gives None, as does Delete
    // without Ctrl.
    if (key == Qt::Key_Insert && held == Qt::NoModifier)
        return ListGridKeyAction::NewRecord;
    if (key == Qt::Key_Delete && held == Qt::ControlModifier)
        return ListGridKeyAction::DeleteRecord;
    return ListGridKeyAction::None;
}

QString ListSaveFailedMessage(const QString& tableName)
{
    return QStringLiteral("Error: cannot save changes to the \"") + tableName
           + QStringLiteral("\" table.\rThe latest change will be cancelled.");
}

QString ListDeleteQuestion()
{
    return QStringLiteral("Are you sure you want to delete the current record?");
}

QString ListEmptyMessage(const QString& listDescription)
{
    return QStringLiteral("There are no records in the ") + listDescription + QStringLiteral(" list.");
}

QString RecordRepairedMessage()
{
    return QStringLiteral("An error occurred when trying to save the current record.\r\n"
                          "This error was corrected so please try again.");
}

QString ListInsertFailedMessage(const QString& dataSetName)
{
    return QStringLiteral("Error: cannot insert a new record into the following dataset: ") + dataSetName;
}

QString ListEditorOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the List Editor.");
}
