// The code-page conversions of the path layer (shell/FilePaths.h) for Windows.
#include "shell/FilePaths.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace fs = std::filesystem;

fs::path NATIVE_PATH(std::string_view name) {
    if (name.empty()) return fs::path();
    const int n = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), n);
    return fs::path(wide);
}

// The code-page form of a wide text; nullopt when some letter has none (never a best fit:
// "ł" must not become "l", another file).
static std::optional<std::string> CODE_PAGE_TEXT(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    BOOL lossy = FALSE;
    const int w = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), w, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return std::nullopt;
    std::string text(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), w, text.data(), n, nullptr, &lossy);
    if (lossy) return std::nullopt;
    return text;
}

std::optional<std::string> PROGRAM_NAME(const fs::path& path) { return CODE_PAGE_TEXT(path.native()); }

std::optional<std::string> SHORT_PROGRAM_NAME(const fs::path& path) {
    const std::wstring& full = path.native();
    const DWORD n = GetShortPathNameW(full.c_str(), nullptr, 0);
    if (n == 0) return std::nullopt;
    std::wstring shorter(n, L'\0');
    const DWORD got = GetShortPathNameW(full.c_str(), shorter.data(), n);
    if (got == 0 || got >= n) return std::nullopt;
    shorter.resize(got);
    return CODE_PAGE_TEXT(fs::path(shorter).filename().native());
}

std::string NAME_FOR_MESSAGE(const fs::path& path) {
    const std::wstring& wide = path.native();
    if (wide.empty()) return std::string();
    const int w = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), w, nullptr, 0, "?", nullptr);
    std::string text(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), w, text.data(), n, "?", nullptr);
    return text;
}
