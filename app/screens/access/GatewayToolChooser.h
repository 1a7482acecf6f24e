#pragma once

// Picks the gateway tool's executable. The real one is Qt's own file dialog (the desktop portal
// cannot show the accept label and the message); tests pass one that answers at once.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The chosen file's path as the dialog gives it (links not resolved), or none when cancelled.
using GatewayToolChooser = std::function<std::optional<QString>(QWidget* parent)>;

GatewayToolChooser fileDialogChooser();
