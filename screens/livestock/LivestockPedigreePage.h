#pragma once
// The "Pedigree" page of the Livestock screen's navigator: the animals as a tree under
// their dams or their sires, with its button bar and the grouping choice.

#include <QStringList>
#include <QWidget>

#include <memory>

namespace Ui {
class TLivestockPedigreePage;
}
namespace Platform {
class GridRowSource;
class TreeList;
} // namespace Platform
class TGridButtonBar;
class QRadioButton;

// The pedigree tree's visible columns, in their order; every other field has a hidden column.
const QStringList& PedigreeTreeVisibleFields();

class TLivestockPedigreePage : public QWidget {
    Q_OBJECT
public:
    explicit TLivestockPedigreePage(QWidget* parent = nullptr);
    ~TLivestockPedigreePage() override;

    void setup(const Platform::GridRowSource& fields);
    Platform::TreeList* tree() const;
    TGridButtonBar* buttonBar() const;
    QRadioButton* groupBySire() const;

signals:
    void previewRequested();
    // "Dam ID" or "Sire ID".
    void groupingRequested(const QString& parentField);

private:
    std::unique_ptr<Ui::TLivestockPedigreePage> ui;
};
