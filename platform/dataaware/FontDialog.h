#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

#include <memory>

class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace Ui {
class FontDialog;
}

namespace Platform {

// Font dialog with an Apply button (the grid font of the main window):
// scalable fonts only, style, sizes limited to a range (8 to 20 by default),
// the effects underline, strikeout and colour, a sample, OK/Cancel/Apply.
// Apply emits applied() with the font shown and leaves the dialog open.
class FontDialog : public QDialog {
    Q_OBJECT
public:
    explicit FontDialog(QWidget* parent = nullptr);
    ~FontDialog() override;

    QFont currentFont() const;
    void setCurrentFont(const QFont& font);
    QColor color() const;
    void setColor(const QColor& color);

    void setSizeRange(int minSize, int maxSize);
    int minSize() const { return m_minSize; }
    int maxSize() const { return m_maxSize; }

    QPushButton* applyButton() const { return m_apply; }
    QFontComboBox* familyBox() const { return m_family; }
    QListWidget* sizeList() const { return m_sizes; }
    QCheckBox* underlineBox() const { return m_underline; }

signals:
    void applied(const QFont& font, const QColor& color);

private:
    void fillSizes();
    void updateSample();
    int selectedSize() const;

    std::unique_ptr<Ui::FontDialog> ui;
    QFontComboBox* m_family = nullptr;
    QComboBox* m_style = nullptr;
    QListWidget* m_sizes = nullptr;
    QCheckBox* m_underline = nullptr;
    QCheckBox* m_strikeOut = nullptr;
    QComboBox* m_color = nullptr;
    QLabel* m_sample = nullptr;
    QPushButton* m_apply = nullptr;
    int m_minSize = 8;
    int m_maxSize = 20;
    int m_wantedSize = 8;
    QString m_givenFamily;
    bool m_settingFont = false;
};

} // namespace Platform
