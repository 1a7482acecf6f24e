#pragma once

class QMessageBox;
class QPushButton;

namespace quillbay::app::kit {

// Gives a message box the kit's buttons: each drawn in ActionStyle with no stock icon, `safe`
// prominent, a destructive one with a red label; a warning's stock art becomes the kit's symbol. `safe` becomes the default button (so Return never takes the choice that loses work)
// and, when it is the cancelling one, the escape button. Call once its buttons are added.
void styleAlertButtons(QMessageBox* box, QPushButton* safe);

}  // namespace quillbay::app::kit
