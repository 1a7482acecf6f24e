#pragma once

#include <QWidget>

#include <vector>

class DirectLoginsState;
class DirectRow;
class Notice;
class QVBoxLayout;
class DisclosureButton;

// One agent's own logins, a collapsible group in a card: collapsed, nothing is asked of the agent's
// tool; each opening asks again.
class DirectLogins : public QWidget {
  Q_OBJECT
public:
  DirectLogins(DirectLoginsState& state, QWidget* parent);
  void refresh();
  DirectLoginsState& state() { return state_; }

private:
  DirectLoginsState& state_;
  DisclosureButton* disclosure_;
  QWidget* content_;
  Notice* problem_;
  Notice* message_;
  std::vector<DirectRow*> rows_;
};
