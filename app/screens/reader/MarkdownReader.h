#pragma once

#include "app/screens/reader/Block.h"
#include "app/screens/reader/BlockRows.h"
#include "app/support/TaskRunner.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quillbay::app {

class LazyColumn;
class LongText;
class UrlOpener;

// A Markdown text drawn as a column of blocks. The text is parsed off the main thread through the
// task runner; until the first result a small spinner shows, and later sources keep the previous
// blocks on screen until their own result arrives. A new source cancels the parse of the one before,
// so a result for a source that has since changed is dropped. Web links go to `opener`.
class MarkdownReader : public QWidget {
  Q_OBJECT
public:
  MarkdownReader(const QString& source, TaskRunner& tasks, UrlOpener& opener, QWidget* parent = nullptr);

  void setSource(const QString& source);
  const QString& source() const { return source_; }
  // None until the first parse ends.
  const std::optional<std::vector<Block>>& blocks() const { return blocks_; }

  // Pure; safe on any thread.
  static std::vector<Block> parse(const QString& source);

  // The space on the leading side of a block `depth` list items deep: 18 per level below the
  // first, growing no further than `deepestIndent` levels so deep nesting keeps its text in the column.
  static constexpr int deepestIndent = 8;
  static int indentation(int depth);

  // A web link goes to the opener; other links never reach it.
  void openLink(const QString& address);

  // The drawn rows, for pictures and tests.
  LazyColumn* rows() const { return rows_; }

signals:
  void blocksChanged();

private:
  void startParse();
  struct Parsed {
    std::vector<Block> blocks;
    std::vector<BlockRow> rows;
  };
  void showBlocks(Parsed parsed);
  void rebuild();
  QWidget* makeRow(const BlockRow& at);

  QString source_;
  std::optional<std::vector<Block>> blocks_;
  std::vector<BlockRow> blockRows_;  // the drawn rows of blocks_, made with them off the main thread
  TaskRunner& tasks_;
  UrlOpener& opener_;
  TaskHandle parse_;
  QVBoxLayout* layout_;
  QWidget* spinner_;
  LazyColumn* rows_;
  LongText* verbatim_ = nullptr;
};

}  // namespace quillbay::app
