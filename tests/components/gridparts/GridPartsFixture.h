#pragma once
// A QApplication, the tiny herd of the grid tests in a shown grid, and the places of a
// grid where a user right-clicks.

#include "tests/QStringPrinting.h"
#include "tests/TestApplication.h"
#include "tests/platform/grid/GridHerdFixture.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

inline QApplication& gridPartsApplication()
{
    return testApplication("components_gridparts_test");
}

class HerdGrid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gridPartsApplication(); }

    void SetUp() override
    {
        grid = std::make_unique<Platform::DataGrid>();
        grid->setObjectName(QStringLiteral("dxDBGridHerd"));
        grid->setSource(source.get());
        grid->createColumnsFromSource();
        grid->setKeyFieldName(QStringLiteral("Animal ID"));
        grid->resize(900, 400);
        grid->show();
        QApplication::processEvents();
    }

    Platform::GridColumn* col(const char* field) const { return grid->columnByField(QString::fromLatin1(field)); }

    // The middle of the column's header, in grid coordinates.
    QPoint headerPoint(const char* field) const
    {
        QHeaderView* h = grid->view()->header();
        const int logical = col(field)->index();
        const QPoint inHeader(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2,
                              std::min(h->height() / 2, 6)); // in the titles, above any filter row
        return h->viewport()->mapTo(grid.get(), inHeader);
    }
    QPoint columnX(const char* field, int yInGrid) const
    {
        QHeaderView* h = grid->view()->header();
        const int logical = col(field)->index();
        const QPoint inHeader(h->sectionViewportPosition(logical) + h->sectionSize(logical) / 2, 0);
        return QPoint(h->viewport()->mapTo(grid.get(), inHeader).x(), yInGrid);
    }
    // The grid's summary footer under the column.
    QPoint footerPoint(const char* field) const { return columnX(field, grid->height() - 4); }
    // The first row of the given kind on screen, under the column; (-1, -1) when none.
    QPoint rowPoint(Platform::GridModel::RowKind kind, const char* field) const
    {
        QTreeView* v = grid->view();
        for (QModelIndex i = v->indexAt(QPoint(1, 1)); i.isValid(); i = v->indexBelow(i))
            if (grid->model()->rowKind(i) == kind) {
                const QPoint inViewport(0, v->visualRect(i).center().y());
                return columnX(field, v->viewport()->mapTo(grid.get(), inViewport).y());
            }
        return {-1, -1};
    }

    std::unique_ptr<Platform::MemoryRowSource> source = GridTest::makeHerd();
    std::unique_ptr<Platform::DataGrid> grid;
};
