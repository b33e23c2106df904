/*
 * Pins the text rules for opening web pages through cmd.exe: which addresses pass and what command
 * line results.
 */
#include "shell/Veldrimax.h"

#include <gtest/gtest.h>

namespace {

TEST(InstructionsPage, CommandLineStartsTheSiteAddress) {
    EXPECT_EQ(INSTRUCTIONS_COMMAND_LINE(),
              std::string("cmd.exe /c start ") + REFERENCE_SITE + "/about/about_veldrimax_help_1.php");
    EXPECT_TRUE(SAFE_WEB_ADDRESS(std::string(REFERENCE_SITE) + INSTRUCTIONS_PATH));
}

TEST(InstructionsPage, AddressesTheInterpreterWouldReadAsCommandsAreRefused) {
    // The last four hold no command characters; they lack a web scheme or a host.
    const char* bad[] = {
        "https://x.org/a&calc.exe", "https://x.org/a|more", "https://x.org/a b", "https://x.org/^",
        "https://x.org/\"q", "https://x.org/a%0a>f", "https://x.org/%PATH%", "file:///C:/x", "https://", "https:///p", "x.org",
    };
    for (const char* a : bad) EXPECT_FALSE(SAFE_WEB_ADDRESS(a)) << a;
    // Refusal yields an empty line, for which START_SYSTEM_PROGRAM returns 0 and starts nothing.
    EXPECT_EQ(WEB_PAGE_COMMAND_LINE("https://x.org", "/p&del"), "");
    EXPECT_TRUE(SAFE_WEB_ADDRESS("http://x.org:8080/p.php?id=1"));
}

}  // namespace
