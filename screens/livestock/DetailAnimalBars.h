#pragma once
// The current animal's fields that two detail pages show above their grids: the Breeding
// page's breed (with its list button) and gestation period, the Rate of Gain page's average
// daily gain and its weight units.

#include <QWidget>

#include <memory>

namespace Ui {
class TBreedingAnimalBar;
class TRateOfGainAnimalBar;
} // namespace Ui
namespace Platform {
class DataSource;
}

class TBreedingAnimalBar : public QWidget {
    Q_OBJECT
public:
    explicit TBreedingAnimalBar(QWidget* parent = nullptr);
    ~TBreedingAnimalBar() override;
    // Binds the fields to the animals and the breed combo to the breed list.
    void setup(Platform::DataSource* animals);

private:
    std::unique_ptr<Ui::TBreedingAnimalBar> ui;
};

class TRateOfGainAnimalBar : public QWidget {
    Q_OBJECT
public:
    explicit TRateOfGainAnimalBar(QWidget* parent = nullptr);
    ~TRateOfGainAnimalBar() override;
    void setup(Platform::DataSource* animals);

private:
    std::unique_ptr<Ui::TRateOfGainAnimalBar> ui;
};
