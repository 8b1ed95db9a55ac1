/*
 * Lets the user pick a font family, style, point size, underline, strike-out and colour, and shows
 * the result on a sample label that each control change refreshes. The size list holds one row per
 * point size from the minimum to the maximum, so a size is its row index plus the minimum. A
 * family set from code is kept as given, even when the system lacks it, until the user picks
 * another family in the box. Apply emits the current font and colour without closing; OK and
 * Cancel close the dialog.
 */
#include "platform/dataaware/FontDialog.h"
#include "ui_FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace Platform {

namespace {
struct NamedColour {
    const char* name;
    QColor colour;
};
// These sixteen named colours fill the colour box in this order. Each item carries its QColor as
// item data, which color() and setColor read back.
const NamedColour kColours[] = {
    {"Black", QColor(0, 0, 0)},       {"Maroon", QColor(128, 0, 0)},    {"Green", QColor(0, 128, 0)},
    {"Olive", QColor(128, 128, 0)},   {"Navy", QColor(0, 0, 128)},      {"Purple", QColor(128, 0, 128)},
    {"Teal", QColor(0, 128, 128)},    {"Gray", QColor(128, 128, 128)},  {"Silver", QColor(192, 192, 192)},
    {"Red", QColor(255, 0, 0)},       {"Lime", QColor(0, 255, 0)},      {"Yellow", QColor(255, 255, 0)},
    {"Blue", QColor(0, 0, 255)},      {"Fuchsia", QColor(255, 0, 255)}, {"Aqua", QColor(0, 255, 255)},
    {"White", QColor(255, 255, 255)},
};
} // namespace

FontDialog::FontDialog(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FontDialog>())
{
    ui->setupUi(this);
    m_family = ui->cbFontName;
    m_style = ui->cbFontStyle;
    m_sizes = ui->lbFontSize;
    m_strikeOut = ui->chkStrikeOut;
    m_underline = ui->chkUnderline;
    m_color = ui->cbFontColor;
    m_sample = ui->lblSample;
    for (const auto& c : kColours) {
        QPixmap swatch(14, 14);
        swatch.fill(c.colour);
        m_color->addItem(QIcon(swatch), tr(c.name), c.colour);
    }

    m_apply = ui->buttons->button(QDialogButtonBox::Apply);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Apply reports the current choice and leaves the dialog open.
    connect(m_apply, &QPushButton::clicked, this, [this] { emit applied(currentFont(), color()); });

    fillSizes();
    connect(m_family, &QFontComboBox::currentFontChanged, this, [this] {
        // A family picked in the box replaces the one given; only a family nobody
        // picked is kept as given.
        if (!m_settingFont)
            m_givenFamily.clear();
        updateSample();
    });
    connect(m_style, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    connect(m_sizes, &QListWidget::currentRowChanged, this, [this] {
        // m_wantedSize follows the user's pick, so fillSizes can select it again after the range
        // changes.
        m_wantedSize = selectedSize();
        updateSample();
    });
    connect(m_underline, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_strikeOut, &QCheckBox::toggled, this, &FontDialog::updateSample);
    connect(m_color, &QComboBox::currentIndexChanged, this, &FontDialog::updateSample);
    // The dialog starts from its own widget font until a caller sets another.
    setCurrentFont(font());
}

FontDialog::~FontDialog() = default;

void FontDialog::fillSizes()
{
    // Blocking signals keeps clear() and the refill from firing currentRowChanged. Otherwise
    // m_wantedSize would be overwritten with the minimum, since no row is selected after clear().
    const QSignalBlocker block(m_sizes);
    m_sizes->clear();
    for (int s = m_minSize; s <= m_maxSize; ++s)
        m_sizes->addItem(QString::number(s));
    // Example: with a range of 8 to 24 and 30 wanted, row 16 (size 24) is selected; the wanted
    // size itself stays 30.
    const int size = qBound(m_minSize, m_wantedSize, m_maxSize);
    m_sizes->setCurrentRow(size - m_minSize);
}

void FontDialog::setSizeRange(int minSize, int maxSize)
{
    // An invalid range is ignored, and the old range stays.
    if (minSize < 1 || maxSize < minSize)
        return;
    m_minSize = minSize;
    m_maxSize = maxSize;
    fillSizes();
    updateSample();
}

int FontDialog::selectedSize() const
{
    const int row = m_sizes->currentRow();
    // With no row selected, the minimum size is reported.
    return row < 0 ? m_minSize : m_minSize + row;
}

QFont FontDialog::currentFont() const
{
    // A family the system lacks is shown as its substitute; the family itself is kept.
    QFont f(m_givenFamily.isEmpty() ? m_family->currentFont().family() : m_givenFamily);
    f.setPointSize(selectedSize());
    const int style = m_style->currentIndex();
    // Style rows are read as 0 regular, 1 italic, 2 bold and 3 bold italic. setCurrentFont builds
    // the same index, with bold counting 2 and italic 1.
    f.setItalic(style == 1 || style == 3);
    f.setBold(style == 2 || style == 3);
    f.setUnderline(m_underline->isChecked());
    f.setStrikeOut(m_strikeOut->isChecked());
    return f;
}

void FontDialog::setCurrentFont(const QFont& font)
{
    // The flag tells the family box's change handler not to clear m_givenFamily for this change.
    m_settingFont = true;
    m_family->setCurrentFont(font);
    m_settingFont = false;
    m_givenFamily = font.family();
    // The edit shows the given name rather than the substitute the box chose.
    if (m_family->lineEdit())
        m_family->lineEdit()->setText(m_givenFamily);
    const int style = (font.bold() ? 2 : 0) + (font.italic() ? 1 : 0);
    m_style->setCurrentIndex(style);
    m_underline->setChecked(font.underline());
    m_strikeOut->setChecked(font.strikeOut());
    // Sizes outside the range are brought into it: the grid font stays readable.
    m_wantedSize = qBound(m_minSize, font.pointSize() > 0 ? font.pointSize() : m_minSize, m_maxSize);
    m_sizes->setCurrentRow(m_wantedSize - m_minSize);
    // This refresh is needed because the box's change handler ran before m_givenFamily was set.
    updateSample();
}

QColor FontDialog::color() const
{
    return m_color->currentData().value<QColor>();
}

void FontDialog::setColor(const QColor& color)
{
    // A colour already in the list is selected. Any other colour is appended once under its
    // #rrggbb name and selected, so later calls with it find it.
    for (int i = 0; i < m_color->count(); ++i) {
        if (m_color->itemData(i).value<QColor>() == color) {
            m_color->setCurrentIndex(i);
            return;
        }
    }
    QPixmap swatch(14, 14);
    swatch.fill(color);
    m_color->addItem(QIcon(swatch), color.name(), color);
    m_color->setCurrentIndex(m_color->count() - 1);
}

void FontDialog::updateSample()
{
    // The sample shows the chosen colour through its palette's window-text role.
    m_sample->setFont(currentFont());
    QPalette p = m_sample->palette();
    p.setColor(QPalette::WindowText, color());
    m_sample->setPalette(p);
}

} // namespace Platform
