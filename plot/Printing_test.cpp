/*
 * Checks the printing calculations and message texts that need neither window nor printer, along
 * with the command line that starts a new copy. Each test feeds fixed input to one or two
 * functions and shares no state with the others.
 */
#include "plot/PaintingRoutines.h"
#include "plot/Printing.h"

#include <gtest/gtest.h>

TEST(Printing, PageLayoutOfALandscapePage) {
    // A4 landscape at 300 dpi: 3508 x 2480 printable pixels.
    const PRINT_PAGE_LAYOUT p = PRINT_LAYOUT(3508, 2480);
    // The frame leaves a tenth of the page free on each side: 0.1 and 0.9 of 3508, rounded.
    EXPECT_EQ(p.frame.left, 351);     // 350.8
    EXPECT_EQ(p.frame.top, 248);
    EXPECT_EQ(p.frame.right, 3157);   // 3157.2
    EXPECT_EQ(p.frame.bottom, 2232);
    EXPECT_EQ(p.plot.left, 351 + 12);   // W / 300 = 11.69
    EXPECT_EQ(p.plot.top, 248 + 8);     // H / 300 = 8.27
    EXPECT_EQ(p.plot.right, 3157 - 12);
    EXPECT_EQ(p.plot.bottom, 2232 - 8);
    // The strip runs from the frame's bottom to the page edge, over the full width.
    EXPECT_EQ(p.labels.top, 2232);
    EXPECT_EQ(p.labels.left, 0);
    EXPECT_EQ(p.labels.right, 3508);
    EXPECT_EQ(p.labels.bottom, 2480);
    // Height is 2480 / 100, width 3508 / 160, both rounded.
    EXPECT_EQ(p.font_height, 25);   // 24.8
    EXPECT_EQ(p.font_width, 22);    // 21.925
}

TEST(PaintingRoutines, NewCopyCommandLineQuotesBothPaths) {
    EXPECT_EQ(NEW_COPY_COMMAND_LINE("C:\\Program Files\\Veldrimax\\Veldrimax.exe", "D:\\my data\\quartz 1.txt   "),
              "\"C:\\Program Files\\Veldrimax\\Veldrimax.exe\" \"D:\\my data\\quartz 1.txt\"");
    // The length 13 keeps the embedded zero and the text after it in the string; the path must end
    // at the zero.
    EXPECT_EQ(NEW_COPY_COMMAND_LINE(std::string("C:\\V.exe\0junk", 13), "a.txt"), "\"C:\\V.exe\" \"a.txt\"");
}

TEST(Printing, FailureTextsNameThePrinterAndFitTheBox) {
    EXPECT_EQ(PRINT_FAILURE_TEXT(PRINT_STEP::START_DOC, "PDF"),
              "Printing on \"PDF\" failed: the document could not be started.");
    EXPECT_EQ(PRINT_FAILURE_TEXT(PRINT_STEP::END_PAGE, "Office"),
              "Printing on \"Office\" failed: the page could not be finished.");
    EXPECT_EQ(PRINT_FAILURE_TEXT(PRINT_STEP::NONE, "PDF"), "");
    for (PRINT_STEP step : {PRINT_STEP::OPEN, PRINT_STEP::START_DOC, PRINT_STEP::START_PAGE, PRINT_STEP::END_PAGE,
                            PRINT_STEP::END_DOC}) {
        // A name of 300 characters cannot fit into 100, so it has to be shortened.
        const std::string t = PRINT_FAILURE_TEXT(step, std::string(300, 'P'));
        EXPECT_LE(t.size(), 100u);
        EXPECT_EQ(t.back(), '.');   // the name gives way, never the end of the sentence
    }
    // The code is shown in hexadecimal capitals without a prefix.
    EXPECT_EQ(PRINT_DIALOG_FAILURE_TEXT(false, 0x1003), "The Print dialog failed (error 1003): nothing was printed.");
    EXPECT_EQ(PRINT_DIALOG_FAILURE_TEXT(true, 0xFFFF), "The Print Setup dialog failed (error FFFF): nothing was changed.");
}
