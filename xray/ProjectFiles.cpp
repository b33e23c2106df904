#include "xray/ProjectFiles.h"

#include <filesystem>
#include <system_error>

#include "shell/TextFiles.h"

namespace fs = std::filesystem;

std::string PROJECT_FOLDER_OF(const std::string& chosen) {
    const std::string path = TRIM_RIGHT(chosen);
    const std::size_t name = path.find_last_of("\\/:");
    const std::size_t start = name == std::string::npos ? 0 : name + 1;
    const std::size_t dot = path.find('.', start);
    if (dot == std::string::npos) return start < path.size() ? path : std::string();
    if (dot == start) return std::string();
    return path.substr(0, dot);
}

bool CREATE_A_FOLDER(const std::string& folder) {
    const std::string path = TRIM_RIGHT(folder);
    if (path.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(fs::path(path), ec)) return true;
    fs::create_directory(fs::path(path), ec);   // the parent is not made
    return fs::is_directory(fs::path(path), ec);
}

bool SAVE_XRAY_PROJECT_AS(const std::string& chosen) {
    const std::string path = TRIM_RIGHT(chosen);
    std::error_code ec;
    if (path.empty() || fs::exists(fs::path(path), ec)) return false;
    const std::string folder = PROJECT_FOLDER_OF(path);
    if (folder.empty() || fs::exists(fs::path(folder), ec)) return false;
    return CREATE_A_FOLDER(folder);
}
