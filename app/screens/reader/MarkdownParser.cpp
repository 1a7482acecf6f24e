/*
 * Turns Markdown text into a flat list of blocks by walking the tree cmark-gfm builds.
 * parseDocument builds that tree under the shared mutex; the walk afterwards reads only the
 * caller's own tree and takes no lock. parseMarkdown keeps the enclosing elements on a stack,
 * collects inline text into runs while a paragraph, heading or table cell is open, and has
 * blockFor read the stack when the leaf is finished. A block must therefore be finished before its
 * ancestors are popped.
 */
#include "app/screens/reader/MarkdownParser.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <memory>
#include <set>

namespace quillbay::app {

// Node types the extensions library assigns when it registers them.
extern "C" {
// Being variables, these cannot be case labels: isInlineContainerLeaf and parseMarkdown compare
// them with ==, after registration has run.
extern cmark_node_type CMARK_NODE_TABLE_CELL;
extern cmark_node_type CMARK_NODE_STRIKETHROUGH;
}

namespace {

// Registering the core extensions writes a global registry: once per process.
void registerExtensions() {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

enum class ElementKind { heading, listItem, codeBlock, unorderedList, orderedList, blockQuote, thematicBreak, other };

struct Element {
  ElementKind kind = ElementKind::other;
  int id = 0;
  int value = 0;  // heading level, list item ordinal, or a list's next ordinal
};

struct NodeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct ParserDeleter {
  void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct IterDeleter {
  void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};
using Document = std::unique_ptr<cmark_node, NodeDeleter>;

Document parseDocument(std::string_view source) {
  registerExtensions();
  // Attaching extensions and finishing a parse add and remove their characters in a table shared
  // by every parser of the process.
  std::lock_guard lock(cmarkParseMutex());
  // Declared after the lock, so it is freed before the mutex is released. Bytes that are not valid
  // UTF-8 become replacement characters instead of reaching the blocks.
  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT | CMARK_OPT_VALIDATE_UTF8));
  if (!parser) return {};
  for (const char* name : {"table", "strikethrough"}) {
    // An extension that is not found is skipped: its syntax then stays ordinary text instead of
    // failing the parse.
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser.get(), extension);
  }
  cmark_parser_feed(parser.get(), source.data(), source.size());
  return Document(cmark_parser_finish(parser.get()));
}

Element elementFor(cmark_node* node, int id, std::vector<Element>& open) {
  Element element{ElementKind::other, id, 0};
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_HEADING:
      element.kind = ElementKind::heading;
      element.value = cmark_node_get_heading_level(node);
      break;
    case CMARK_NODE_LIST: {
      bool ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
      element.kind = ordered ? ElementKind::orderedList : ElementKind::unorderedList;
      // An ordered list starting at 3 numbers its items 3, 4, 5. A bullet list counts from 1, and
      // blockFor later replaces the number with a bullet.
      element.value = ordered ? cmark_node_get_list_start(node) : 1;
      break;
    }
    case CMARK_NODE_ITEM:
      element.kind = ElementKind::listItem;
      // The count lives in the list's entry on the stack, so it lasts from item to item and a
      // nested list keeps its own.
      if (!open.empty()) element.value = open.back().value++;  // the list is the item's parent
      break;
    case CMARK_NODE_CODE_BLOCK: element.kind = ElementKind::codeBlock; break;
    case CMARK_NODE_BLOCK_QUOTE: element.kind = ElementKind::blockQuote; break;
    case CMARK_NODE_THEMATIC_BREAK: element.kind = ElementKind::thematicBreak; break;
    default: break;
  }
  return element;
}

// The block of a leaf, from its chain innermost first: the leaf, then the open elements inward-out.
Block blockFor(const Element& leaf, const std::vector<Element>& open, std::set<int>& seenItems) {
  Block block;
  block.id = leaf.id;
  int items = 0;
  bool markerDecided = false;
  auto visit = [&](const Element& element) {
    switch (element.kind) {
      case ElementKind::heading: block.heading = element.value; break;
      case ElementKind::listItem:
        // Only the innermost item can give the marker, and only once: a second paragraph of the
        // same item finds the id already in seenItems and stays unmarked.
        if (!markerDecided) {
          if (seenItems.insert(element.id).second) block.marker = std::to_string(element.value) + ".";
          markerDecided = true;
        }
        // Ends as the number of items around the leaf: 2 for a paragraph in a nested list.
        block.depth = ++items;
        break;
      case ElementKind::codeBlock: block.code = true; break;
      case ElementKind::unorderedList:
        // With one item met so far, this is the innermost item's own list, so its number becomes a
        // bullet. For a numbered list inside a bullet item, the outer list arrives with items at 2
        // and leaves "1." alone.
        if (items == 1 && !block.marker.empty()) block.marker = "•";
        break;
      case ElementKind::blockQuote: block.quote = true; break;
      case ElementKind::thematicBreak: block.divider = true; break;
      case ElementKind::orderedList:
      case ElementKind::other: break;
    }
  };
  visit(leaf);
  for (auto element = open.rbegin(); element != open.rend(); ++element) visit(*element);
  return block;
}

bool isInlineContainerLeaf(cmark_node_type type) {
  return type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING || type == CMARK_NODE_TABLE_CELL;
}

// Inline formatting in force while walking a leaf's content.
struct InlineState {
  // Counters rather than flags, so that leaving an inner emphasis does not end the outer one: the
  // count goes 1, 2, 1.
  int emphasis = 0;
  int strong = 0;
  int strikethrough = 0;
  std::vector<std::string> links;

  void append(std::vector<InlineRun>& runs, std::string_view text, bool code = false) const {
    if (text.empty()) return;
    InlineRun run{std::string(text), emphasis > 0,
                  strong > 0,        code,
                  strikethrough > 0, links.empty() ? std::string() : links.back()};
    if (!runs.empty()) {
      InlineRun& last = runs.back();
      // Text of the same formatting joins the run before it: "a", a soft break and "b" become the
      // single run "a b".
      if (last.emphasis == run.emphasis && last.strong == run.strong && last.code == run.code &&
          last.strikethrough == run.strikethrough && last.link == run.link) {
        last.text += run.text;
        return;
      }
    }
    runs.push_back(std::move(run));
  }
};

std::string_view literal(cmark_node* node) {
  // The view points into the node and is good only while the document lives; append and textRuns
  // copy it.
  const char* text = cmark_node_get_literal(node);
  return text ? std::string_view(text) : std::string_view();
}

std::string_view withoutTrailingLineBreaks(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// A leaf's whole text as one run; none for no text, so an empty code block makes no block and
// leaves the list item's marker to the block that follows.
std::vector<InlineRun> textRuns(std::string_view text, bool code) {
  if (text.empty()) return {};
  return {InlineRun{std::string(text), false, false, code}};
}

}  // namespace

std::mutex& cmarkParseMutex() {
  static std::mutex mutex;
  return mutex;
}

std::vector<Block> parseMarkdown(std::string_view source) {
  Document document = parseDocument(source);
  if (!document) return {};
  std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document.get()));
  std::vector<Block> blocks;
  std::vector<Element> open;  // enclosing block elements, outermost first
  std::set<int> seenItems;
  int nextId = 0;

  std::optional<Element> leaf;  // the open paragraph, heading or table cell
  std::vector<InlineRun> runs;
  InlineState inlines;
  auto finishLeaf = [&](const Element& element, std::vector<InlineRun> text) {
    if (text.empty() && element.kind != ElementKind::thematicBreak) return;
    Block block = blockFor(element, open, seenItems);
    block.text = std::move(text);
    blocks.push_back(std::move(block));
  };

  for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
    cmark_node* node = cmark_iter_get_node(iter.get());
    cmark_node_type type = cmark_node_get_type(node);
    bool entering = event == CMARK_EVENT_ENTER;

    if ((type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK) {
      if (!entering) {
        // The exit of an open leaf finishes its block while the ancestors are still on the stack;
        // any other exit belongs to the innermost open element. Code blocks, HTML blocks and
        // thematic breaks get no exit event from cmark, so pushing them would leave the stack
        // unbalanced.
        if (leaf && isInlineContainerLeaf(type)) {
          finishLeaf(*leaf, std::move(runs));
          runs.clear();
          leaf.reset();
        } else if (!open.empty()) {
          open.pop_back();
        }
        continue;
      }
      // Each block element takes an id in document order, even one that yields no block: for "# a"
      // the document is 0 and the heading 1, so ids have gaps.
      Element element = elementFor(node, nextId++, open);
      if (isInlineContainerLeaf(type)) {
        leaf = element;
        inlines = {};
      } else if (type == CMARK_NODE_CODE_BLOCK) {
        finishLeaf(element, textRuns(literal(node), true));
      } else if (type == CMARK_NODE_HTML_BLOCK) {
        finishLeaf(element, textRuns(withoutTrailingLineBreaks(literal(node)), false));
      } else if (type == CMARK_NODE_THEMATIC_BREAK) {
        finishLeaf(element, {});
      } else {
        open.push_back(element);
      }
      continue;
    }

    if (!leaf) continue;
    if (type == CMARK_NODE_STRIKETHROUGH) {
      inlines.strikethrough += entering ? 1 : -1;
      continue;
    }
    switch (type) {
      case CMARK_NODE_TEXT:
      case CMARK_NODE_HTML_INLINE: inlines.append(runs, literal(node)); break;
      case CMARK_NODE_CODE: inlines.append(runs, literal(node), true); break;
      case CMARK_NODE_SOFTBREAK: inlines.append(runs, " "); break;
      case CMARK_NODE_LINEBREAK: inlines.append(runs, "\n"); break;
      case CMARK_NODE_EMPH: inlines.emphasis += entering ? 1 : -1; break;
      case CMARK_NODE_STRONG: inlines.strong += entering ? 1 : -1; break;
      case CMARK_NODE_LINK:
        if (entering) {
          const char* url = cmark_node_get_url(node);
          // A missing address is pushed as empty text, so that the exit below pops its own entry.
          inlines.links.emplace_back(url ? url : "");
        } else if (!inlines.links.empty()) {
          inlines.links.pop_back();
        }
        break;
      default: break;  // an image's children are its alt text, walked as text
    }
  }
  return blocks;
}

}  // namespace quillbay::app
