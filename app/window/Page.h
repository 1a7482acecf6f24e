#pragma once

#include "core/store/Kind.h"

#include <QString>

#include <optional>

namespace quillbay::app {

// The pages of the window: a library page per kind, then usage, logins, agents and synchronisation.
class Page {
public:
  enum class Case { library, usage, authentication, agents, sync };

  static Page library(quillbay::Kind kind) { return Page(Case::library, kind); }
  static Page usage() { return Page(Case::usage); }
  static Page authentication() { return Page(Case::authentication); }
  static Page agents() { return Page(Case::agents); }
  static Page sync() { return Page(Case::sync); }

  Case which() const { return case_; }
  // The kind of a library page; none for the others.
  std::optional<quillbay::Kind> kind() const;
  // "Memórias", "Skills", "Servidores MCP", "Uso", "Logins MCP", "Agentes", "Sincronização".
  QString title() const;

  // The same case and, for library pages, the same kind.
  bool operator==(const Page&) const = default;

private:
  // Pages without a kind all carry the same one, so the default equality holds.
  explicit Page(Case which, quillbay::Kind kind = quillbay::Kind::memories) : case_(which), kind_(kind) {}

  Case case_;
  quillbay::Kind kind_;
};

}  // namespace quillbay::app
