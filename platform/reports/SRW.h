#pragma once
// The report component the Report Manager drives: its window is opened (activated),
// a report file is opened in it, its preview page shown, the report printed, the
// window closed without asking, a new empty report started and saved to a file.
// Reports are our own ".SRW" files (ReportDefinition.h); their queries run read-only.
//
//   TSRW srw(managerForm);                 // the window belongs to the manager's form
//   srw.setSource({"VRK_Livestock", {{"common", commonFolder}, {"local", localFolder}}});
//   if (srw.Activate() && srw.Open(path)) { srw.ShowPreview(); srw.Print(); srw.CloseWithoutAsking(); }

#include "platform/reports/ReportData.h"
#include "platform/reports/ReportDefinition.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QPrinter;
class QWidget;

namespace Platform::Reports {

class ReportWizardWindow;

class TSRW : public QObject {
    Q_OBJECT
public:
    // owner: the form the window belongs to (the window stays usable while it is modal).
    explicit TSRW(QWidget* owner);
    ~TSRW() override;

    void setSource(const ReportSource& source);

    // Opens the window (maximized, not modal); true when it is there.
    bool Activate();
    bool IsActive() const;
    // Loads a report file into the window. Unsaved changes of the report shown are
    // offered for saving first. A file that cannot be read is said so; false.
    bool Open(const QString& fileName);
    void ShowPreview();
    // Prints the open report on Letter paper through the printer the user chooses;
    // false when cancelled or failed.
    bool Print();
    void CloseWithoutAsking();
    // Starts a new empty report (unsaved changes offered for saving first).
    bool New();
    // Saves the report shown to the file; false (said) on failure.
    bool SaveToFile(const QString& fileName);

    ReportWizardWindow* window() const { return m_window; }

    // How the printer is chosen: the print dialog unless set (tests print to PDF).
    using PrinterChooser = std::function<bool(QPrinter& printer)>;
    static void setPrinterChooser(PrinterChooser chooser);

private:
    // Asks whether unsaved changes are saved; false when saving them failed.
    bool settleChanges();
    void saveRequested(bool askName);
    void openRequested();

    QPointer<QWidget> m_owner;
    QPointer<ReportWizardWindow> m_window;
    ReportSource m_source;
};

// The message for a report file that cannot be read.
QString ReportFileUnreadableMessage(const QString& fileName, const QString& reason);

} // namespace Platform::Reports
