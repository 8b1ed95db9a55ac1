#pragma once
// The report designer's window: a Design page (title, a table and its fields as ticks,
// the columns with captions, widths and alignment, sort, group and totals, the query
// with "Test query") and a Preview page (the printed pages). Built for someone who has
// never written a query: picking a table and ticking fields is enough to preview.

#include "platform/reports/ReportData.h"
#include "platform/reports/ReportDefinition.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;

namespace Ui {
class ReportWizardWindow;
}

namespace Platform::Reports {

// Why a report shows nothing: "The report cannot be <done>: its query cannot be run." and the
// engine's reason on the next line (done: "printed", "previewed").
QString ReportQueryProblemText(const QString& done, const QString& error);

class ReportWizardWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ReportWizardWindow(QWidget* parent = nullptr);
    ~ReportWizardWindow() override;

    void setSource(const ReportSource& source);
    const ReportSource& source() const { return m_source; }

    // Shows a report (its file name for Save; empty for a new one) as unchanged.
    void setReport(const ReportDefinition& report, const QString& fileName);
    ReportDefinition report() const;
    const QString& fileName() const { return m_fileName; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    void showDesign();
    void showPreview();
    bool previewShown() const;
    // Runs the query again and repaints the preview pages.
    void refreshPreview();
    // Pages of the last preview (0 before one).
    int previewPages() const { return m_previewPages; }

    // Closes without asking about changes.
    void closeWithoutAsking();

    // The toolbar's requests, answered by the component.
    std::function<void()> onNew, onOpen, onSave, onSaveAs, onPrint;
    // Closing by the user with unsaved changes: true when the window may close.
    std::function<bool()> onCloseAsk;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillTables();
    void tableChosen();
    void fieldTicked();
    void columnsEdited();
    void moveColumn(int by);
    void refreshOrderChoices();
    void rebuildQuery();
    void sqlEdited();
    void testQuery();
    // Empties the message line and the preview's reason before a query runs.
    void clearQueryResults();
    void paintPreview(QPrinter* printer);
    void changed();
    void addColumnRow(const ReportColumn& column);
    std::vector<ReportColumn> columns() const;
    QStringList checkedFields() const;
    void updateCaption();

    std::unique_ptr<Ui::ReportWizardWindow> ui;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget* m_preview = nullptr;
    ReportSource m_source;
    QString m_fileName;
    bool m_modified = false;
    bool m_sqlEdited = false;
    bool m_filling = false;
    bool m_closingQuietly = false;
    ReportRows m_rows;
    int m_previewPages = 0;
};

} // namespace Platform::Reports
