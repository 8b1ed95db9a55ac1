#pragma once
// The Views screen (frmViews): the MDI child that shows the birth averages, one row per
// dam with her offspring's tag numbers, the male, female and total counts, her group and
// the dead, orphaned and culled offspring, for a birth year and a group chosen above the
// grid, with the birth average (total offspring per dam, in percent) in one line. Refresh
// rebuilds the list through DM_Views and keeps the choices in
// "VRKBirthAverageSettings.ini"; Go To Dam opens the Livestock screen on the dam; the
// dam's comments are edited in the memo below the grid.
//
//     ShowViewsScreen(mdiArea);        // created on first use, then brought to front

#include "calculations/dViews.h"

#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QMdiArea;

namespace Ui {
class TfrmViews;
}
namespace Platform {
class ComponentPrinter;
class DataGrid;
class DataSetRowSource;
class DataSource;
class GridPrintLink;
} // namespace Platform

class TfrmViews : public QWidget, public ViewsScreenHooks {
    Q_OBJECT
public:
    // Builds the form and runs FormCreate (failures are reported); the rebuild of the
    // birth averages refreshes its grid while it exists.
    explicit TfrmViews(QWidget* parent = nullptr);
    ~TfrmViews() override;

    void RefreshBirthAveragesGrid() override;

    // Rebuilds the list for the year and group, reloads the grid and works out the birth
    // average; a failure is reported and gives false.
    bool RefreshBirthAverages(const QString& year, const QString& group);
    // The birth-average text from the rebuilt table; false (the text tells the failure)
    // when the total or the percentage cannot be had.
    bool CalculateBirthAveragePercent(const QString& year, const QString& group);
    void ShowRefreshPrompt();
    // The stored grid font on the grid and its print link.
    void ApplyViewsGridFonts();
    // Posts the birth-averages and comments tables (failures ignored); closing is allowed.
    bool FormCloseQuery();
    // Back to the dam shown before, with her comments read again; the list opened again
    // when a change of herd database closed it (ShowViewsScreen).
    void ReloadComments();

    Platform::DataGrid* dxDBGridBirthAverages() const;
    Platform::ComponentPrinter* dxCompPrinter() const { return m_printer; }
    Platform::GridPrintLink* dxCompPrinterBirthAVGLink() const { return m_printLink; }
    QString BirthAverageText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void LoadViewsGridLayout();
    void CreateBirthAverageColumns();
    void FillBirthYears();
    void FillGroups();
    void LoadBirthAverageSettings();
    void SaveBirthAverageSettings();
    void connectControls();

    void bitbtnRefreshClick();
    void pickListCloseUp(QComboBox* list, QString& shownText);
    void sbSaveBirthAveragesClick();
    void sbGoToDamClick();
    void dxDBGridBirthAveragesReloadGroupList();
    void cbShowCommentsPrevewClick(bool checked);
    // A comment posted from the memo: the list and the Livestock screen show it at once.
    void commentsChanged(int change);
    void showPostedComment();
    void reopenList();

    void setBirthAverageText(const QString& text);
    // Selects the text in the list; false (the list keeps its choice) when it is not there.
    bool selectText(QComboBox* list, QString& shownText, const QString& text);

    std::unique_ptr<Ui::TfrmViews> ui;
    Platform::DataSetRowSource* m_rows = nullptr;
    Platform::DataSource* m_commentsSource = nullptr;
    Platform::ComponentPrinter* m_printer = nullptr;
    Platform::GridPrintLink* m_printLink = nullptr;
    // The texts the pick lists showed before the user's latest choice.
    QString m_yearText;
    QString m_groupText;
    // Above 0 while the screen itself closes and reopens the list.
    int m_ownReload = 0;
    bool m_commentTyped = false;  // the memo wrote to the comment since it was last posted
    bool m_commentPosted = false; // posted, not yet shown by the list and the Livestock screen
};

// The screen while it exists (nullptr before it is first shown and after it is freed).
extern TfrmViews* frmViews;

// Creates the screen in the MDI area when it does not exist and shows it maximized,
// standing on the dam shown before. False (reported) when it cannot be shown.
bool ShowViewsScreen(QMdiArea* mdiArea);
// Each does nothing while the screen does not exist.
void ApplyViewsGridFonts();
bool ViewsScreenCloseQuery();
void FreeViewsScreen();
