#pragma once
// A drop-down list (a combo that is not editable) that drops its list down as soon as the
// user types, the typed letters then picking the row as they do in the open list; Enter
// takes the row, Escape leaves the choice as it was.
//
//     Platform::DropDownOnTyping(ui->dbcDestinationDatabase);

class QComboBox;

namespace Platform {

void DropDownOnTyping(QComboBox* combo);

} // namespace Platform
