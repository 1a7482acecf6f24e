#pragma once

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace quillbay::app {

class DirectLoginsState;
class DirectRow;
namespace kit {
class Notice;
}  // namespace kit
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
  kit::Notice* problem_;
  kit::Notice* message_;
  std::vector<DirectRow*> rows_;
};

}  // namespace quillbay::app
