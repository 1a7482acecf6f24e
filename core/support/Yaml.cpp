/*
 * Turns a single YAML document into a tree of nodes by pulling events from libyaml. The parse
 * function checks the events around the document, and between them a loop keeps a stack of open
 * collections, where each finished node is attached to the one on top until the root is done.
 * Aliases, repeated keys, keys that aren't scalars and too deep nesting are refused with an Error.
 */
#include "core/support/Yaml.h"

#include <yaml.h>

#include <memory>
#include <optional>
#include <unordered_set>

namespace quillbay::yaml {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) {
        if (!yaml_parser_initialize(&parser_)) throw std::bad_alloc();
        // libyaml reads from this buffer without copying it, so the text must outlive the parser.
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }
    ~Parser() { yaml_parser_delete(&parser_); }
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The next event's type; a scalar's value is left in `scalar`.
    yaml_event_type_t next(std::string& scalar) {
        yaml_event_t event;
        if (!yaml_parser_parse(&parser_, &event)) throw Error(parser_.problem ? parser_.problem : "YAML inválido");
        // The type and value are copied out before the event is deleted, which frees the scalar's
        // memory. Tags, anchors and quoting style are dropped, so `1` and `"1"` give the same
        // text.
        yaml_event_type_t type = event.type;
        if (type == YAML_SCALAR_EVENT)
            scalar.assign(reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length);
        yaml_event_delete(&event);
        return type;
    }

private:
    yaml_parser_t parser_;
};

// A collection under construction; a mapping waits for its value after each key.
struct Frame {
    Node node;
    std::optional<std::string> key;
    std::unordered_set<std::string> keys;  // a mapping's keys so far: a repeat is found without a linear scan
};

// Adds a finished node to the collection on top; true when it was the root.
bool attach(std::vector<Frame>& stack, Node node, Node& root) {
    // With no collection open, the finished node is the whole document.
    if (stack.empty()) {
        root = std::move(node);
        return true;
    }
    Frame& top = stack.back();
    if (top.node.type == Node::Type::sequence) {
        top.node.items.push_back(std::move(node));
    } else if (!top.key) {
        if (node.type != Node::Type::scalar) throw Error("chave que não é texto");
        // The insert copies the text, which leaves it intact for the message and for the move
        // below.
        if (!top.keys.insert(node.scalar).second) throw Error("chave repetida: " + node.scalar);
        top.key = std::move(node.scalar);
    } else {
        top.node.entries.push_back({std::move(*top.key), std::move(node)});
        // Moving the string out leaves the optional engaged, so it must be reset for the next node
        // to be taken as a key. For `a: 1`, "a" sets the key, and "1" completes the entry and
        // clears it.
        top.key.reset();
    }
    return false;
}

// Builds the document's root from the events after its start, iteratively.
Node document(Parser& parser) {
    Node root;
    std::vector<Frame> stack;
    std::string scalar;
    for (;;) {
        yaml_event_type_t type = parser.next(scalar);
        switch (type) {
        case YAML_SCALAR_EVENT: {
            Node node;
            node.scalar = std::move(scalar);
            if (attach(stack, std::move(node), root)) return root;
            break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
            // Checked before the push, so at most `maximumDepth` collections are open at once.
            if (stack.size() >= maximumDepth) throw Error("aninhamento profundo demais");
            Frame frame;
            frame.node.type = type == YAML_MAPPING_START_EVENT ? Node::Type::mapping : Node::Type::sequence;
            stack.push_back(std::move(frame));
            break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT: {
            // libyaml pairs each end event with a start, so the stack has a frame here. The
            // collection is attached only now, when it is complete.
            Node node = std::move(stack.back().node);
            stack.pop_back();
            if (attach(stack, std::move(node), root)) return root;
            break;
        }
        case YAML_ALIAS_EVENT: throw Error("aliases não são aceitos");
        default: throw Error("evento YAML inesperado");
        }
    }
}

}  // namespace

const Node* Node::find(std::string_view key) const {
    // A linear scan in document order. A node without entries gives null, and the pointer is good
    // only while the node's entries stay unchanged.
    for (const auto& [name, value] : entries)
        if (name == key) return &value;
    return nullptr;
}

const std::string& Node::text(std::string_view key) const {
    const Node* value = find(key);
    // A missing key and a value that is a collection fail alike, but an empty scalar is returned
    // as it is.
    if (!value || value->type != Type::scalar) throw Error("falta o texto de " + std::string(key));
    return value->scalar;
}

Node parse(std::string_view text) {
    Parser parser(text);
    std::string ignored;
    if (parser.next(ignored) != YAML_STREAM_START_EVENT) throw Error("início de fluxo ausente");
    if (parser.next(ignored) != YAML_DOCUMENT_START_EVENT) throw Error("nenhum documento");
    Node root = document(parser);
    if (parser.next(ignored) != YAML_DOCUMENT_END_EVENT) throw Error("fim de documento ausente");
    // A second document would bring another start event here instead of the stream's end.
    if (parser.next(ignored) != YAML_STREAM_END_EVENT) throw Error("mais de um documento");
    return root;
}

Node parseRecord(std::string_view text) {
    Node root = parse(text);
    if (root.type != Node::Type::mapping) throw Error("o documento não é um mapeamento");
    return root;
}

}  // namespace quillbay::yaml
