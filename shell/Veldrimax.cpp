/*
 * Joins site and path into one address, checks the whole of it, and only then puts it behind the
 * command; a refused address gives an empty string.
 */
#include "shell/Veldrimax.h"

bool SAFE_WEB_ADDRESS(std::string_view a) {
    if (!(a.starts_with("https://") || a.starts_with("http://"))) return false;
    const std::size_t host = a.find("://") + 3;
    if (host >= a.size() || a[host] == '/') return false;   // no host
    // The scan covers the scheme too, so the list must keep ':' and '/'.
    for (const char c : a) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        std::string_view("-._~/:?=").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return true;
}

std::string WEB_PAGE_COMMAND_LINE(std::string_view site, std::string_view path) {
    std::string address(site);
    address += path;
    if (!SAFE_WEB_ADDRESS(address)) return {};
    return "cmd.exe /c start " + address;
}

std::string INSTRUCTIONS_COMMAND_LINE() { return WEB_PAGE_COMMAND_LINE(REFERENCE_SITE, INSTRUCTIONS_PATH); }
