#pragma once

#include "screens/reader/Block.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class LazyColumn;
class LongText;
class QLabel;
class QVBoxLayout;
class UrlOpener;

// A Markdown text drawn as a column of blocks. The text is parsed off the main thread; until the
// first result a small spinner shows, and later sources keep the previous blocks on screen until
// their own result arrives. A result for a source that has since changed is dropped.
class MarkdownReader : public QWidget {
  Q_OBJECT
public:
  explicit MarkdownReader(const QString& source, QWidget* parent = nullptr);

  void setSource(const QString& source);
  const QString& source() const { return source_; }
  // None until the first parse ends.
  const std::optional<std::vector<Block>>& blocks() const { return blocks_; }

  // Pure; safe on any thread.
  static std::vector<Block> parse(const QString& source);

  // Where web links go (the desktop's browser when none is set); other links never reach it.
  void setOpener(UrlOpener* opener) { opener_ = opener; }
  void openLink(const QString& address);

  // The drawn rows, for pictures and tests.
  LazyColumn* rows() const { return rows_; }

signals:
  void blocksChanged();

private:
  void startParse();
  void showBlocks(std::vector<Block> blocks);
  void rebuild();
  QWidget* makeRow(const Block& block);

  QString source_;
  std::optional<std::vector<Block>> blocks_;
  quint64 generation_ = 0;
  UrlOpener* opener_ = nullptr;
  QVBoxLayout* layout_;
  QWidget* spinner_;
  LazyColumn* rows_;
  LongText* verbatim_ = nullptr;
};
