/*
 * Cuts a chosen path down to a folder name, refuses names already in use, then makes that one
 * folder.
 */
#include "xray/ProjectFiles.h"

#include "shell/FilePaths.h"
#include "shell/TextFiles.h"

std::string PROJECT_FOLDER_OF(const std::string& chosen) {
    const std::string path = TRIM_RIGHT(chosen);
    const std::size_t start = SPLIT_PROGRAM_NAME(path).FOLDER.size();
    const std::size_t dot = path.find('.', start);
    // A path that ends in its separator has nothing after start, so it names no project.
    if (dot == std::string::npos) return start < path.size() ? path : std::string();
    if (dot == start) return std::string();
    return path.substr(0, dot);
}

bool CREATE_A_FOLDER(const std::string& folder) {
    const std::string path = TRIM_RIGHT(folder);
    if (path.empty()) return false;
    return IS_FOLDER(path) || MAKE_FOLDER(path);   // the parent is not made
}

bool SAVE_XRAY_PROJECT_AS(const std::string& chosen) {
    const std::string path = TRIM_RIGHT(chosen);
    if (path.empty() || PATH_EXISTS(path)) return false;
    const std::string folder = PROJECT_FOLDER_OF(path);
    // CREATE_A_FOLDER also accepts a folder already there, so this test keeps true meaning newly
    // made.
    if (folder.empty() || PATH_EXISTS(folder)) return false;
    return CREATE_A_FOLDER(folder);
}
