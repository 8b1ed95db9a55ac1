#pragma once
// The "Grid View" page of the Livestock screen's navigator: the animals as a flat,
// read-only grid with its button bar.

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TLivestockGridViewPage;
}
namespace Platform {
class DataGrid;
class GridRowSource;
} // namespace Platform
class TGridButtonBar;

// The grid view's visible columns, in their order; every other field has a hidden column.
const QStringList& LivestockGridVisibleFields();

class TLivestockGridViewPage : public QWidget {
    Q_OBJECT
public:
    explicit TLivestockGridViewPage(QWidget* parent = nullptr);
    ~TLivestockGridViewPage() override;

    // A column for every field the source has, the visible ones first in their order.
    void setup(const Platform::GridRowSource& fields);
    Platform::DataGrid* grid() const;
    TGridButtonBar* buttonBar() const;

signals:
    void previewRequested();

private:
    std::unique_ptr<Ui::TLivestockGridViewPage> ui;
};
