#pragma once

#include "core/agents/Agent.h"
#include "core/library/Library.h"
#include "core/store/Draft.h"
#include "core/store/Item.h"
#include "core/store/Kind.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace quillbay::app {

class Clock;
class FilePicker;
class BundledGateway;
class Settings;
class TaskRunner;
class UrlOpener;

// What the window hands each screen of the other subsystems: plain values, two-way bindings (the
// value now and a setter the screen calls when it changes it) and callbacks.
template <typename T>
struct Binding {
  T value;
  std::function<void(T)> set;
};

struct ItemPageInputs {
  quillbay::Library library;
  quillbay::Item item;
  // Every kind, for links and backlinks: the window's own copy, shared rather than copied again
  // for each page.
  std::shared_ptr<const std::vector<quillbay::Item>> items;
  std::function<void(const quillbay::Item&)> navigate;
  std::function<void()> edit;
  std::function<void()> reveal;
  std::function<void()> remove;  // "Excluir…": asks the window to confirm
  std::function<void()> authenticate;
};

struct EditorInputs {
  quillbay::Library library;
  quillbay::Draft original;
  std::function<void(const quillbay::Item&)> didSave;
};

struct MarketplaceInputs {
  quillbay::Library library;
  quillbay::Kind kind;
  std::set<std::string> installed;  // names of the loaded items of that kind
  std::function<void(const std::string&)> added;
};

struct UsageInputs {
  quillbay::Library library;
  std::vector<quillbay::Item> items;
};

struct AuthenticationInputs {
  quillbay::Library library;
  std::vector<quillbay::Item> servers;  // items with an OAuth endpoint, in the window's order
  Binding<bool> working;
  std::function<void(quillbay::Agent)> configure;
};

struct AgentInputs {
  quillbay::Library library;
  Binding<bool> busy;  // the window's `working`
  Binding<bool> hasChanges;
  Binding<std::optional<quillbay::Agent>> requestedAgent;
};

struct SyncInputs {
  quillbay::Library library;
  std::optional<QDateTime> lastChecked;
  std::optional<QString> issue;
  Binding<bool> automaticSync;  // the setting "automaticSync"
  Binding<bool> busy;           // the window's `working`
  std::function<void()> didSync;
};

// The one place the window builds the screens. Each method makes a fresh screen; sheets come as
// window-modal dialogs that finish when the screen closes itself or the user closes them.
class Screens {
public:
  virtual ~Screens() = default;

  virtual QWidget* itemPage(const ItemPageInputs& inputs, QWidget* parent) = 0;
  // Gives a page built earlier a newer copy of its item and the library's items after a reload (its
  // links and backlinks follow them); false when the page cannot take them, and the window builds a
  // fresh one instead.
  virtual bool updateItemPage(QWidget* page, const ItemPageInputs& inputs) = 0;
  virtual QDialog* editor(const EditorInputs& inputs, QWidget* parent) = 0;
  virtual QDialog* marketplace(const MarketplaceInputs& inputs, QWidget* parent) = 0;
  virtual QWidget* usage(const UsageInputs& inputs, QWidget* parent) = 0;
  virtual QWidget* authentication(const AuthenticationInputs& inputs, QWidget* parent) = 0;
  virtual QWidget* agents(const AgentInputs& inputs, QWidget* parent) = 0;
  virtual QWidget* sync(const SyncInputs& inputs, QWidget* parent) = 0;
};

// The real screens, each from its library under app/screens/.
class AppScreens : public Screens {
public:
  // What the screens themselves need of the application: its settings (the item page's display
  // settings, the remembered gateway paths), the task runner for their core calls, the browser,
  // the shipped gateway tool, the open panel and the window's clock. Each outlives the screens.
  struct Services {
    Settings& settings;
    TaskRunner& tasks;
    UrlOpener& opener;
    BundledGateway& gateway;
    FilePicker& picker;
    Clock& clock;
  };

  explicit AppScreens(Services services) : services_(services) {}

  QWidget* itemPage(const ItemPageInputs& inputs, QWidget* parent) override;
  bool updateItemPage(QWidget* page, const ItemPageInputs& inputs) override;
  QDialog* editor(const EditorInputs& inputs, QWidget* parent) override;
  QDialog* marketplace(const MarketplaceInputs& inputs, QWidget* parent) override;
  QWidget* usage(const UsageInputs& inputs, QWidget* parent) override;
  QWidget* authentication(const AuthenticationInputs& inputs, QWidget* parent) override;
  QWidget* agents(const AgentInputs& inputs, QWidget* parent) override;
  QWidget* sync(const SyncInputs& inputs, QWidget* parent) override;

private:
  Services services_;
};

// The memories a memory's page resolves as its links and backlinks, in the library's order; none
// for a skill or a server.
std::vector<quillbay::Item> relatedMemories(const quillbay::Item& item, const std::vector<quillbay::Item>& items);

}  // namespace quillbay::app
