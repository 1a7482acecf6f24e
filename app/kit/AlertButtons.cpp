#include "app/kit/AlertButtons.h"

#include "app/kit/ActionStyle.h"
#include "app/kit/Palette.h"
#include "app/kit/Symbols.h"

#include <QIcon>
#include <QMessageBox>
#include <QPushButton>

namespace quillbay::app::kit {

void styleAlertButtons(QMessageBox* box, QPushButton* safe) {
  for (QAbstractButton* button : box->buttons()) {
    button->setIcon(QIcon());
    // A button given a look of its own (a red destructive one) keeps it.
    auto* push = qobject_cast<QPushButton*>(button);
    if (!push || !push->styleSheet().isEmpty()) continue;
    ActionStyle::apply(push, push == safe);
    ActionStyle::setDestructive(push, box->buttonRole(push) == QMessageBox::DestructiveRole);
  }
  // Qt's stock warning art beside the kit's buttons: the kit's warning symbol in its red instead.
  if (box->icon() == QMessageBox::Warning || box->icon() == QMessageBox::Critical) {
    constexpr int side = 32;
    box->setIconPixmap(Symbols::icon(QStringLiteral("exclamationmark.triangle.fill"), Color::red(), side).pixmap(side));
  }
  if (!safe) return;
  box->setDefaultButton(safe);
  const QMessageBox::ButtonRole role = box->buttonRole(safe);
  if (role == QMessageBox::RejectRole || role == QMessageBox::NoRole) box->setEscapeButton(safe);
}

}  // namespace quillbay::app::kit
