/*
 * Drives the report window for the Report Manager. Activate creates the window once, points its
 * toolbar callbacks back at this object and shows it. Open, New and the window's close request all
 * pass through settleChanges, which lets them go on only when nothing is left unsaved. Print runs
 * the report's query itself, sorts the rows and renders them on a printer from the print dialog,
 * or from the chooser held in one static shared by every instance.
 */
#include "platform/reports/SRW.h"

#include "platform/reports/ReportRender.h"
#include "platform/reports/ReportWizardWindow.h"

#include "platform/core/FileDialogs.h"
#include "platform/core/Messages.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

namespace Platform::Reports {

namespace {

// A function-local static, so a chooser set through setPrinterChooser holds for every TSRW until
// it is replaced.
TSRW::PrinterChooser& printerChooser()
{
    static TSRW::PrinterChooser chooser;
    return chooser;
}

bool choosePrinter(QPrinter& printer, QWidget* parent)
{
    // A set chooser replaces the dialog entirely, and its answer alone decides whether printing
    // goes on.
    if (printerChooser())
        return printerChooser()(printer);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString reportFilter()
{
    return QStringLiteral("Reports (*.%1)").arg(QString::fromLatin1(ReportFileExtension));
}

} // namespace

QString ReportFileUnreadableMessage(const QString& fileName, const QString& reason)
{
    return QStringLiteral("The report file cannot be opened:\r\n") + QDir::toNativeSeparators(fileName)
           + QStringLiteral("\r\n\r\nReason: ") + reason + QStringLiteral(".");
}

TSRW::TSRW(QWidget* owner) : QObject(owner), m_owner(owner)
{
    setObjectName(QStringLiteral("SRW_Reports"));
}

TSRW::~TSRW()
{
    // m_window is a QPointer, so it is null when the window has already been destroyed, for
    // instance together with its owner.
    if (m_window) {
        // Closing quietly first means destroying the component never stops on a question about
        // unsaved changes.
        m_window->closeWithoutAsking();
        delete m_window;
    }
}

void TSRW::setPrinterChooser(PrinterChooser chooser)
{
    printerChooser() = std::move(chooser);
}

void TSRW::setSource(const ReportSource& source)
{
    m_source = source;
    if (m_window)
        m_window->setSource(source);
}

bool TSRW::Activate()
{
    // The window is built only on the first call; later calls only show and raise it again.
    if (!m_window) {
        m_window = new ReportWizardWindow(m_owner);
        m_window->setSource(m_source);
        m_window->setReport(ReportDefinition{}, QString());
        m_window->onNew = [this] { New(); };
        m_window->onOpen = [this] { openRequested(); };
        m_window->onSave = [this] { saveRequested(false); };
        m_window->onSaveAs = [this] { saveRequested(true); };
        m_window->onPrint = [this] { Print(); };
        m_window->onCloseAsk = [this] { return settleChanges(); };
    }
    m_window->showMaximized();
    m_window->raise();
    m_window->activateWindow();
    // Reports whether the window actually ended up visible instead of assuming it did.
    return IsActive();
}

bool TSRW::IsActive() const
{
    return m_window && m_window->isVisible();
}

bool TSRW::settleChanges()
{
    if (!m_window || !m_window->isModified())
        return true;
    const QString name =
        m_window->fileName().isEmpty() ? QStringLiteral("New report") : QFileInfo(m_window->fileName()).fileName();
    if (!Platform::messages().askYesNo(
            QStringLiteral("The report \"") + name
            + QStringLiteral("\" has changes that are not saved.\r\nDo you want to save them?")))
        return true;
    // Saving can fail or be cancelled in the file dialog; the window then stays modified and false
    // stops the caller.
    saveRequested(false);
    return !m_window->isModified();
}

bool TSRW::Open(const QString& fileName)
{
    if (!Activate())
        return false;
    if (!settleChanges())
        return false;
    ReportDefinition report;
    QString reason;
    // When the file cannot be read, the report shown stays as it was.
    if (!LoadReportFile(fileName, report, reason)) {
        Platform::messages().showError(ReportFileUnreadableMessage(fileName, reason));
        return false;
    }
    m_window->setReport(report, fileName);
    m_window->showDesign();
    return true;
}

void TSRW::ShowPreview()
{
    if (Activate())
        m_window->showPreview();
}

bool TSRW::Print()
{
    if (!m_window)
        return false;
    const ReportDefinition report = m_window->report();
    ReportRows rows;
    QString error;
    bool cancelled = false;
    if (!RunReportQuery(m_source, report.sql, rows, error, &cancelled)) {
        // A query the user cancelled ends silently; any other failure is shown with the engine's
        // reason.
        if (!cancelled)
            Platform::messages().showError(ReportQueryProblemText(QStringLiteral("printed"), error));
        return false;
    }
    SortReportRows(rows, report.groupField, report.sortFields);
    QPrinter printer(QPrinter::HighResolution);
    // Prepared before the dialog so that it opens with the report's settings.
    PrepareReportPrinter(printer, report);
    if (!choosePrinter(printer, m_window))
        return false;
    // The dialog may have changed the paper; the report prints on Letter as designed.
    PrepareReportPrinter(printer, report);
    // Rendering no pages counts as a failure.
    return RenderReport(printer, report, rows, QDate::currentDate()) > 0;
}

void TSRW::CloseWithoutAsking()
{
    if (m_window)
        m_window->closeWithoutAsking();
}

bool TSRW::New()
{
    if (!Activate())
        return false;
    if (!settleChanges())
        return false;
    m_window->setReport(ReportDefinition{}, QString());
    m_window->showDesign();
    return true;
}

bool TSRW::SaveToFile(const QString& fileName)
{
    if (!m_window)
        return false;
    QString reason;
    if (!SaveReportFile(fileName, m_window->report(), reason)) {
        Platform::messages().showError(QStringLiteral("The report cannot be saved to the file:\r\n")
                                       + QDir::toNativeSeparators(fileName) + QStringLiteral("\r\n\r\nReason: ")
                                       + reason + QStringLiteral("."));
        return false;
    }
    // Setting the report again under the new name marks it unchanged, and later plain Saves go to
    // this file.
    m_window->setReport(m_window->report(), fileName);
    return true;
}

void TSRW::saveRequested(bool askName)
{
    if (!m_window)
        return;
    QString file = m_window->fileName();
    // Save on a report that has never been saved behaves as Save As.
    if (askName || file.isEmpty()) {
        FileDialogRequest request;
        request.caption = QStringLiteral("Save Report As");
        request.folder = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
        request.fileName = file;
        request.filters = {reportFilter()};
        request.defaultSuffix = QString::fromLatin1(ReportFileExtension);
        file = Platform::fileDialogs().getSaveFileName(request);
        // An empty name means the dialog was cancelled: nothing is saved and the report stays
        // modified.
        if (file.isEmpty())
            return;
    }
    SaveToFile(file);
}

void TSRW::openRequested()
{
    FileDialogRequest request;
    request.caption = QStringLiteral("Open Report");
    // The dialog starts in the folder of the report shown, when it has a file.
    request.folder =
        m_window && !m_window->fileName().isEmpty() ? QFileInfo(m_window->fileName()).absolutePath() : QString();
    request.filters = {reportFilter()};
    const QString file = Platform::fileDialogs().getOpenFileName(request);
    if (!file.isEmpty())
        Open(file);
}

} // namespace Platform::Reports
