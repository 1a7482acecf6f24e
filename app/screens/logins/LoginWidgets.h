#pragma once

// The logins page's empty state, beside the kit's own pieces.
#include <QWidget>

namespace quillbay::app {

// The platform's empty-state view: a large muted symbol, a title and a description, centred.
class EmptyState : public QWidget {
  Q_OBJECT
public:
  EmptyState(const QString& title, const QString& symbol, const QString& description, QWidget* parent = nullptr);
};

}  // namespace quillbay::app
