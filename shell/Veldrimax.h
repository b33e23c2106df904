// Settings of the main module that need no window: the instructions page and its site.
#pragma once
#include <string>
#include <string_view>

// The reference database's site, which also serves the instructions page. One setting:
// every address the program opens is built from it.
inline constexpr const char* REFERENCE_SITE = "https://reference.veldrimax.org";
inline constexpr const char* INSTRUCTIONS_PATH = "/about/about_veldrimax_help_1.php";

// True when an address may be handed to the command interpreter: http or https, and only
// characters that the interpreter gives no meaning (letters, digits and - . _ ~ / : ? =; not %, which it expands).
bool SAFE_WEB_ADDRESS(std::string_view address);

// "cmd.exe /c start " and the address of site + path; empty when the address is not safe.
std::string WEB_PAGE_COMMAND_LINE(std::string_view site, std::string_view path);
// The command line of the "Instructions" button.
std::string INSTRUCTIONS_COMMAND_LINE();
