#pragma once

#include "app/screens/logins/AuthenticationState.h"

#include <QWidget>

#include <vector>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quillbay::app {

namespace kit {
class Notice;
class ProgressLine;
}  // namespace kit
class EmptyState;
namespace kit {
class RaisedSurface;
}  // namespace kit
class SharedRow;
class DirectLogins;

// The logins page: the OAuth servers' shared logins through the gateway tool, then one group per agent
// that logs in to some of them by itself. Refreshes when first shown, on "Verificar logins" and when the
// window hands over servers whose versions differ.
class AuthenticationView : public QWidget {
  Q_OBJECT
public:
  AuthenticationView(quillbay::Library library, std::vector<quillbay::Item> servers, bool working,
                     LoginServices services, QWidget* parent = nullptr);

  void setServers(std::vector<quillbay::Item> servers);
  bool working() const { return state_->working(); }
  void setWorking(bool working) { state_->setWorking(working); }

  AuthenticationState& state() { return *state_; }

signals:
  void workingChanged(bool working);
  void configure(quillbay::Agent agent);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void rebuildRows();
  void rebuildGroups();
  void refreshView();

  AuthenticationState* state_;
  QPushButton* verify_;
  kit::ProgressLine* progress_;
  kit::Notice* problem_;
  kit::Notice* message_;
  EmptyState* empty_;
  QScrollArea* scroll_;
  QWidget* content_;
  kit::RaisedSurface* card_;
  QVBoxLayout* cardLayout_;
  QVBoxLayout* groupsLayout_;
  std::vector<SharedRow*> rows_;
  std::vector<DirectLogins*> groups_;
};

}  // namespace quillbay::app
