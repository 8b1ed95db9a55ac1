#pragma once
// TGridToolbar: the program's own panel of six buttons for a DataGrid: Full Expand,
// Full Collapse, Customize Columns, best fit, Preview/Print and Export. The Export
// button drops a menu that saves the grid as a workbook, HTML, comma- or tab-separated
// text through the file-dialog seam. The preview is the form's work: connect to
// clicked() and act on nbPreviewGrid.
//
//   auto* bar = new TGridToolbar(this);        // or promoted in a .ui
//   bar->setGrid(ui->dxDBGridBirthAverages);
//   connect(bar, &TGridToolbar::clicked, this, [this](TGridToolbar::TGridToolbarBtn b) {
//       if (b == TGridToolbar::nbPreviewGrid) PrintGrid(...);
//   });
//
// Buttons: nbFullExpand, nbFullCollapse, nbCustomizeColumns, nbResizeColumns,
// nbPreviewGrid, nbExport. Menu items: mnuiExportToMicrosoftExcel, mnuiExportToHTML,
// mnuiExportToTextcsv, mnuiExportToTextTab. The folder of the last export is kept in
// the settings file under the toolbar's window and object names, so the next run's
// dialog opens there.

#include "GridButtonPanel.h"

#include <set>

class QMenu;
class QAction;

class TGridToolbar : public GridButtonPanel {
    Q_OBJECT
public:
    enum TGridToolbarBtn { nbFullExpand, nbFullCollapse, nbCustomizeColumns, nbResizeColumns, nbPreviewGrid, nbExport };
    Q_ENUM(TGridToolbarBtn)
    using TButtonSet = std::set<TGridToolbarBtn>;

    static constexpr int MinimumWidth = 174;
    static constexpr int ExportArrowWidth = 15;

    explicit TGridToolbar(QWidget* parent = nullptr);

    TButtonSet visibleButtons() const;
    void setVisibleButtons(const TButtonSet& buttons);
    QToolButton* button(TGridToolbarBtn b) const { return buttonAt(int(b)); }
    TGridToolbarBtn focusedButton() const { return TGridToolbarBtn(focusedIndex()); }
    QMenu* exportMenu() const { return m_menu; }

    // The folder of the last export (forms may set a start value).
    QString exportDir() const { return m_exportDir; }
    void setExportDir(const QString& folder) { m_exportDir = folder; }

    virtual void ButtonClick(TGridToolbarBtn button);

    void ExportToExcel();
    void ExportToHTML();
    void ExportToCSV();
    void ExportToTabText();

signals:
    void beforeAction(TGridToolbar::TGridToolbarBtn button);
    void clicked(TGridToolbar::TGridToolbarBtn button);

protected:
    void buttonClicked(int index) override { ButtonClick(TGridToolbarBtn(index)); }
    int extraWidth(int index) const override { return index == nbExport ? ExportArrowWidth : 0; }
    int minimumPanelWidth() const override;

private:
    struct ExportKind;
    void runExport(const ExportKind& kind);
    QString settingsKey() const;

    QMenu* m_menu;
    QString m_exportDir;
    QString m_dialogFolder; // where the save dialog opens; empty until the first export
};
