/*
 * Turns one JSON-RPC request line into at most one reply line. handle parses the line and builds
 * the envelope, result picks the method, and callTool runs a tool through tools_. Errors take two
 * ways: an unknown method becomes a JSON-RPC error, while an exception from a tool becomes an
 * ordinary result marked isError.
 */
#include "mcp-server/Server.h"

#include "core/support/Failure.h"
#include "core/support/Json.h"
#include "core/support/Text.h"

#include <array>

namespace quillbay {

namespace {

constexpr std::array<std::string_view, 4> protocolVersions{"2025-11-25", "2025-06-18", "2025-03-26", "2024-11-05"};

// Written as the JSON writer would write it (keys sorted), like every other reply.
constexpr std::string_view parseError = R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})"
                                        "\n";

// Thrown by result and turned into error -32601 by handle.
struct MethodNotFound {};

// Rethrows the held exception to choose the text by its type, so the single catch in callTool can
// serve every kind.
std::string description(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const Failure& failure) {
        return failure.errorDescription();
    } catch (const std::exception& other) {
        // Platform texts may carry file names that are not UTF-8.
        return text::replacingInvalidUtf8(other.what());
    } catch (...) {
        return "Erro inesperado.";
    }
}

json toolFailure(const std::string& text) {
    return {{"isError", true}, {"content", json::array({{{"type", "text"}, {"text", text}}})}};
}

}  // namespace

Server::Server(Tools tools) : tools_(std::move(tools)) {}

std::optional<std::string> Server::handle(std::string_view line) {
    try {
        // Stays null when parsing throws, so the is_object test below gives bad syntax and a
        // top-level array the same reply.
        json request;
        try {
            request = parseJson(text::replacingInvalidUtf8(line), JsonTop::container);
        } catch (const JsonSyntaxError&) {
        }
        if (!request.is_object()) return std::string(parseError);
        auto id = request.find("id");
        // This return comes before the dispatch, so a tools/call without an id runs no tool. An id
        // that is present but null still gets a reply.
        if (id == request.end()) return std::nullopt;

        json reply = json::object();
        reply["jsonrpc"] = "2.0";
        reply["id"] = *id;
        auto method = request.find("method");
        auto params = request.find("params");
        static const json noParams = json::object();
        try {
            // A missing or non-text method becomes empty text, which matches no method and ends as
            // MethodNotFound.
            reply["result"] =
                result(method != request.end() && method->is_string() ? method->get_ref<const std::string&>()
                                                                      : std::string_view{},
                       params != request.end() && params->is_object() ? *params : noParams);
        } catch (const MethodNotFound&) {
            reply["error"] = {{"code", -32601}, {"message", "Method not found"}};
        }
        return compactJson(reply) + "\n";
    } catch (...) {
        return std::nullopt;
    }
}

json Server::result(std::string_view method, const json& params) {
    if (method == "initialize") {
        std::string_view version = protocolVersions.front();
        auto asked = params.find("protocolVersion");
        if (asked != params.end() && asked->is_string()) {
            // A listed version is given back as asked, so "2025-03-26" returns itself; an unknown
            // or missing one gets the front entry, "2025-11-25".
            for (std::string_view known : protocolVersions)
                if (asked->get_ref<const std::string&>() == known) version = known;
        }
        return {{"protocolVersion", version},
                {"capabilities", {{"tools", json::object()}}},
                {"serverInfo", {{"name", "quillbay"}, {"version", "0.4.0"}}}};
    }
    if (method == "ping") return json::object();
    if (method == "tools/list") return {{"tools", tools_.descriptions()}};
    if (method == "tools/call") return callTool(params);
    throw MethodNotFound{};
}

json Server::callTool(const json& params) {
    auto name = params.find("name");
    auto arguments = params.find("arguments");
    static const json noArguments = json::object();
    std::string text;
    try {
        json outcome = tools_.call(name != params.end() && name->is_string() ? name->get_ref<const std::string&>()
                                                                             : std::string_view{},
                                   arguments != params.end() && arguments->is_object() ? *arguments : noArguments);
        // Serialised inside the try, so an exception thrown here is reported as a tool failure
        // too, instead of reaching handle and leaving the request without a reply.
        text = compactJson(outcome);
    } catch (...) {
        return toolFailure(description(std::current_exception()));
    }
    // The outcome travels as JSON text inside a text item, so a client has to parse it a second
    // time.
    return {{"content", json::array({{{"type", "text"}, {"text", std::move(text)}}})}};
}

}  // namespace quillbay
