#pragma once

namespace quillbay::app::kit {

class ChoiceBar;

// What assistive technology sees of the kit's own painted controls, through Qt's accessibility bridge.
namespace Accessibility {

// Once, after the QApplication exists (Kit::install does it): the interfaces of the kit's widgets.
// A ChoiceBar is one element, a group named by its accessible name, whose value is the chosen
// segment's name. Each segment is a radio button child named by its tooltip, else its text, checked
// when chosen, whose press action chooses it as a click on it does.
void install();

// Tells listeners that the chosen segment of `bar` moved from `before` to `after` (indices, -1 for none).
void choiceMoved(ChoiceBar* bar, int before, int after);

}  // namespace Accessibility

}  // namespace quillbay::app::kit
