#pragma once
// The report designer of a print link: the report title and the print title, the fonts
// of the title, column headers, cells and footers, which columns print and in which
// order, whether headers, footer totals and group footers print, orientation and
// margins. OK writes the choices into the link, so its next preview and print show
// them; Cancel changes nothing.
//
//     designCurrentLink(*printer, window);   // the printer's current link

#include <QDialog>
#include <QFont>

#include <functional>
#include <memory>

namespace Ui {
class ReportLinkDesigner;
}

namespace Platform {

class ComponentPrinter;
class GridPrintLink;

class ReportLinkDesigner : public QDialog {
    Q_OBJECT
public:
    ReportLinkDesigner(GridPrintLink& link, QWidget* parent = nullptr);
    ~ReportLinkDesigner() override;

    // Asks for a font, starting from the one given; false when cancelled. The font
    // dialog unless a test puts its own here.
    std::function<bool(QFont& font, QWidget* parent)> chooseFont;

    // The choices written into the link (what OK does after its check).
    void apply();

    void accept() override;

private:
    enum class FontPart { Title, Header, Main, Footer };
    void pickFont(FontPart part);
    void showFont(FontPart part);
    void fillColumns(bool asOnScreen);
    void moveColumn(int step);
    void tickAll(bool ticked);
    bool isSeparator(int row) const;
    QStringList checkedColumns() const;
    QStringList screenColumns() const;

    std::unique_ptr<Ui::ReportLinkDesigner> ui;
    GridPrintLink& m_link;
    QFont m_titleFont, m_headerFont, m_mainFont, m_footerFont;
};

// Runs the designer on the printer's current link; true when OK applied it. The
// window's title names the link (linkCaption: "Grid View", "Pedigree") when given.
bool designCurrentLink(ComponentPrinter& printer, QWidget* parent = nullptr, const QString& linkCaption = {});

// The text a font button shows: "Arial, 8 pt, Bold".
QString fontDescription(const QFont& font);

} // namespace Platform
