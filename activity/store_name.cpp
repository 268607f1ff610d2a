// Connection URIs read as libpq reads them, far enough to find a password:
// postgresql://[user[:password]@][host][/database][?name=value&...], where
// the user part runs to the first '@' before any '/', and parameter names are
// percent-decoded.
#include "activity/store_name.h"

#include <cstddef>

namespace orviks {

namespace {

constexpr std::string_view kSchemes[] = {"postgresql://", "postgres://"};

size_t scheme_length(std::string_view name) {
    for (const std::string_view scheme : kSchemes)
        if (name.substr(0, scheme.size()) == scheme) return scheme.size();
    return 0;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

// The parts of a URI this file looks at: after the scheme, the user part
// (empty without '@'), the rest up to '?', and the parameters.
struct UriParts {
    std::string_view scheme;
    std::string_view user_part;  // user[:password], without the '@'
    bool has_user_part = false;
    std::string_view location;    // host, port and database
    std::string_view parameters;  // after '?', without it
};

UriParts parts_of(std::string_view uri) {
    UriParts parts;
    const size_t scheme = scheme_length(uri);
    parts.scheme = uri.substr(0, scheme);
    std::string_view rest = uri.substr(scheme);
    const size_t user_end = rest.find_first_of("@/");
    if (user_end != std::string_view::npos && rest[user_end] == '@') {
        parts.user_part = rest.substr(0, user_end);
        parts.has_user_part = true;
        rest = rest.substr(user_end + 1);
    }
    const size_t question = rest.find('?');
    parts.location = rest.substr(0, question);
    if (question != std::string_view::npos) parts.parameters = rest.substr(question + 1);
    return parts;
}

bool is_password_parameter(std::string_view parameter) {
    return percent_decoded(parameter.substr(0, parameter.find('='))) == "password";
}

// Calls `each` with every name=value of the parameters.
template <typename Each>
void for_each_parameter(std::string_view parameters, Each each) {
    while (!parameters.empty()) {
        const size_t end = parameters.find('&');
        each(parameters.substr(0, end));
        if (end == std::string_view::npos) break;
        parameters.remove_prefix(end + 1);
    }
}

}  // namespace

bool names_server(std::string_view name) { return scheme_length(name) > 0; }

bool uri_carries_password(std::string_view uri) {
    const UriParts parts = parts_of(uri);
    bool found = parts.user_part.find(':') != std::string_view::npos;
    for_each_parameter(parts.parameters, [&](std::string_view parameter) {
        found = found || is_password_parameter(parameter);
    });
    return found;
}

std::string display_name(const std::string& name) {
    if (!names_server(name) || !uri_carries_password(name)) return name;
    const UriParts parts = parts_of(name);
    std::string shown(parts.scheme);
    if (parts.has_user_part) {
        shown += parts.user_part.substr(0, parts.user_part.find(':'));
        shown += '@';
    }
    shown += parts.location;
    std::string kept;
    for_each_parameter(parts.parameters, [&](std::string_view parameter) {
        if (is_password_parameter(parameter)) return;
        if (!kept.empty()) kept += '&';
        kept += parameter;
    });
    if (!kept.empty()) shown += "?" + kept;
    return shown;
}

}  // namespace orviks
