#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/tablestore/TableStore.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace TS = Platform::TableStore;
using namespace Platform;

class DataSetRowSourceTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsRowsInTheDatasetOrder();
    void followsTheCurrentRecordBothWays();
    void showsPostsInsertsAndHeldUpdates();
    void editsThroughTheGrid();
    void bulkReadsAgreeWithRowReads();
    void keptColumnsOfAJoinedQueryAgreeWithRowReads();
    void newRecordsTakeTheirPlaceWithoutARebuild();
    void postedRecordKeepsWhatTheViewHolds();
    void newRecordsFieldsArePaintedAsTheyAreSet();
    void filterMatchesTheTextsShown();
    void newRecordStartsInItsFirstEditableColumn();
    void typedTextIsTakenWholeOrRefused();
    void tabNeverLeavesAnEditableGrid();
    void failedReadsAreLoggedOncePerKind();
    void rowsThatCannotBeReadShowNoRows();

private:
    void addAnimal(const QString& id, const QString& tag, const QString& sex, const QVariant& adg);
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TS::Session> m_session;
    std::unique_ptr<TS::Table> m_table;
    std::unique_ptr<DataSetRowSource> m_source;
    std::unique_ptr<DataGrid> m_grid;
};

void DataSetRowSourceTest::addAnimal(const QString& id, const QString& tag, const QString& sex, const QVariant& adg)
{
    TS::Table t("VRK_Test", "LivestockData.DB");
    t.setSession(m_session.get());
    t.open();
    t.append();
    t.setValue("Animal ID", id);
    t.setValue("Tag No", tag);
    t.setValue("Sex", sex);
    t.setValue("Average Daily Gain", adg);
    t.post();
}

void DataSetRowSourceTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_session = std::make_unique<TS::Session>();
    TS::Database& db = m_session->addDatabase("VRK_Test", m_dir->path());
    TS::TableDef d;
    d.name = "LivestockData.DB";
    d.fields = {{"Animal ID", TS::FieldType::Alpha, 15},
                {"Tag No", TS::FieldType::Alpha, 30},
                {"Sex", TS::FieldType::Alpha, 1},
                {"Date of Birth", TS::FieldType::Date},
                {"Average Daily Gain", TS::FieldType::Number}};
    TS::IndexDef pk;
    pk.primary = true;
    pk.fields = {"Animal ID"};
    TS::IndexDef tag;
    tag.name = "SI_TagNo";
    tag.fields = {"Tag No"};
    tag.caseInsensitive = true;
    d.indexes = {pk, tag};
    db.createTable(d);
    addAnimal("000100000000001", "B2", "F", 1.5);
    addAnimal("000100000000002", "A1", "M", 2.0);
    addAnimal("000100000000003", "C3", "F", QVariant());
    addAnimal("000100000000004", "a0", "S", 1.25);

    m_table = std::make_unique<TS::Table>("VRK_Test", "LivestockData.DB");
    m_table->setSession(m_session.get());
    m_table->setIndexName("SI_TagNo");
    m_table->open();
    m_source = std::make_unique<DataSetRowSource>(m_table.get());
    m_grid = std::make_unique<DataGrid>();
    m_grid->setObjectName("dxDBVRKGrid");
    m_grid->setKeyFieldName("Animal ID");
    m_grid->setSource(m_source.get());
    for (const char* f : {"Tag No", "Sex", "Date of Birth", "Average Daily Gain"})
        m_grid->addColumn(f);
    m_grid->resize(500, 300);
}

void DataSetRowSourceTest::cleanup()
{
    m_grid.reset();
    m_source.reset();
    m_table.reset();
    m_session->closeAll();
    m_session.reset();
    m_dir.reset();
}

void DataSetRowSourceTest::showsRowsInTheDatasetOrder()
{
    GridModel* m = m_grid->model();
    QCOMPARE(m->rowCount(), 4);
    QStringList tags;
    for (int r = 0; r < 4; ++r)
        tags << m->index(r, 0).data().toString();
    QCOMPARE(tags, QStringList({"a0", "A1", "B2", "C3"}));
    QCOMPARE(m_source->fieldKind(m_source->fieldIndex("Date of Birth")), FieldKind::Date);
    // Grouping and totals work over the dataset's rows as over any source.
    m_grid->groupBy(m_grid->columnByField("Sex"));
    m_grid->columnByField("Average Daily Gain")->setFooterSummaryType(SummaryType::Sum);
    QCOMPARE(m->rowCount(), 3);
    QCOMPARE(m_grid->footerText(m_grid->columnByField("Average Daily Gain")), QString("4.75"));
    QCOMPARE(m->summaryValue(m->index(0, 0), "Average Daily Gain", SummaryType::Sum).toDouble(), 1.5);
}

void DataSetRowSourceTest::followsTheCurrentRecordBothWays()
{
    m_grid->show();
    m_table->last();
    QCOMPARE(m_grid->currentKey().toString(), QString("000100000000003"));
    m_grid->sortBy(m_grid->columnByField("Average Daily Gain"), SortOrder::Descending);
    QVERIFY(m_grid->locateKey(QString("000100000000002")));
    QCOMPARE(m_table->fieldByName("Tag No").asString(), QString("A1"));
    m_grid->gotoNext(); // next in the grid's order: the 1.5 row
    QCOMPARE(m_table->fieldByName("Tag No").asString(), QString("B2"));
}

void DataSetRowSourceTest::showsPostsInsertsAndHeldUpdates()
{
    GridModel* m = m_grid->model();
    m_table->first();
    m_table->edit();
    m_table->setValue("Sex", "B");
    m_table->post();
    QCOMPARE(m->displayText(m_table->recNo(), m_grid->columnByField("Sex")), QString("B"));

    m_table->append();
    QCOMPARE(m->rowCount(), 5); // the unposted record shows
    m_table->cancel();
    QCOMPARE(m->rowCount(), 4);

    QSignalSpy rebuilt(m, &GridModel::rowsRebuilt);
    m_table->disableControls();
    for (int i = 0; i < 3; ++i) {
        m_table->append();
        m_table->setValue("Animal ID", QString("00010000000001%1").arg(i));
        m_table->setValue("Tag No", QString("Z%1").arg(i));
        m_table->post();
    }
    QCOMPARE(rebuilt.count(), 0);
    m_table->enableControls();
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(m->rowCount(), 7);
}

void DataSetRowSourceTest::editsThroughTheGrid()
{
    GridModel* m = m_grid->model();
    m_grid->setEditable(true);
    const QModelIndex cell = m->index(1, m_grid->columnByField("Tag No")->index()); // A1
    QVERIFY(m->flags(cell) & Qt::ItemIsEditable);
    QVERIFY(m->setData(cell, "A1x"));
    QVERIFY(m_table->isEditing());
    m_table->post();
    QCOMPARE(m_table->lookup("Animal ID", {"000100000000002"}, "Tag No").toString(), QString("A1x"));
    m_grid->columnByField("Tag No")->setReadOnly(true);
    QVERIFY(!(m->flags(cell) & Qt::ItemIsEditable));
}

void DataSetRowSourceTest::bulkReadsAgreeWithRowReads()
{
    m_table->first();
    m_table->edit();
    m_table->setValue("Date of Birth", QDate(2003, 7, 4));
    m_table->setValue("Tag No", "edited"); // the edit buffer, not the store, shows
    m_table->fieldByName("Average Daily Gain").setDisplayFormat("0.000");
    for (int f = 0; f < m_source->fieldCount(); ++f) {
        FieldSnapshot bulk, rows;
        m_source->fetchColumn(f, bulk);
        m_source->GridRowSource::fetchColumn(f, rows);
        QCOMPARE(bulk.nulls, rows.nulls);
        QCOMPARE(bulk.texts, rows.texts);
        QCOMPARE(bulk.numbers, rows.numbers);
        std::vector<QString> bulkTexts, rowTexts;
        m_source->fetchDisplayTexts(f, bulkTexts);
        m_source->GridRowSource::fetchDisplayTexts(f, rowTexts);
        QCOMPARE(bulkTexts, rowTexts);
    }
    // Every field in one read, as the exports and printing do, and as snapshots, as the
    // grid reads its sort and group fields.
    auto allAtOnceAgree = [](const DataSetRowSource& src) {
        std::vector<int> fields;
        for (int f = 0; f < src.fieldCount(); ++f)
            fields.push_back(f);
        std::vector<std::vector<QVariant>> bulk, rows;
        src.fetchValues(fields, bulk);
        src.GridRowSource::fetchValues(fields, rows);
        std::vector<FieldSnapshot> snapshots;
        src.fetchColumns(fields, snapshots);
        bool same = bulk == rows && snapshots.size() == fields.size();
        for (size_t i = 0; same && i < fields.size(); ++i) {
            FieldSnapshot one;
            src.GridRowSource::fetchColumn(fields[i], one);
            same = snapshots[i].kind == one.kind && snapshots[i].nulls == one.nulls && snapshots[i].texts == one.texts
                   && snapshots[i].numbers == one.numbers;
        }
        return same;
    };
    QVERIFY(allAtOnceAgree(*m_source));
    m_table->cancel();
    m_table->setIndexName(QString()); // another order: the rows still match
    QVERIFY(allAtOnceAgree(*m_source));

    // A filtered table reads its own rows; one written since by another dataset so that it no
    // longer meets the filter still shows its values (as last read) until the rows are read again.
    m_table->setFilter("[Sex] = 'F'");
    m_table->setFiltered(true);
    QCOMPARE(m_source->rowCount(), 2);
    {
        TS::Table other("VRK_Test", "LivestockData.DB");
        other.setSession(m_session.get());
        other.open();
        QVERIFY(other.locate("Animal ID", QVariant("000100000000001")));
        other.edit();
        other.setValue("Sex", "M");
        other.setValue("Tag No", "B2 sold");
        other.post();
    }
    QVERIFY(allAtOnceAgree(*m_source));
    std::vector<std::vector<QVariant>> tags;
    m_source->fetchValues({m_table->fieldByName("Tag No").index()}, tags);
    QCOMPARE(tags[0].size(), size_t(2));
    QVERIFY(tags[0][0].toString().startsWith("B2"));
    QCOMPARE(tags[0][1].toString(), QString("C3"));
    // An unposted new record shows at its place among them.
    m_table->append();
    m_table->setValue("Tag No", "new");
    QVERIFY(allAtOnceAgree(*m_source));
    m_table->cancel();
    m_table->setFiltered(false);

    // A query's rows: the whole column comes from the dataset.
    TS::Query q("VRK_Test", "SELECT * FROM \"LivestockData\" ORDER BY \"Average Daily Gain\"");
    q.setSession(m_session.get());
    q.open();
    DataSetRowSource qs(&q);
    QCOMPARE(qs.rowCount(), 4);
    for (int f = 0; f < qs.fieldCount(); ++f) {
        FieldSnapshot bulk, rows;
        qs.fetchColumn(f, bulk);
        qs.GridRowSource::fetchColumn(f, rows);
        QCOMPARE(bulk.nulls, rows.nulls);
        QCOMPARE(bulk.texts, rows.texts);
        QCOMPARE(bulk.numbers, rows.numbers);
    }
    QVERIFY(allAtOnceAgree(qs));
}

// A query joined by the program hands its kept columns to the snapshots as kept: each value
// must come out as one read row by row, and as the same query copied by the engine gives it.
void DataSetRowSourceTest::keptColumnsOfAJoinedQueryAgreeWithRowReads()
{
    TS::Database& db = m_session->database("VRK_Test");
    db.execute("CREATE TABLE \"Records\" (\"Record ID\" ALPHA_TEXT(15), \"Pasture\" ALPHA_TEXT(40), "
               "\"Opened\" TIMESTAMP_TEXT, \"Rent\" MONEY_REAL)");
    db.execute("CREATE TABLE \"Stays\" (\"Stay ID\" ALPHA_TEXT(15), \"Stay Record\" ALPHA_TEXT(15), \"Day\" DATE_TEXT, "
               "\"At\" TIME_TEXT, \"Days\" NUMBER_REAL, \"Head\" LONG_INT, \"Done\" LOGICAL_INT, \"Note\" MEMO_TEXT, "
               "\"Photo\" BINARY_BLOB)");
    // Repeats, nulls, empty texts, a date that is no date, a text and a blob where numbers
    // and texts belong, a later table's row met by several stays and by none.
    db.execute("INSERT INTO \"Records\" VALUES ('R1', 'North', '2004-05-01 06:30:00', 12.5), "
               "('R2', '', NULL, 3), ('R3', NULL, 'soon', NULL), ('R4', 'South', '2004-06-01 00:00:00', 'free'), "
               "('R5', 'Unused', NULL, 1)");
    db.execute("INSERT INTO \"Stays\" VALUES "
               "('S1', 'R1', '2004-05-01', '06:30:00', 3, 1, 1, 'calm', x'00ff'), "
               "('S2', 'R1', '2004-05-01', NULL, NULL, NULL, 0, '', NULL), "
               "('S3', 'R2', 'soon', '25:00:00', 1.5, 2, NULL, x'4142', NULL), "
               "('S4', 'R3', NULL, '06:30:00', 'x', 2.5, 'Y', 7, x''), "
               "('S5', 'R4', '2004-05-01', '', 2, 3, 1, 'calm', NULL), "
               "('S6', 'R1', '2004-04-30', '07:00:00', 4, 9, 0, NULL, x'01'), "
               "('S7', 'R9', '2004-01-01', NULL, 1, 1, 1, 'lost', NULL)");
    const QString select =
        "SELECT r.\"Pasture\", r.\"Opened\", r.\"Rent\", s.\"Stay ID\", s.\"Day\", s.\"At\", "
        "s.\"Days\", s.\"Head\", s.\"Done\", s.\"Note\", s.\"Photo\" FROM \"Stays\" s, \"Records\" r "
        "WHERE s.\"Stay Record\" = r.\"Record ID\"";
    const QList<TS::JoinedTable> join = {{"Stays", "Stay ID", {}}, {"Records", "Record ID", "Stays.Stay Record"}};
    const struct {
        const char* tag;
        QString kept;   // besides the order's columns
        QString filter; // the query's own
        int rows;
    } cases[] = {
        {"every column kept", "Opened;Rent;Stay ID;At;Days;Head;Done;Note;Photo", {}, 6},
        {"only the order's columns kept", {}, {}, 6},
        {"kept rows filtered out", "Opened;Rent;Stay ID;At;Days;Head;Done;Note;Photo", "[Head] > 1", 4},
    };
    for (const auto& c : cases) {
        TS::Query joined("VRK_Test", select),
            engine("VRK_Test", select + " ORDER BY r.\"Pasture\", s.\"Day\", s.rowid");
        joined.setRowOrder("Pasture;Day");
        joined.setJoinedRows(join, c.kept);
        for (TS::Query* q : {&joined, &engine}) {
            q->setSession(m_session.get());
            q->open();
            q->setFilter(c.filter);
            q->setFiltered(!c.filter.isEmpty());
        }
        QVERIFY2(joined.rowsJoinedHere(), c.tag);
        DataSetRowSource fromJoined(&joined), fromEngine(&engine);
        QCOMPARE(fromJoined.rowCount(), c.rows);
        std::vector<int> fields;
        for (int f = 0; f < fromJoined.fieldCount(); ++f)
            fields.push_back(f);
        std::vector<FieldSnapshot> kept, copied;
        fromJoined.fetchColumns(fields, kept);
        fromEngine.fetchColumns(fields, copied);
        for (const int f : fields) {
            FieldSnapshot one;
            fromJoined.GridRowSource::fetchColumn(f, one);
            for (const FieldSnapshot* s : {&kept[size_t(f)], &copied[size_t(f)]}) {
                const QByteArray where = QByteArray(c.tag) + ", " + fromJoined.fieldName(f).toUtf8();
                QVERIFY2(s->kind == one.kind, where);
                QVERIFY2(s->nulls == one.nulls, where);
                QVERIFY2(s->texts == one.texts, where);
                QVERIFY2(s->numbers == one.numbers, where);
            }
            QCOMPARE(fromJoined.displaysSnapshotText(f), fromEngine.displaysSnapshotText(f));
        }
    }
}

// A new record shows, and once posted sits, where a full rebuild would put it: in the
// grid's own sort, with the grid's filter and footer, current, without the rows being
// read again.
void DataSetRowSourceTest::newRecordsTakeTheirPlaceWithoutARebuild()
{
    struct Case {
        const char* tag;
        const char* sortField; // nullptr: the table's own order (by tag, no case)
        SortOrder order;
        const char* filterTag; // grid filter: Tag No contains
        QString newTag;
        QVariant newAdg;
        GridFilterCondition::Op filterOp = GridFilterCondition::Op::Contains;
    };
    const Case cases[] = {
        {"table order, between two tags", nullptr, SortOrder::None, nullptr, "b1", 3.0},
        {"table order, first", nullptr, SortOrder::None, nullptr, "0", 3.0},
        {"gain descending, top", "Average Daily Gain", SortOrder::Descending, nullptr, "Q", 9.0},
        {"gain descending, tie kept in row order", "Average Daily Gain", SortOrder::Descending, nullptr, "Q", 1.5},
        {"gain ascending, no gain first", "Average Daily Gain", SortOrder::Ascending, nullptr, "Q", QVariant()},
        {"filtered in", "Tag No", SortOrder::Ascending, "2", "Z2", 1.0},
        {"filtered out", "Tag No", SortOrder::Ascending, "2", "Z9", 1.0},
        {"shown untagged, filtered out once tagged", "Tag No", SortOrder::Ascending, "", "B1", 1.0,
         GridFilterCondition::Op::IsNull},
    };
    GridModel* m = nullptr; // the grid is made again for every case
    auto tagsInView = [&] {
        QStringList tags;
        for (int r = 0; r < m->rowCount(); ++r)
            tags << m->index(r, 0).data().toString();
        return tags;
    };
    // Where each source row shows and which row each key finds, as the model keeps them.
    auto placesAndKeys = [&] {
        QStringList out;
        for (int r = 0; r < m_source->rowCount(); ++r) {
            const QVariant id = m_source->value(r, m_source->fieldIndex("Animal ID"));
            out << QString("%1@%2 key->%3").arg(r).arg(m->viewPositionOf(r)).arg(m->findSourceRow("Animal ID", id));
        }
        return out;
    };
    int serial = 10;
    for (const Case& c : cases) {
        cleanup();
        init();
        m = m_grid->model();
        m_grid->show();
        if (c.sortField)
            m_grid->sortBy(m_grid->columnByField(c.sortField), c.order);
        if (c.filterTag)
            m_grid->setFilter({GridFilterCondition{"Tag No", c.filterOp, c.filterTag}});
        m_grid->columnByField("Average Daily Gain")->setFooterSummaryType(SummaryType::Sum);
        QSignalSpy rebuilt(m, &GridModel::rowsRebuilt);

        m->findSourceRow("Animal ID", QString("000100000000001")); // the key index follows the rows from here
        m_table->append();
        QCOMPARE(m_source->rowCount(), 5);
        QCOMPARE(rebuilt.count(), 0);
        const QStringList placedUnposted = placesAndKeys();
        m->rebuild();
        QVERIFY2(placedUnposted == placesAndKeys(), c.tag);
        rebuilt.clear();
        m_table->setValue("Animal ID", QString("0001000000000%1").arg(++serial));
        m_table->setValue("Tag No", c.newTag);
        m_table->setValue("Average Daily Gain", c.newAdg);
        m_table->post();
        QCOMPARE(rebuilt.count(), 0);

        const QStringList placed = tagsInView();
        const QStringList places = placesAndKeys();
        const QString footer = m_grid->footerText(m_grid->columnByField("Average Daily Gain"));
        const QModelIndex current = m_grid->view()->currentIndex();
        m->rebuild();
        QVERIFY2(placed == tagsInView(), c.tag);
        QVERIFY2(places == placesAndKeys(), qPrintable(QString("%1: %2").arg(c.tag, places.join(", "))));
        QCOMPARE(footer, m_grid->footerText(m_grid->columnByField("Average Daily Gain")));
        QCOMPARE(m_table->fieldByName("Tag No").asString(), c.newTag);
        if (placed.contains(c.newTag)) {
            QVERIFY2(current.isValid(), c.tag);
            QCOMPARE(m->sourceRow(current), m_source->currentRow());
        }
    }
}

// A posted record goes to its place in the grid's order and the view follows it there: it is
// the current and the only selected row (as the source's current record), painted where the
// model has it, whatever was selected besides it before, a range it passes included.
void DataSetRowSourceTest::postedRecordKeepsWhatTheViewHolds()
{
    struct Case {
        const char* tag;
        QStringList alsoSelected; // tags selected besides the new record, one range
    };
    const Case cases[] = {
        {"the new record alone", {}},
        {"a single row besides it", {"B2"}},
        {"a range the record passes", {"a0", "A1", "B2"}},
    };
    for (const Case& c : cases) {
        cleanup();
        init();
        GridModel* m = m_grid->model();
        m_grid->sortBy(m_grid->columnByField("Tag No"), SortOrder::Ascending);
        m_grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
        m_table->append(); // no tag yet: the first row
        QCOMPARE(m->sourceRow(m_grid->view()->currentIndex()), m_source->currentRow());
        QItemSelectionModel* selection = m_grid->view()->selectionModel();
        if (!c.alsoSelected.isEmpty()) {
            QModelIndex first, last;
            for (int r = 0; r < m->rowCount(); ++r) {
                if (!c.alsoSelected.contains(m->index(r, 0).data().toString()))
                    continue;
                if (!first.isValid())
                    first = m->index(r, 0);
                last = m->index(r, m->columnCount() - 1);
            }
            selection->select(QItemSelection(first, last), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        m_table->setValue("Animal ID", QString("000100000000020"));
        m_table->setValue("Tag No", QString("B5")); // goes between B2 and C3
        m_table->post();
        QCoreApplication::processEvents();

        QStringList tags, selected;
        for (int r = 0; r < m->rowCount(); ++r) {
            tags << m->index(r, 0).data().toString();
            if (selection->isRowSelected(r))
                selected << tags.last();
        }
        QVERIFY2(tags == QStringList({"a0", "A1", "B2", "B5", "C3"}), c.tag);
        const QModelIndex current = m_grid->view()->currentIndex();
        QVERIFY2(current.isValid() && current.data().toString() == "B5", c.tag);
        QCOMPARE(m->sourceRow(current), m_source->currentRow());
        QVERIFY2(selected == QStringList({"B5"}), qPrintable(QString("%1: %2").arg(c.tag, selected.join(','))));
        // What is painted where: the view's rows are the model's.
        const QRect b5 = m_grid->view()->visualRect(current);
        QCOMPARE(m_grid->view()->indexAt(b5.center()).data().toString(), QString("B5"));
    }
}

// The new record's row (first: no tag yet) is repainted with each field set in it, stays the
// current row, and is as high as every other row.
void DataSetRowSourceTest::newRecordsFieldsArePaintedAsTheyAreSet()
{
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } watch;
    GridModel* m = m_grid->model();
    m_grid->sortBy(m_grid->columnByField("Tag No"), SortOrder::Ascending);
    m_grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_grid.get()));
    QTreeView* view = m_grid->view();
    view->viewport()->installEventFilter(&watch);
    m_table->append();
    QCoreApplication::processEvents();
    const int sex = m_grid->columnByField("Sex")->index();
    for (const char* value : {"F", "M"}) {
        watch.paints = 0;
        m_table->setValue("Sex", QString(value));
        QTRY_VERIFY2(watch.paints > 0, value);
        QCOMPARE(m->index(0, sex).data().toString(), QString(value));
        const QModelIndex current = view->currentIndex();
        QCOMPARE(current.row(), 0);
        QCOMPARE(m->sourceRow(current), m_source->currentRow());
        QCOMPARE(view->visualRect(m->index(0, sex)).height(), view->visualRect(m->index(1, sex)).height());
    }
}

// A filter typed into a text column matches the texts the grid shows, whether they come from
// the sort's reading of the column or from their own, also after a record changed.
void DataSetRowSourceTest::filterMatchesTheTextsShown()
{
    for (const bool sorted : {true, false}) {
        cleanup();
        init();
        GridModel* m = m_grid->model();
        if (sorted)
            m_grid->sortBy(m_grid->columnByField("Tag No"), SortOrder::Ascending);
        auto shownTags = [&] {
            QStringList tags;
            for (int r = 0; r < m->rowCount(); ++r)
                tags << m->index(r, 0).data().toString();
            tags.sort(Qt::CaseInsensitive);
            return tags;
        };
        m_grid->setShowFilterRow(true);
        m_grid->setFilterRowText(m_grid->columnByField("Tag No"), "A");
        QCOMPARE(shownTags(), QStringList({"a0", "A1"}));
        m_table->first();
        QVERIFY(m_table->locate("Animal ID", QString("000100000000003")));
        m_table->edit();
        m_table->setValue("Tag No", "Ca3");
        m_table->post();
        m_grid->setFilterRowText(m_grid->columnByField("Tag No"), "a");
        QCOMPARE(shownTags(), QStringList({"a0", "A1", "Ca3"}));
        m_grid->setFilterRowText(m_grid->columnByField("Sex"), "f");
        QCOMPARE(shownTags(), QStringList({"Ca3"}));
    }
}

void DataSetRowSourceTest::newRecordStartsInItsFirstEditableColumn()
{
    // The last edit ended in the gain column; New must not leave the typing there.
    struct Case {
        const char* tag;
        bool editable;
        const char* readOnly;   // column made read-only
        const char* hidden;     // column hidden
        const char* grouped;    // column grouped by
        const char* movedFirst; // column dragged to the left edge
        const char* expected;   // column current on the new row
    };
    const Case cases[] = {
        {"first column", true, nullptr, nullptr, nullptr, nullptr, "Tag No"},
        {"read-only first column skipped", true, "Tag No", nullptr, nullptr, nullptr, "Sex"},
        {"hidden first column skipped", true, nullptr, "Tag No", nullptr, nullptr, "Sex"},
        {"grouped column skipped", true, nullptr, nullptr, "Tag No", nullptr, "Sex"},
        {"order as shown, not as made", true, nullptr, nullptr, nullptr, "Date of Birth", "Date of Birth"},
        {"read-only grid keeps its column", false, nullptr, nullptr, nullptr, nullptr, "Average Daily Gain"},
    };
    for (const Case& c : cases) {
        cleanup();
        init();
        m_grid->setEditable(c.editable);
        if (c.readOnly)
            m_grid->columnByField(c.readOnly)->setReadOnly(true);
        if (c.hidden)
            m_grid->columnByField(c.hidden)->setVisible(false);
        if (c.grouped)
            m_grid->groupBy(m_grid->columnByField(c.grouped));
        if (c.movedFirst)
            m_grid->moveColumn(m_grid->columnByField(c.movedFirst), 0);
        m_grid->show();
        m_grid->expandAll();
        QVERIFY(m_grid->locateKey(QString("000100000000002")));
        m_grid->setFocusedColumn(m_grid->columnByField("Average Daily Gain"));
        QCOMPARE(m_grid->focusedColumn()->fieldName(), QString("Average Daily Gain"));

        // The grid tells the change of row once, and never a focused column of none on the way.
        int noColumn = 0;
        const QMetaObject::Connection counting = connect(m_grid.get(), &DataGrid::focusedColumnChanged, this,
                                                         [&](GridColumn* column) { noColumn += column == nullptr; });
        QSignalSpy rows(m_grid.get(), &GridView::currentRowChanged);
        QSignalSpy selections(m_grid.get(), &DataGrid::selectionChanged);
        m_table->append();
        QCOMPARE(m_grid->currentSourceRow(), m_table->insertRow());
        QVERIFY2(rows.count() == 1 && rows.at(0).at(0).toInt() == m_table->insertRow(), c.tag);
        QVERIFY2(!selections.isEmpty() && m_grid->selectedSourceRows() == QList<int>{m_table->insertRow()}, c.tag);
        disconnect(counting);
        QVERIFY2(noColumn == 0, c.tag);
        QVERIFY2(m_grid->focusedColumn(), c.tag);
        QVERIFY2(m_grid->focusedColumn()->fieldName() == QLatin1String(c.expected),
                 qPrintable(QString("%1: %2").arg(c.tag, m_grid->focusedColumn()->fieldName())));
    }
}

void DataSetRowSourceTest::typedTextIsTakenWholeOrRefused()
{
    MessageRecorder messages;
    m_grid->setEditable(true);
    GridModel* m = m_grid->model();
    const int gain = m_grid->columnByField("Average Daily Gain")->index();
    const int born = m_grid->columnByField("Date of Birth")->index();
    struct Case {
        const char* tag;
        int column;
        const char* typed;
        QVariant stored;     // invalid: refused, the value stays
        const char* refusal; // the words of the refusal
    };
    const Case cases[] = {
        {"a number", gain, "2.125", 2.125, nullptr},
        {"money signs and grouping", gain, "$1,234.5", 1234.5, nullptr},
        {"a letter inside", gain, "5o5", QVariant(),
         "\"5o5\" is not a valid number for the field \"Average Daily Gain\"."},
        {"a decimal comma", gain, "1,5", QVariant(),
         "\"1,5\" is not a valid number for the field \"Average Daily Gain\"."},
        {"a date", born, "7/4/03", QDate(2003, 7, 4), nullptr},
        {"no date", born, "7/44/2003", QVariant(),
         "\"7/44/2003\" is not a valid date for the field \"Date of Birth\"."},
    };
    for (const Case& c : cases) {
        m_table->cancel();
        m_table->first();
        const QVariant before = m_table->field(m->column(c.column)->field()).value();
        const int shown = messages.count();
        const bool taken = m->setData(m->index(0, c.column), QString::fromLatin1(c.typed));
        QVERIFY2(taken == c.stored.isValid(), c.tag);
        const QVariant now = m_table->field(m->column(c.column)->field()).value();
        if (c.stored.isValid()) {
            QVERIFY2(now == c.stored, c.tag);
            QCOMPARE(messages.count(), shown);
        } else {
            QVERIFY2(now == before, c.tag);
            QCOMPARE(messages.count(), shown + 1);
            QCOMPARE(messages.lastText(), QString::fromLatin1(c.refusal));
        }
    }
    // The grid's own cell editor is a line of text: no spin box that drops the letter.
    m_table->cancel();
    m_grid->show();
    const QModelIndex cell = m->index(0, gain);
    m_grid->view()->setCurrentIndex(cell);
    m_grid->view()->edit(cell);
    auto* edit = qobject_cast<QLineEdit*>(m_grid->view()->indexWidget(cell));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "5o5");
    m_grid->finishCellEditing();
    QCOMPARE(messages.lastText(), QString("\"5o5\" is not a valid number for the field \"Average Daily Gain\"."));
    QVERIFY(m_table->fieldByName("Average Daily Gain").asFloat() != 55.0);
    // A save or New ends the editing, refused or not.
    QVERIFY(!m_grid->view()->indexWidget(cell));

    // Tab out of a refused cell opens it again with the typed text, not the next cell.
    m_grid->view()->edit(cell);
    edit = qobject_cast<QLineEdit*>(m_grid->view()->indexWidget(cell));
    QVERIFY(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "5o5");
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(m_grid->view()->currentIndex(), cell);
    edit = qobject_cast<QLineEdit*>(m_grid->view()->indexWidget(cell));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QString("5o5"));
    edit->selectAll();
    QTest::keyClicks(edit, "7.5");
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!m_grid->view()->indexWidget(cell));
    QCOMPARE(cell.data(Qt::EditRole).toDouble(), 7.5);
}

void DataSetRowSourceTest::tabNeverLeavesAnEditableGrid()
{
    // Tab from the last cell of the last row, typing in it or not: a grid that adds rows goes
    // on into a new row (dropped again, nothing typed, when it is left), one that adds none
    // stays on its cell. Never on to the next control of the window.
    struct Case {
        const char* tag;
        bool appends;
        bool typing;
    };
    const Case cases[] = {
        {"adds rows, a cell typed", true, true},
        {"adds rows, a cell not typed", true, false},
        {"adds none, a cell typed", false, true},
        {"adds none, a cell not typed", false, false},
    };
    for (const Case& c : cases) {
        cleanup();
        init();
        auto* next = new QLineEdit(m_grid.get()); // the control after the grid
        next->setObjectName("next");
        m_grid->setEditable(true);
        m_grid->setAutoSearch(false);
        m_grid->setAppendsOnTab(c.appends);
        m_grid->show();
        QApplication::setActiveWindow(m_grid.get());
        QTreeView* view = m_grid->view();
        const auto focusInGrid = [view] {
            QWidget* f = QApplication::focusWidget();
            return f && (f == view || view->isAncestorOf(f));
        };
        QVERIFY(m_grid->locateKey(QString("000100000000003"))); // C3, the last row
        m_grid->setFocusedColumn(m_grid->columnByField("Average Daily Gain"));
        const QModelIndex last = view->currentIndex();
        view->setFocus(Qt::TabFocusReason);
        if (c.typing) {
            QTest::keyClick(view, Qt::Key_3);
            QWidget* editor = view->indexWidget(last);
            QVERIFY2(editor, c.tag);
            QTest::keyClicks(editor, ".5");
            QTest::keyClick(editor, Qt::Key_Tab);
        } else {
            QTest::keyClick(view, Qt::Key_Tab);
        }
        QVERIFY2(focusInGrid(), c.tag);
        if (!c.appends) {
            QCOMPARE(m_table->fieldByName("Average Daily Gain").isNull(), !c.typing);
            QVERIFY2(m_table->state() != TS::DataSet::State::Insert, c.tag);
            QVERIFY2(view->currentIndex() == last, c.tag);
            QTest::keyClick(view, Qt::Key_Tab);
            QVERIFY2(focusInGrid() && view->currentIndex() == last, c.tag);
            continue;
        }
        QVERIFY2(m_table->state() == TS::DataSet::State::Insert, c.tag);
        QCOMPARE(m_grid->currentSourceRow(), m_table->insertRow());
        QCOMPARE(m_grid->focusedColumn()->fieldName(), QString("Tag No"));
        if (c.typing)
            QCOMPARE(m_table->lookup("Tag No", QVariantList{"C3"}, "Average Daily Gain").toDouble(), 3.5);
        // Left with nothing typed: the new row is gone, not stored.
        if (QWidget* editor = view->indexWidget(view->currentIndex()))
            QTest::keyClick(editor, Qt::Key_Escape);
        QTest::keyClick(view, Qt::Key_Up);
        QVERIFY2(m_table->state() == TS::DataSet::State::Browse, c.tag);
        QCOMPARE(m_table->recordCount(), 4);
        QCOMPARE(m_grid->model()->rowCount(), 4);
    }
}

void DataSetRowSourceTest::failedReadsAreLoggedOncePerKind()
{
    // A grid reads its cells again at every repaint: a read that keeps failing leaves its
    // first failure in the log, and how often it came again when the grid's source goes.
    Platform::setApplicationFolderForTesting(m_dir->path());
    const auto logText = [this] {
        QFile f(m_dir->filePath("ErrorLog.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    {
        TS::Table gone("VRK_Test", "LivestockData.DB");
        gone.setSession(m_session.get());
        gone.open();
        QVERIFY(gone.recordCount() > 0); // its rows read while the table is there
        DataSetRowSource source(&gone);
        m_session->database("VRK_Test").execute("ALTER TABLE \"LivestockData\" RENAME TO \"Gone\"");
        const int tag = source.fieldIndex("Tag No");
        for (int repaint = 0; repaint < 3; ++repaint)
            for (int r = 0; r < source.rowCount(); ++r) {
                QVERIFY(source.value(r, tag).isNull());
                QVERIFY(source.displayText(r, tag).isEmpty());
            }
        std::vector<std::vector<QVariant>> column;
        for (int repaint = 0; repaint < 2; ++repaint)
            source.fetchValues({tag}, column);
        const QString log = logText();
        QCOMPARE(log.count("Not shown: the cell shows empty  [DataSetRowSource::value]"), 1);
        QCOMPARE(log.count("Not shown: the column is read cell by cell  [DataSetRowSource::fetchValues]"), 1);
        QCOMPARE(log.count("Exception Message: "), 2);
    }
    const QString log = logText();
    QCOMPARE(log.count("Not shown: the cell shows empty ("), 1);
    QCOMPARE(log.count("Not shown: the column is read cell by cell (1 more times after the first)"), 1);
    Platform::setApplicationFolderForTesting(QString());
    m_session->database("VRK_Test").execute("ALTER TABLE \"Gone\" RENAME TO \"LivestockData\"");
}

void DataSetRowSourceTest::rowsThatCannotBeReadShowNoRows()
{
    // A table reads its rows when first asked for them; when the table has gone by then, the
    // grid asking for its row count gets none and the failure is logged, not thrown into the view.
    Platform::setApplicationFolderForTesting(m_dir->path());
    {
        TS::Table gone("VRK_Test", "LivestockData.DB");
        gone.setSession(m_session.get());
        gone.open();
        DataSetRowSource source(&gone);
        m_session->database("VRK_Test").execute("ALTER TABLE \"LivestockData\" RENAME TO \"Gone\"");
        for (int repaint = 0; repaint < 2; ++repaint) {
            int rows = -1;
            try {
                rows = source.rowCount();
            } catch (...) {
                QFAIL("the row count threw");
            }
            QCOMPARE(rows, 0);
        }
    }
    QFile log(m_dir->filePath("ErrorLog.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    QCOMPARE(text.count("Not shown: the grid shows no rows  [DataSetRowSource::rowCount]"), 1);
    QCOMPARE(text.count("Not shown: the grid shows no rows (1 more times after the first)"), 1);
    Platform::setApplicationFolderForTesting(QString());
    m_session->database("VRK_Test").execute("ALTER TABLE \"Gone\" RENAME TO \"LivestockData\"");
}

QTEST_MAIN(DataSetRowSourceTest)
#include "tst_DataSetRowSource.moc"
