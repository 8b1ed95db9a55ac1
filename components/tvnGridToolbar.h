#pragma once
// TGridToolbar: the program's own panel of six buttons for a grid or tree list: Full Expand,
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
// mnuiExportToTextcsv, mnuiExportToTextTab. The next export's dialog opens in the folder
// of the last one; nothing stores it, so each run starts from the folder the form gives.

#include "components/GridButtonPanel.h"

#include <set>

class QMenu;
class QAction;

// The glyphs of the toolbar's buttons, by the names of their pictures; each gives the
// button's normal and disabled look.
inline constexpr GridGlyph GTB_FULLEXPAND = GridGlyph::FullExpand;
inline constexpr GridGlyph GTB_FULLCOLLAPSE = GridGlyph::FullCollapse;
inline constexpr GridGlyph GTB_CUSTOMIZECOLUMNS = GridGlyph::CustomizeColumns;
inline constexpr GridGlyph GTB_RESIZECOLUMNS = GridGlyph::ResizeColumns;
inline constexpr GridGlyph GTB_PREVIEWGRID = GridGlyph::PreviewGrid;
inline constexpr GridGlyph GTB_EXPORT = GridGlyph::Export;

class TGridToolbar;

// A toolbar button: never repeats; its focus mark stays put while it is pressed.
class TGridToolbarButton : public GridPanelButton {
    Q_OBJECT
public:
    TGridToolbarButton(TGridToolbar* toolbar, int index);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TGridToolbar : public GridButtonPanel {
    Q_OBJECT
    Q_PROPERTY(QString ExportDir READ ExportDir WRITE setExportDir)
public:
    enum TGridToolbarBtn { nbFullExpand, nbFullCollapse, nbCustomizeColumns, nbResizeColumns, nbPreviewGrid, nbExport };
    Q_ENUM(TGridToolbarBtn)
    using TButtonSet = std::set<TGridToolbarBtn>;

    static constexpr int MinimumWidth = 174;
    static constexpr int ExportArrowWidth = 15;

    explicit TGridToolbar(QWidget* parent = nullptr);

    TButtonSet VisibleButtons() const { return visibleSet<TGridToolbarBtn>(); }
    void setVisibleButtons(const TButtonSet& buttons) { setVisibleSet(buttons); }
    TGridToolbarButton* button(TGridToolbarBtn b) const { return static_cast<TGridToolbarButton*>(buttonAt(int(b))); }
    TGridToolbarBtn FocusedButton() const { return TGridToolbarBtn(focusedIndex()); }
    QMenu* exportMenu() const { return m_menu; }

    // The folder of the last export (forms may set a start value).
    QString ExportDir() const { return m_exportDir; }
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
    // The six buttons, the Export button dropping the export menu.
    void InitButtons();
    void buttonClicked(int index) override { ButtonClick(TGridToolbarBtn(index)); }
    // Every slot is one button wide, however wide the toolbar; the toolbar never narrower
    // than MinimumWidth.
    int slotWidth(int, int) const override { return MinButtonSize; }
    int minimumWidth(int count) const override;
    int extraWidth(int index) const override { return index == nbExport ? ExportArrowWidth : 0; }

private:
    struct ExportKind;
    void runExport(const ExportKind& kind);

    QMenu* m_menu;
    QString m_exportDir;
    QString m_dialogFolder; // where the save dialog opens; empty until the first export
};
