#pragma once

class QWidget;

namespace Platform {

class DataSource;

// Gives every data-aware control inside root whose dataField is set the data source:
// the one loop by which a page binds the controls its layout names fields for.
// Returns how many controls were bound.
int BindDataControls(QWidget* root, DataSource* source);

} // namespace Platform
