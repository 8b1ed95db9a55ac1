/*
 * Builds the grid toolbar's six buttons and its export menu, runs the grid actions and drives the
 * exports. Each menu item calls runExport with its kind. runExport picks the save dialog's folder,
 * asks for a file name and hands the name to RunGridExport with quoted naming, remembering the
 * chosen folder in m_exportDir and m_dialogFolder for the next export.
 */
#include "components/tvnGridToolbar.h"

#include "components/pDevExpress.h"

#include "platform/core/ProgramFolders.h"

#include "platform/core/Failure.h"
#include "platform/core/FileDialogs.h"
#include "platform/core/Messages.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>

// Wraps the export kind so the private runExport takes the toolbar's own type.
struct TGridToolbar::ExportKind {
    GridExportKind kind; // the save dialog's filter and extension, the file's format
};

TGridToolbarButton::TGridToolbarButton(TGridToolbar* toolbar, int index) : GridPanelButton(toolbar, index) {}

void TGridToolbarButton::paintEvent(QPaintEvent* event)
{
    GridPanelButton::paintEvent(event);
    paintFocusMark(0);
}

TGridToolbar::TGridToolbar(QWidget* parent) : GridButtonPanel(parent), m_menu(new QMenu(this))
{
    m_menu->setObjectName(QStringLiteral("pmnuExport"));
    const struct {
        const char* name;
        const char* caption;
        void (TGridToolbar::*run)();
    } items[] = {
        {"mnuiExportToMicrosoftExcel", "Export To Microsoft Excel...", &TGridToolbar::ExportToExcel},
        {"mnuiExportToHTML", "Export To HTML...", &TGridToolbar::ExportToHTML},
        {"mnuiExportToTextcsv", "Export To Text (csv)...", &TGridToolbar::ExportToCSV},
        {"mnuiExportToTextTab", "Export To Text (tab delimited)...", &TGridToolbar::ExportToTabText},
    };
    for (const auto& item : items) {
        QAction* a = m_menu->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        connect(a, &QAction::triggered, this, item.run);
    }
    // Runs after the menu is built, because InitButtons hangs m_menu on the Export button.
    InitButtons();
    finishButtons();
}

void TGridToolbar::InitButtons()
{
    static const ButtonInfo buttons[] = {
        {"nbFullExpand", GTB_FULLEXPAND, "Full Expand"},
        {"nbFullCollapse", GTB_FULLCOLLAPSE, "Full Collapse"},
        {"nbCustomizeColumns", GTB_CUSTOMIZECOLUMNS, "Customize Columns"},
        {"nbResizeColumns", GTB_RESIZECOLUMNS, "Resize the columns for best fit"},
        {"nbPreviewGrid", GTB_PREVIEWGRID, "Preview/Print the Grid"},
        {"nbExport", GTB_EXPORT, "Export the grid"},
    };
    addButtons<TGridToolbarButton>(this, buttons);
    button(nbExport)->setMenu(m_menu);
    button(nbExport)->setPopupMode(QToolButton::MenuButtonPopup);
}

int TGridToolbar::minimumWidth(int count) const
{
    // The toolbar is never narrower than 174, however few buttons show.
    return std::max(MinimumWidth, GridButtonPanel::minimumWidth(count));
}

void TGridToolbar::ButtonClick(TGridToolbarBtn which)
{
    if (Platform::GridView* g = grid()) {
        emit beforeAction(which);
        switch (which) {
        case nbFullExpand:
            g->expandAll();
            break;
        case nbFullCollapse:
            g->collapseAll();
            break;
        case nbCustomizeColumns: {
            const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
            // The column chooser opens near the middle of the toolbar's screen, or of the primary
            // screen: on 1920×1080 at (910, 440).
            g->showColumnChooser(QPoint(screen.width() / 2 - 50, screen.height() / 2 - 100));
            break;
        }
        case nbResizeColumns:
            g->bestFitAll();
            break;
        // Preview and Export do nothing here; the form handles the preview through clicked, and
        // exports come from the menu.
        case nbPreviewGrid:
        case nbExport:
            break;
        }
    }
    emit clicked(which);
}

void TGridToolbar::runExport(const ExportKind& kind)
{
    Platform::GridView* g = grid();
    if (!g)
        return;
    try {
        // The folder is picked only once: ExportDir if a form set it, else the program's export
        // folder. Later runs reuse the last chosen folder.
        if (m_dialogFolder.isEmpty())
            m_dialogFolder = !m_exportDir.isEmpty() ? m_exportDir : GetExportFolder();
        const Platform::FileDialogRequest request = ExportFileDialogRequest(kind.kind, m_dialogFolder);
        QString fileName = Platform::fileDialogs().getSaveFileName(request);
        if (fileName.isEmpty())
            return;
        // The suffix is added here so that the remembered folder and the name passed on are final;
        // RunGridExport then sees a suffix and leaves the name alone.
        if (QFileInfo(fileName).suffix().isEmpty()) // "a" -> "a.csv"
            fileName += u'.' + request.defaultSuffix;
        m_exportDir = QFileInfo(fileName).absolutePath();
        m_dialogFolder = m_exportDir;
        RunGridExport(g, fileName, kind.kind, ExportFileNaming::Quoted);
    } catch (...) {
        // Catches failures from the dialog or the folder lookup, which RunGridExport would not
        // see.
        Platform::reportFailure("TGridToolbar::runExport", ExportFailureText(kind.kind));
    }
}

void TGridToolbar::ExportToExcel()
{
    runExport({GridExportKind::Excel});
}

void TGridToolbar::ExportToHTML()
{
    runExport({GridExportKind::HTML});
}

void TGridToolbar::ExportToCSV()
{
    runExport({GridExportKind::CSV});
}

void TGridToolbar::ExportToTabText()
{
    runExport({GridExportKind::Text});
}
