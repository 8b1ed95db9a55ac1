#pragma once
#include <QComboBox>

// The herd-database combo of the main window's toolbar: tells when its list drops
// down and when it closes up with a choice (an item picked, or Enter pressed on typed
// text). Typing drops down the descriptions that match.
class TDatabaseCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TDatabaseCombo(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    void dropDown();
    void closeUp(bool chosen);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
