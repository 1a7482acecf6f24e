#pragma once

#include "core/store/Kind.h"

#include <QList>
#include <QString>

namespace quillbay::app {

// One row of the built-in catalog the import sheet offers: a recommended skill or MCP server.
struct Listing {
  // The name the row installs as: the skill's SKILL.md name, or the server's identifier.
  QString id;
  QString title;
  QString description;
  // A skill's repository ("owner/name"), or the text a server definition is parsed from.
  QString source;
  // The symbol of the row's icon tile.
  QString symbol;

  bool operator==(const Listing&) const = default;

  // The two fixed tables, in display order.
  static const QList<Listing>& skills();
  static const QList<Listing>& servers();
};

namespace catalog {

// The rows the sheet shows for `kind` (skills, else servers) and its search text: the whole table when
// `filter` is empty, else the rows whose title, id, description and source, joined by single spaces,
// contain `filter` (untrimmed) ignoring case but not diacritics; table order kept.
QList<Listing> entries(quillbay::Kind kind, const QString& filter);

}  // namespace catalog

}  // namespace quillbay::app
