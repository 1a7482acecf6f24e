/*
 * Shows Markdown source as a column of rows made on demand. startParse hands the text to the task
 * runner, the result reaches showBlocks, and rebuild gives the column a row count and a factory,
 * or shows the source verbatim when there are no blocks. The spinner stands in until the first
 * result; after a later setSource the old rows stay until the new result replaces them. The column
 * calls makeRow whenever a row is needed, possibly more than once, so makeRow builds from blocks_
 * and blockRows_ alone. A colour scheme change repeats rebuild without parsing.
 */
#include "app/screens/reader/MarkdownReader.h"

#include "app/kit/Hairline.h"
#include "app/kit/Palette.h"
#include "app/kit/SchemeChange.h"
#include "app/kit/Spinner.h"
#include "app/kit/Text.h"
#include "app/kit/TextTint.h"
#include "app/kit/Theme.h"
#include "app/screens/reader/LazyColumn.h"
#include "app/screens/reader/LinkPolicy.h"
#include "app/screens/reader/LongText.h"
#include "app/screens/reader/MarkdownParser.h"
#include "app/screens/reader/RichText.h"
#include "app/screens/reader/WrappingLabel.h"
#include "app/support/UrlOpener.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace quillbay::app {

namespace {

// A bar or a line filled with one palette colour, read when painted.
class Fill : public QWidget {
public:
  Fill(QColor (*color)(), QWidget* parent = nullptr) : QWidget(parent), color_(color) {}

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_()); }

private:
  QColor (*color_)();
};

// A code block: its text on paper in a rounded box that scrolls sideways when a line is too long. A
// long block is drawn as several boxes that join: only the first has the top padding and corners,
// only the last the bottom ones.
class CodeBox : public QWidget {
public:
  CodeBox(const QString& code, bool first, bool last, QWidget* parent = nullptr)
      : QWidget(parent), first_(first), last_(last) {
    label_ = new QLabel;  // code does not wrap
    label_->setTextFormat(Qt::RichText);
    label_->setText(richtext::plain(code, 4, false));
    label_->setFont(kit::monospaced(13));
    label_->setContentsMargins(12, first ? 12 : 0, 12, last ? 12 : 0);
    label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    kit::setTextColour(label_, kit::Color::ink());
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidget(label_);
    area_->setWidgetResizable(false);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area_->viewport()->setAutoFillBackground(false);
    area_->setAutoFillBackground(false);
    // setWidget turns on the label's background filling, so this has to come after it; otherwise
    // the label would cover the paper painted by the box.
    label_->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The area does not resize the label, so it takes its natural size here, once text, font and
    // margins are set.
    label_->adjustSize();
    // A provisional width, until the first resizeEvent brings the real one.
    updateHeight(600);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // At a joined edge the shape reaches 8 past the widget, as much as the corner radius, so the
    // rounding is clipped away: a middle box 40 high is filled from -8 to 48.
    shape.addRoundedRect(QRectF(rect().adjusted(0, first_ ? 0 : -8, 0, last_ ? 0 : 8)), 8, 8);
    painter.fillPath(shape, kit::Color::paper());
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    updateHeight(width());
  }

private:
  // Room for the horizontal scroll bar is added only when the label is wider than the box, so the
  // bar does not cover the last line. For a given width the result is the same, so the resize that
  // setFixedHeight causes computes an equal height and ends there.
  void updateHeight(int width) {
    int scrollBar = label_->sizeHint().width() > width ? area_->horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(label_->sizeHint().height() + scrollBar);
  }

  QLabel* label_;
  QScrollArea* area_;
  bool first_;
  bool last_;
};

QFont blockFont(const Block& block) {
  if (!block.heading) return kit::textFont(15);
  if (*block.heading == 1) return kit::textFont(23, QFont::DemiBold);
  if (*block.heading == 2) return kit::textFont(19, QFont::DemiBold);
  return kit::textFont(16, QFont::DemiBold);
}

}  // namespace

MarkdownReader::MarkdownReader(const QString& source, TaskRunner& tasks, UrlOpener& opener, QWidget* parent)
    : QWidget(parent), source_(source), tasks_(tasks), opener_(opener) {
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  spinner_ = new kit::Spinner(kit::Spinner::Size::small);
  spinner_->setAccessibleName("Formatando Markdown");
  layout_->addWidget(spinner_, 0, Qt::AlignLeft | Qt::AlignTop);
  rows_ = new LazyColumn(12);
  rows_->hide();
  layout_->addWidget(rows_);
  kit::onSchemeChange(this, [this] { rebuild(); });
  startParse();
}

std::vector<Block> MarkdownReader::parse(const QString& source) { return parseMarkdown(source.toStdString()); }

// Depth 0 (no list) and depth 1 both give 0, each further level adds 18, and levels past the limit
// share the last step.
int MarkdownReader::indentation(int depth) { return std::clamp(depth - 1, 0, deepestIndent) * 18; }

void MarkdownReader::setSource(const QString& source) {
  if (source == source_) return;
  source_ = source;
  startParse();
}

void MarkdownReader::openLink(const QString& address) {
  if (opensInBrowser(address.toStdString())) opener_.open(address);
}

void MarkdownReader::startParse() {
  parse_.cancel();  // the source changed: the earlier result is stale
  // The job works on its own copy of the text and captures no reader, so setSource can change
  // source_ while it runs.
  parse_ = tasks_.run(
      this,
      [text = source_.toStdString()](std::stop_token) {
        Parsed parsed{parseMarkdown(text), {}};
        parsed.rows = blockRows(parsed.blocks);
        return parsed;
      },
      [this](Parsed parsed) { showBlocks(std::move(parsed)); },
      // Text the parser cannot take is shown as it is, as text without blocks is.
      [this](const QString&) { showBlocks({}); });
}

// Blocks and rows are replaced together and rebuild follows at once: the factory looks rows up by
// index, so the column must get the new count before the event loop makes another row.
void MarkdownReader::showBlocks(Parsed parsed) {
  blocks_ = std::move(parsed.blocks);
  blockRows_ = std::move(parsed.rows);
  rebuild();
  emit blocksChanged();
}

void MarkdownReader::rebuild() {
  // Unset means no result has arrived yet, as when the colour scheme changes early; an empty list
  // is a result with nothing to draw as blocks.
  if (!blocks_) return;
  spinner_->hide();
  if (verbatim_) {
    verbatim_->deleteLater();
    verbatim_ = nullptr;
  }
  if (blocks_->empty()) {
    rows_->hide();
    rows_->setRows(0, {});
    verbatim_ = new LongText(source_, kit::textFont(15), kit::Color::ink(), 5);
    layout_->addWidget(verbatim_);
    return;
  }
  rows_->setRows(
      static_cast<int>(blockRows_.size()), [this](int index) { return makeRow(blockRows_[index]); },
      // The rows of one cut block follow each other closely: a paragraph's as its lines, a code block's as one box.
      [this](int index) { return blockRows_[index].continued ? 0 : 12; });
  rows_->show();
}

QWidget* MarkdownReader::makeRow(const BlockRow& at) {
  const Block& block = (*blocks_)[at.block];
  if (block.divider) {
    return new kit::Hairline;
  }
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(indentation(block.depth), block.heading && !at.continued ? 6 : 0, 0, 0);
  layout->setSpacing(8);
  if (block.quote) {
    auto* bar = new Fill(&kit::Color::vermilion);
    bar->setFixedWidth(3);
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    layout->addWidget(bar);
  }
  // An unmarked block in a list gets the label too: at least 18 wide, it keeps an item's second
  // paragraph, or the later rows of a cut block, set in from the edge.
  if (block.depth >= 1) {
    auto* marker = new QLabel(at.continued ? QString() : QString::fromStdString(block.marker));
    marker->setTextFormat(Qt::PlainText);
    marker->setFont(blockFont(block));
    marker->setMinimumWidth(18);
    marker->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    kit::setTextColour(marker, kit::Color::actionInk());
    layout->addWidget(marker);
  }
  if (block.code) {
    std::string text;
    for (const InlineRun& run : at.end == BlockRow::whole ? block.text : sliceRuns(block.text, at.begin, at.end))
      text += run.text;
    QString code = QString::fromStdString(text);
    // The block's leading and trailing line breaks go; those inside it, at a cut too, stay.
    qsizetype begin = 0, end = code.size();
    // For an uncut "\na\n", begin stops at 1 and end at 2, leaving "a". Text of line breaks alone
    // ends with begin equal to end and gives an empty box.
    if (!at.continued)
      while (begin < end && (code[begin] == '\n' || code[begin] == '\r')) ++begin;
    if (at.last)
      while (end > begin && (code[end - 1] == '\n' || code[end - 1] == '\r')) --end;
    layout->addWidget(new CodeBox(code.mid(begin, end - begin), !at.continued, at.last), 1, Qt::AlignTop);
    return row;
  }
  auto* text = new WrappingLabel;
  text->setTextFormat(Qt::RichText);
  QFont font = blockFont(block);
  std::vector<InlineRun> runs = at.end == BlockRow::whole ? block.text : sliceRuns(block.text, at.begin, at.end);
  // The link colour and the code font go into the markup as values, so a new colour scheme reaches
  // them only when the row is made again, which rebuild brings about.
  text->setText(richtext::paragraph(
      richtext::runs(runs, kit::Color::actionInk(), kit::monospaced(font.pixelSize()).family()), 5));
  text->setFont(font);
  text->setWordWrap(true);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  // With this off, the label emits linkActivated instead of opening the address itself, so a click
  // goes through openLink and its scheme test.
  text->setOpenExternalLinks(false);
  kit::setTextColour(text, block.quote ? kit::Color::muted() : kit::Color::ink());
  connect(text, &QLabel::linkActivated, this, &MarkdownReader::openLink);
  layout->addWidget(text, 1);
  return row;
}

}  // namespace quillbay::app
