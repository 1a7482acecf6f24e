#pragma once

// The collapsible list of the tools blocked on one MCP server, with a field to block one more.
// Its typed name and its expansion live as long as the group is on screen.
#include "app/screens/access/AccessRules.h"

#include <QWidget>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quillbay::app {

class ToolRules : public QWidget {
  Q_OBJECT
public:
  ToolRules(std::string server, accessRules::Denied denied, QWidget* parent = nullptr);

  const std::string& server() const { return server_; }
  void setDenied(const accessRules::Denied& denied);

  QToolButton* disclosure() const { return disclosure_; }
  QLineEdit* nameField() const { return name_; }
  QPushButton* blockButton() const { return block_; }
  bool expanded() const;

signals:
  void deniedChanged(const accessRules::Denied& denied);

private:
  void render();

  std::string server_;
  accessRules::Denied denied_;
  QToolButton* disclosure_;
  QWidget* content_;
  QVBoxLayout* tools_;
  QLineEdit* name_;
  QPushButton* block_;
};

}  // namespace quillbay::app
