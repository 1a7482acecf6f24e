#pragma once

// The controls of a widget tree as assistive technology finds them through Qt's accessibility
// bridge, and the actions it takes on them. For tests.
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleEditableTextInterface>
#include <QStringList>
#include <QWidget>

#include "app/kit/ChoiceBar.h"

namespace quillbay::app {

namespace accessible {

inline QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }

inline QStringList actions(QAccessibleInterface* element) {
  QStringList names;
  if (QAccessibleActionInterface* action = element ? element->actionInterface() : nullptr)
    for (const QString& name : action->actionNames())
      if (name != QAccessibleActionInterface::setFocusAction()) names << name;
  return names;
}

// Runs `action` of `element`; false when the element does not offer it.
inline bool act(QAccessibleInterface* element, const QString& action) {
  if (!actions(element).contains(action)) return false;
  element->actionInterface()->doAction(action);
  return true;
}

inline QAccessibleInterface* childNamed(QAccessibleInterface* element, const QString& name) {
  for (int i = 0; element && i < element->childCount(); ++i)
    if (QAccessibleInterface* child = element->child(i); child && child->text(QAccessible::Name) == name) return child;
  return nullptr;
}

// Presses the child named `name` of `object`'s element (a chooser's segment); false when it has none.
inline bool press(QObject* object, const QString& name) {
  return act(childNamed(of(object), name), QAccessibleActionInterface::pressAction());
}

// Sets a text field's whole text the way a screen reader does: through its value.
inline void setValue(QObject* object, const QString& text) { of(object)->setText(QAccessible::Value, text); }

// Each visible control under `root` that assistive technology cannot use, described: a control is an
// element in a control's role, one with an action besides taking the focus, or a widget showing the
// pointing hand; each needs a name and (text fields apart) an action, and a chooser one element per
// segment. Cells of Qt's item views are left to Qt.
inline void collectUnusable(QAccessibleInterface* element, QStringList& faults, int depth) {
  if (!element || depth > 80 || element->state().invisible) return;
  static const QList<QAccessible::Role> controlRoles = {
      QAccessible::PushButton,     QAccessible::CheckBox, QAccessible::RadioButton,  QAccessible::ButtonMenu,
      QAccessible::ButtonDropDown, QAccessible::ComboBox, QAccessible::EditableText, QAccessible::PageTab,
      QAccessible::Link,           QAccessible::SpinBox,  QAccessible::Slider};
  auto* widget = qobject_cast<QWidget*>(element->object());
  const bool pointing =
      widget && widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
  const QStringList offered = actions(element);
  const bool editable = element->role() == QAccessible::EditableText || element->editableTextInterface();
  auto* chooser = qobject_cast<kit::ChoiceBar*>(widget);
  if (controlRoles.contains(element->role()) || !offered.isEmpty() || pointing || chooser) {
    QString what = QStringLiteral("%1 (role %2, \"%3\")")
                       .arg(element->object() ? element->object()->metaObject()->className() : "segment")
                       .arg(int(element->role()), 0, 16)
                       .arg(element->text(QAccessible::Name));
    if (element->role() == QAccessible::NoRole || element->role() == QAccessible::Client)
      faults << what + QStringLiteral(": no role");
    if (element->text(QAccessible::Name).trimmed().isEmpty()) faults << what + QStringLiteral(": no name");
    if (offered.isEmpty() && !editable && !chooser && !element->state().disabled)
      faults << what + QStringLiteral(": no action");
    if (chooser && element->childCount() != chooser->segments().size())
      faults << what + QStringLiteral(": segments not exposed");
  }
  if (widget && qobject_cast<QAbstractItemView*>(widget)) return;
  for (int i = 0; i < element->childCount(); ++i) collectUnusable(element->child(i), faults, depth + 1);
}

inline QStringList unusableControls(QWidget* root) {
  QStringList faults;
  collectUnusable(of(root), faults, 0);
  return faults;
}

}  // namespace accessible

}  // namespace quillbay::app
