#pragma once
// The Carcass page of the Livestock screen: the current animal's carcass record (test and
// butcher information, comments), every control bound to its field of the carcass table.
// Typing into a field of an animal without a record inserts one. Leaving a weight, the
// rib-eye area or the test date works out the figure that depends on it; Delete asks
// first, Save posts.
//
//     page->setup();                    // once, by the frame, with the herd's tables open

#include <QWidget>

#include <memory>

namespace Ui {
class TCarcassPage;
}
namespace Platform {
class DataSource;
}

class TCarcassPage : public QWidget {
    Q_OBJECT
public:
    explicit TCarcassPage(QWidget* parent = nullptr);
    ~TCarcassPage() override;

    // Binds every control to the data module's carcass table and the Tested By combo to
    // its list.
    void setup();
    Platform::DataSource* dataSource() const { return m_source; }
    // The caption of the price: "Price ($/lbs)", following the record's weight unit.
    void SetPriceLabel(const QString& text);

private:
    // ---- the page's events
    void sbDeleteCarcassdataClick();
    void bitbtnSaveCarcassClick();
    void dbeCarcassLiveWtExit();
    void dbeActualREAExit();
    void wwDBDateTimePicker3Exit();

    std::unique_ptr<Ui::TCarcassPage> ui;
    Platform::DataSource* m_source = nullptr;
};
