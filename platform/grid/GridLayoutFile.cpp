// Layout files: one plain ini section per grid with its columns' order, widths,
// visibility, alignment, sorting, grouping, footer totals, summary groups and filter,
// and one section per column ("<grid section>.<column name>").

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridWidgets.h"

#include "platform/core/IniFile.h"

#include <algorithm>

namespace Platform {

namespace {

// A layout file is the user's to edit (or anybody's to hand on): every count in it is
// bounded by what the grid can hold, and the entries past the bound are ignored.
// Summary items and filter conditions are not tied to one column each; a grid has a
// few hundred at most.
constexpr int kMostSummaryItems = 300;
constexpr int kMostFilterConditions = 300;
// Widths outside these screen pixels are no width a user dragged: the default stays.
constexpr int kWidestColumn = 10000;

// Reads a count key and clamps it to 0..most, so a missing, negative or oversized count reads
// nothing past the bound; a negative bound counts as zero. For example, ColumnCount=500 in a grid
// of 12 columns reads 12 names, and ColumnCount=-3 reads none.
int boundedCount(const IniFile& ini, const QString& section, const QString& key, int most)
{
    return std::clamp(ini.readInteger(section, key, 0), 0, std::max(most, 0));
}

// Writes one of three names. Right wins when both the right and centre bits are set, and every
// other horizontal alignment, justify included, is saved as left, so alignmentFromName only ever
// reads back these three.
QString alignmentName(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

// Names are matched after trimming and lower-casing, so " Right " works. An empty or unknown name
// keeps fallback, which in loadColumnsLayout is the column's current alignment.
Qt::Alignment alignmentFromName(const QString& name, Qt::Alignment fallback)
{
    const QString n = name.trimmed().toLower();
    if (n == u"right")
        return Qt::AlignRight;
    if (n == u"center")
        return Qt::AlignHCenter;
    if (n == u"left")
        return Qt::AlignLeft;
    return fallback;
}

// Every order other than ascending or descending is written as none, which sortFromName reads back
// as SortOrder::None.
QString sortName(SortOrder order)
{
    switch (order) {
    case SortOrder::Ascending:
        return QStringLiteral("asc");
    case SortOrder::Descending:
        return QStringLiteral("desc");
    default:
        return QStringLiteral("none");
    }
}

// Case and surrounding spaces are ignored. Anything but asc or desc, an empty entry included,
// reads as SortOrder::None, which the loaders treat as not sorted.
SortOrder sortFromName(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == u"asc")
        return SortOrder::Ascending;
    if (n == u"desc")
        return SortOrder::Descending;
    return SortOrder::None;
}

// Values keep their kind so that a filter on a number or date reads back as one.
QString encodeValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return QStringLiteral("d:") + v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return QStringLiteral("t:") + v.toDateTime().toString(Qt::ISODate);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return QStringLiteral("n:") + QString::number(v.toDouble(), 'g', 17);
    default:
        return QStringLiteral("s:") + v.toString();
    }
}

// The body is everything after the two-character tag. A text without a known tag, such as a value
// typed into the file by hand, is kept whole as text instead of losing its first two characters.
QVariant decodeValue(const QString& text)
{
    const QString body = text.mid(2);
    if (text.startsWith(u"d:"))
        return QDate::fromString(body, Qt::ISODate);
    if (text.startsWith(u"t:"))
        return QDateTime::fromString(body, Qt::ISODate);
    if (text.startsWith(u"n:"))
        return body.toDouble();
    if (text.startsWith(u"s:"))
        return body;
    return text;
}

// Keys are built from group and item positions: the second item of the first group, for example,
// uses SummaryGroup0Item1Field, SummaryGroup0Item1Type and so on. readSummaryGroups reads the same
// names back.
void writeSummaryGroups(IniFile& ini, const QString& section, const std::vector<GridSummaryGroup>& groups)
{
    ini.writeInteger(section, QStringLiteral("SummaryGroupCount"), int(groups.size()));
    for (int g = 0; g < int(groups.size()); ++g) {
        const GridSummaryGroup& group = groups[size_t(g)];
        const QString p = QStringLiteral("SummaryGroup%1").arg(g);
        ini.writeString(section, p + QStringLiteral("Name"), group.name);
        ini.writeBool(section, p + QStringLiteral("Default"), group.isDefault);
        ini.writeInteger(section, p + QStringLiteral("ItemCount"), int(group.items.size()));
        for (int i = 0; i < int(group.items.size()); ++i) {
            const GridSummaryItem& item = group.items[size_t(i)];
            const QString q = p + QStringLiteral("Item%1").arg(i);
            ini.writeString(section, q + QStringLiteral("Field"), item.fieldName);
            ini.writeString(section, q + QStringLiteral("Type"), summaryTypeName(item.type));
            ini.writeString(section, q + QStringLiteral("Format"), item.format);
            ini.writeString(section, q + QStringLiteral("Column"), item.columnName);
        }
    }
}

std::vector<GridSummaryGroup> readSummaryGroups(const IniFile& ini, const QString& section)
{
    std::vector<GridSummaryGroup> groups;
    // One budget covers the items of every group together: each group's ItemCount is bounded by
    // what earlier groups left. With group 0 claiming 250 items and group 1 claiming 100, group 1
    // reads only 50 and later groups read none.
    int itemsLeft = kMostSummaryItems;
    const int count = boundedCount(ini, section, QStringLiteral("SummaryGroupCount"), kMostSummaryItems);
    for (int g = 0; g < count; ++g) {
        const QString p = QStringLiteral("SummaryGroup%1").arg(g);
        GridSummaryGroup group;
        group.name = ini.readString(section, p + QStringLiteral("Name"));
        group.isDefault = ini.readBool(section, p + QStringLiteral("Default"), false);
        const int items = boundedCount(ini, section, p + QStringLiteral("ItemCount"), itemsLeft);
        itemsLeft -= items;
        for (int i = 0; i < items; ++i) {
            const QString q = p + QStringLiteral("Item%1").arg(i);
            GridSummaryItem item;
            item.fieldName = ini.readString(section, q + QStringLiteral("Field"));
            item.type = summaryTypeFromName(ini.readString(section, q + QStringLiteral("Type")));
            item.format = ini.readString(section, q + QStringLiteral("Format"));
            item.columnName = ini.readString(section, q + QStringLiteral("Column"));
            group.items.push_back(item);
        }
        groups.push_back(group);
    }
    return groups;
}

} // namespace

// Matches the grid's own section and every column section "<section>.<name>", ignoring case. A
// section that only begins with the same letters, such as Main2 for Main, is kept because the dot
// is required.
void eraseLayoutSections(IniFile& ini, const QString& section)
{
    for (const QString& s : ini.sections())
        if (s.compare(section, Qt::CaseInsensitive) == 0 || s.startsWith(section + u'.', Qt::CaseInsensitive))
            ini.eraseSection(s);
}

// Column names are written in visual order as Column0, Column1 and so on, and each column's
// settings go in its own section. SortCount and SortN list the sort columns in priority order,
// while each column's direction is stored in its section's SortOrder.
void saveColumnsLayout(IniFile& ini, const QString& section, const GridModel& model)
{
    const auto& order = model.visualOrder();
    ini.writeInteger(section, QStringLiteral("ColumnCount"), int(order.size()));
    for (int i = 0; i < int(order.size()); ++i)
        ini.writeString(section, QStringLiteral("Column%1").arg(i), model.column(order[size_t(i)])->name());
    for (int i : order) {
        const GridColumn* c = model.column(i);
        const QString cs = section + u'.' + c->name();
        ini.writeString(cs, QStringLiteral("Field"), c->fieldName());
        ini.writeInteger(cs, QStringLiteral("Width"), c->width());
        ini.writeBool(cs, QStringLiteral("Visible"), c->isVisible());
        ini.writeString(cs, QStringLiteral("Alignment"), alignmentName(c->alignment()));
        ini.writeString(cs, QStringLiteral("SortOrder"), sortName(c->sortOrder()));
        ini.writeString(cs, QStringLiteral("FooterSummary"), summaryTypeName(c->footerSummaryType()));
        ini.writeString(cs, QStringLiteral("FooterSummaryField"), c->footerSummaryField());
        ini.writeString(cs, QStringLiteral("FooterFormat"), c->footerFormat());
    }
    const auto sorts = model.sortColumns();
    ini.writeInteger(section, QStringLiteral("SortCount"), int(sorts.size()));
    for (int i = 0; i < int(sorts.size()); ++i)
        ini.writeString(section, QStringLiteral("Sort%1").arg(i), sorts[size_t(i)]->name());
}

// Only names that match a column, ignoring case, enter the order, so removed or renamed columns in
// the file are skipped. The count is bounded by the grid's total columns.
void loadColumnsLayout(const IniFile& ini, const QString& section, GridModel& model)
{
    std::vector<int> order;
    const int count = boundedCount(ini, section, QStringLiteral("ColumnCount"), model.columnCountTotal());
    for (int i = 0; i < count; ++i)
        if (GridColumn* c = model.columnByName(ini.readString(section, QStringLiteral("Column%1").arg(i))))
            order.push_back(c->index());
    for (int i = 0; i < model.columnCountTotal(); ++i) {
        GridColumn* c = model.column(i);
        const QString cs = section + u'.' + c->name();
        // A column without a section keeps every current setting.
        if (!ini.sectionExists(cs))
            continue;
        // A width outside 1..kWidestColumn, such as 0 or 50000 from a hand-edited file, leaves the
        // current width.
        const int width = ini.readInteger(cs, QStringLiteral("Width"), c->width());
        if (width > 0 && width <= kWidestColumn)
            c->setWidth(width);
        c->setVisible(ini.readBool(cs, QStringLiteral("Visible"), c->isVisible()));
        c->setAlignment(alignmentFromName(ini.readString(cs, QStringLiteral("Alignment")), c->alignment()));
        // Unlike width, visibility and alignment, the footer entries are taken from the file with
        // no fallback to the column's current values.
        c->setFooterSummaryType(summaryTypeFromName(ini.readString(cs, QStringLiteral("FooterSummary"))));
        c->setFooterSummaryField(ini.readString(cs, QStringLiteral("FooterSummaryField")));
        c->setFooterFormat(ini.readString(cs, QStringLiteral("FooterFormat")));
    }
    // Columns the file does not know keep their place after the known ones.
    model.setVisualOrder(order);
}

// Runs after grouping is set. Grouped columns are skipped because readLayout already ordered them,
// and a listed column whose section holds no asc or desc stays unsorted. The remaining columns are
// sorted in the file's SortN order.
void loadSortLayout(const IniFile& ini, const QString& section, GridModel& model)
{
    const int sorts = boundedCount(ini, section, QStringLiteral("SortCount"), model.columnCountTotal());
    for (int i = 0; i < sorts; ++i) {
        GridColumn* c = model.columnByName(ini.readString(section, QStringLiteral("Sort%1").arg(i)));
        if (!c || c->groupIndex() >= 0)
            continue;
        const SortOrder o = sortFromName(ini.readString(section + u'.' + c->name(), QStringLiteral("SortOrder")));
        if (o != SortOrder::None)
            c->setSortOrder(o);
    }
}

bool DataGrid::hasDefaults() const
{
    return bool(m_defaults);
}

// Saves grouping, filter, summary groups and the two view switches in the grid's section. Column
// order, widths and sorting are not written here; saveColumnsLayout writes them.
void DataGrid::writeLayout(IniFile& ini, const QString& section) const
{
    const auto groups = groupColumns();
    ini.writeInteger(section, QStringLiteral("GroupCount"), int(groups.size()));
    for (int i = 0; i < int(groups.size()); ++i)
        ini.writeString(section, QStringLiteral("Group%1").arg(i), groups[size_t(i)]->name());
    const auto& filter = m_model->filter();
    ini.writeInteger(section, QStringLiteral("FilterCount"), int(filter.size()));
    for (int i = 0; i < int(filter.size()); ++i) {
        const QString p = QStringLiteral("Filter%1").arg(i);
        ini.writeString(section, p + QStringLiteral("Field"), filter[size_t(i)].fieldName);
        ini.writeString(section, p + QStringLiteral("Op"), filterOpName(filter[size_t(i)].op));
        ini.writeString(section, p + QStringLiteral("Value"), encodeValue(filter[size_t(i)].value));
    }
    writeSummaryGroups(ini, section, m_model->summaryGroups());
    ini.writeBool(section, QStringLiteral("ShowPreview"), m_showPreview);
    ini.writeBool(section, QStringLiteral("ShowFilterRow"), m_showFilterRow);
}

// All changes fall inside one beginUpdate/endUpdate pair. Grouping and sorting are cleared before
// they are read, so the file replaces them instead of adding to them. Grouped columns are set
// before loadSortLayout runs, so it can skip them.
void DataGrid::readLayout(const IniFile& ini, const QString& section)
{
    beginUpdate();
    loadColumnsLayout(ini, section, *m_model);

    clearGrouping();
    clearSorting();
    // Bounded by the column count; names that match no column are skipped.
    const int groups = boundedCount(ini, section, QStringLiteral("GroupCount"), m_model->columnCountTotal());
    // Each found column is appended at the next level, groupCount(), so Group0=A and Group1=B put
    // A at level 0 and B at level 1, and an unknown name between them leaves no gap.
    for (int i = 0; i < groups; ++i)
        if (GridColumn* c = columnByName(ini.readString(section, QStringLiteral("Group%1").arg(i))))
            c->setGroupIndex(groupCount());
    // Grouping columns always have an order, so a missing or none direction in the file becomes
    // ascending.
    for (GridColumn* c : groupColumns()) {
        const QString cs = section + u'.' + c->name();
        const SortOrder o = sortFromName(ini.readString(cs, QStringLiteral("SortOrder")));
        c->setSortOrder(o == SortOrder::None ? SortOrder::Ascending : o);
    }
    loadSortLayout(ini, section, *m_model);
    std::vector<GridFilterCondition> filter;
    const int filters = boundedCount(ini, section, QStringLiteral("FilterCount"), kMostFilterConditions);
    // Conditions whose Op name is not recognized are dropped; the others keep their order from the
    // file.
    for (int i = 0; i < filters; ++i) {
        const QString p = QStringLiteral("Filter%1").arg(i);
        GridFilterCondition cond;
        cond.fieldName = ini.readString(section, p + QStringLiteral("Field"));
        if (!filterOpFromName(ini.readString(section, p + QStringLiteral("Op")), cond.op))
            continue;
        cond.value = decodeValue(ini.readString(section, p + QStringLiteral("Value")));
        filter.push_back(cond);
    }
    m_model->setFilter(filter);
    m_model->setSummaryGroups(readSummaryGroups(ini, section));
    setShowPreview(ini.readBool(section, QStringLiteral("ShowPreview"), m_showPreview));
    endUpdate();
    setShowFilterRow(ini.readBool(section, QStringLiteral("ShowFilterRow"), m_showFilterRow));
    emit groupingChanged();
}

// Captures each column's state by logical index, the visual order and the sort columns' indexes in
// priority order; restoreColumns and restoreSorting put them back.
void GridColumnDefaults::mark(const GridModel& model)
{
    states.clear();
    for (int i = 0; i < model.columnCountTotal(); ++i)
        states.push_back(model.column(i)->state());
    visualOrder = model.visualOrder();
    sortColumns.clear();
    for (GridColumn* c : model.sortColumns())
        sortColumns.push_back(c->index());
}

// Sorting is cleared before the states are reapplied. Only indexes present both at mark time and
// now are restored, and the visual order goes through setVisualOrder, which drops indexes that no
// longer exist and appends columns added since.
void GridColumnDefaults::restoreColumns(GridModel& model) const
{
    model.clearSorting();
    for (int i = 0; i < model.columnCountTotal() && i < int(states.size()); ++i) {
        GridColumn* c = model.column(i);
        const GridColumn::State& s = states[size_t(i)];
        c->setCaption(s.caption);
        c->setWidth(s.width);
        c->setAlignment(s.alignment);
        c->setVisible(s.visible);
        c->setReadOnly(s.readOnly);
        c->setDisplayFormat(s.displayFormat);
        c->setAllowGrouping(s.allowGrouping);
        c->setAllowSorting(s.allowSorting);
        c->setDisableCustomizing(s.disableCustomizing);
        c->setColor(s.color);
        c->setFooterSummaryType(s.footerSummaryType);
        c->setFooterSummaryField(s.footerSummaryField);
        c->setFooterFormat(s.footerFormat);
    }
    model.setVisualOrder(visualOrder);
}

// Walks the marked sort columns in priority order, skipping indexes that have no column now, and
// gives each the direction sortOrder returns for it.
void GridColumnDefaults::restoreSorting(GridModel& model) const
{
    for (int s : sortColumns)
        if (GridColumn* c = model.column(s))
            c->setSortOrder(sortOrder(s));
}

// The snapshot is created on the first call and overwritten by later ones. It holds the column
// states, the group columns by index in level order, the summary groups, the filter and the two
// view switches.
void DataGrid::markDefaults()
{
    if (!m_defaults)
        m_defaults = std::make_unique<Defaults>();
    Defaults& d = *m_defaults;
    d.columns.mark(*m_model);
    d.groupColumns.clear();
    for (GridColumn* c : groupColumns())
        d.groupColumns.push_back(c->index());
    d.summaryGroups = m_model->summaryGroups();
    d.filter = m_model->filter();
    d.showFilterRow = m_showFilterRow;
    d.showPreview = m_showPreview;
}

// Does nothing until markDefaults has run. Grouping is cleared and the columns restored; then the
// marked group columns are appended level by level with their marked directions before the plain
// sort columns are reapplied, so the group keys lead the sort again.
void DataGrid::restoreDefaults()
{
    if (!m_defaults)
        return;
    const Defaults& d = *m_defaults;
    beginUpdate();
    clearGrouping();
    d.columns.restoreColumns(*m_model);
    for (int g : d.groupColumns)
        if (GridColumn* c = column(g)) {
            c->setGroupIndex(groupCount());
            c->setSortOrder(d.columns.sortOrder(g));
        }
    d.columns.restoreSorting(*m_model);
    m_model->setSummaryGroups(d.summaryGroups);
    m_model->setFilter(d.filter);
    setShowPreview(d.showPreview);
    endUpdate();
    setShowFilterRow(d.showFilterRow);
    emit groupingChanged();
}

} // namespace Platform
