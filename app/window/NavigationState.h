#pragma once

#include "app/window/Page.h"
#include "app/window/Panel.h"
#include "core/agents/Agent.h"
#include "core/store/Kind.h"

#include <QObject>

#include <optional>

namespace quillbay {
struct Item;
}

namespace quillbay::app {

// Where the window is, without widgets: the page and the kind of the library pages, the page asked
// for while the agents page holds unapplied changes, the flags that hold the window on its page, and
// the sheet open over it. Lives on the main thread; reads no disk.
class NavigationState : public QObject {
  Q_OBJECT
public:
  explicit NavigationState(quillbay::Kind initialKind, QObject* parent = nullptr);

  // The kind of the last library page shown; a page without a kind keeps it.
  quillbay::Kind kind() const { return kind_; }
  const Page& page() const { return page_; }
  // A page asked for while the agents page held unapplied changes.
  const std::optional<Page>& pending() const { return pending_; }
  bool hasChanges() const { return hasChanges_; }
  bool working() const { return working_; }
  const std::optional<quillbay::Agent>& requestedAgent() const { return requestedAgent_; }
  const std::optional<Panel>& panel() const { return panel_; }

  // Bindings written by the screens.
  void setHasChanges(bool value);
  void setWorking(bool value);
  void setRequestedAgent(std::optional<quillbay::Agent> agent);

  // Asks for another page; dropped while a page works, held as pending while the agents page has changes.
  void navigate(const Page& target);
  // The discard dialog: "Descartar e sair", or closing it in any other way.
  void discardAndLeave();
  void dismissDiscard();
  // The library page of `kind`, whatever the page holds (a saved item's page).
  void showLibrary(quillbay::Kind kind);
  // The item page's "Gerenciar logins".
  void authenticate();
  // The logins page asks to adjust an agent's access.
  void configure(quillbay::Agent agent);

  // A new item of the current kind: the editor for a memory, the import sheet for skills and servers.
  void add();
  // A blank item of `kind` in the editor (the add menu's entries, "Criar manualmente…").
  void create(quillbay::Kind kind);
  // The editor on the item as it is.
  void edit(const quillbay::Item& item);
  // Opens a sheet, or closes it with none.
  void setPanel(std::optional<Panel> panel);

signals:
  void pageChanged();  // page, kind, pending
  // After pageChanged, when the kind changed.
  void kindChanged();
  void busyChanged();  // working, hasChanges
  void requestedAgentChanged();
  void panelChanged();

private:
  void setKind(quillbay::Kind kind);
  void setPage(const Page& page);
  void setPending(std::optional<Page> page);

  quillbay::Kind kind_;
  Page page_;
  std::optional<Page> pending_;
  bool hasChanges_ = false;
  bool working_ = false;
  std::optional<quillbay::Agent> requestedAgent_;
  std::optional<Panel> panel_;
};

}  // namespace quillbay::app
