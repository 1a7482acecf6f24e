/*
 * Holds which page and sheet the window shows, and reports changes through signals. Each setter
 * returns early on an equal value, so a screen writing back what it was given starts no signal
 * loop. Page requests pass through navigate, which drops them while working_ is set and parks them
 * in pending_ while hasChanges_ is set; discardAndLeave or dismissDiscard then settles the parked
 * page. showLibrary consults neither flag.
 */
#include "app/window/NavigationState.h"

#include "core/store/Draft.h"
#include "core/store/Item.h"

#include <utility>

namespace quillbay::app {

using quillbay::Kind;

NavigationState::NavigationState(Kind initialKind, QObject* parent)
    : QObject(parent), kind_(initialKind), page_(Page::library(initialKind)) {}

void NavigationState::setHasChanges(bool value) {
  if (hasChanges_ == value) return;
  hasChanges_ = value;
  emit busyChanged();
}

void NavigationState::setWorking(bool value) {
  if (working_ == value) return;
  working_ = value;
  emit busyChanged();
}

void NavigationState::setRequestedAgent(std::optional<quillbay::Agent> agent) {
  if (requestedAgent_ == agent) return;
  requestedAgent_ = agent;
  emit requestedAgentChanged();
}

void NavigationState::setKind(Kind kind) {
  if (kind_ == kind) return;
  kind_ = kind;
  emit pageChanged();
  emit kindChanged();
}

void NavigationState::setPage(const Page& page) {
  if (page_ == page) return;
  page_ = page;
  emit pageChanged();
}

void NavigationState::setPending(std::optional<Page> page) {
  if (pending_ == page) return;
  pending_ = std::move(page);
  emit pageChanged();
}

void NavigationState::setPanel(std::optional<Panel> panel) {
  if (panel_ == panel) return;
  panel_ = std::move(panel);
  emit panelChanged();
}

void NavigationState::navigate(const Page& target) {
  if (target == page_) return;
  if (working_) return;  // dropped
  if (hasChanges_) {
    setPending(target);  // the discard dialog asks
    return;
  }
  // The page moves before the kind, so a listener on this first pageChanged still reads the old
  // kind().
  setPage(target);
  if (std::optional<Kind> kind = target.kind()) setKind(*kind);
}

// The target is copied before setPending clears it. The flag must drop before navigate, which
// would otherwise park the same page again.
void NavigationState::discardAndLeave() {
  std::optional<Page> target = pending_;
  setHasChanges(false);
  setPending(std::nullopt);
  if (target) navigate(*target);
}

void NavigationState::dismissDiscard() { setPending(std::nullopt); }

void NavigationState::showLibrary(Kind kind) {
  setPage(Page::library(kind));
  setKind(kind);
}

void NavigationState::authenticate() { navigate(Page::authentication()); }

void NavigationState::configure(quillbay::Agent agent) {
  // Set before navigating, so a page built on pageChanged already finds the request; it stays set
  // even when navigate drops or parks the move.
  setRequestedAgent(agent);
  navigate(Page::agents());
}

void NavigationState::add() {
  if (kind_ == Kind::memories) setPanel(Panel::editor(quillbay::Draft::init(Kind::memories, "", std::nullopt)));
  else setPanel(Panel::marketplace());
}

void NavigationState::create(Kind kind) { setPanel(Panel::editor(quillbay::Draft::init(kind, "", std::nullopt))); }

void NavigationState::edit(const quillbay::Item& item) { setPanel(Panel::editor(quillbay::Draft::editing(item))); }

}  // namespace quillbay::app
