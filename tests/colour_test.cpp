/*
 * Checks both directions between working colours, a foreground of 0 to 31 with a background of 0
 * to 7, and stored codes. One test writes codes through the shared setup state and compares raw
 * bytes, another applies codes and reads back the screen's attribute, and the last takes all 256
 * pairs there and back.
 */
#include <cstring>

#include "colour.h"
#include "colour_code.h"
#include "console.h"
#include "session.h"
#include "setup_state.h"
#include "test_bench.h"
#include "test_support.h"

namespace vx::test {
namespace {

TEST(ColourCodes, PcbcolorStoresTheCodeInTheColumnsField) {
    // Foreground 20 on 3 becomes @XB4: 20 is 4 plus blinking, which adds 8 to the background
    // digit, so 3 turns into B.
    const struct {
        int column, forec, backc;
        const char* code;
        std::ptrdiff_t offset;  // of the field within ConfigData
    } cases[] = {
        {1, 14, 1, "@X1E", offsetof(ConfigData, NumberColor)},
        {2, 20, 3, "@XB4", offsetof(ConfigData, NameColor)},
        {3, 7, 0, "@X07", offsetof(ConfigData, DescColor)},
        {4, 31, 7, "@XFF", offsetof(ConfigData, NetColor)},
        {5, 31, 7, "@XFF", offsetof(ConfigData, BltColor)},
        {6, 10, 2, "@X2A", offsetof(ConfigData, DirColor)},
        {7, 16, 0, "@X80", offsetof(ConfigData, DoorColor)},
    };
    for (const auto& test : cases) {
        setup::state = {};
        setup::pcbcolor(test.column, test.forec, test.backc);
        const auto bytes = bytes_of(setup::state.data);
        EXPECT_EQ(bytes.substr(static_cast<std::size_t>(test.offset), 5), std::string(test.code, 5)) << test.column;
        // The other 95 of the record's 99 bytes stay zero, the code's own terminator among them.
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\0'), 99 - 4) << "one field changed";
    }
    for (int column : {0, 8, -1}) {
        setup::state = {.data = make_record(3, "SUPPORT")};
        const auto before = bytes_of(setup::state.data);
        setup::pcbcolor(column, 14, 1);
        EXPECT_EQ(bytes_of(setup::state.data), before);
    }
}

TEST(ColourCodes, ColorpcbSetsTheTextColourOfTheCode) {
    // Hex digits count only in upper case: the e of @X1e gives foreground 0, not 14.
    const struct {
        const char* code;
        int attr;  // -1: the colour stays as it was
    } cases[] = {
        {"@X07", 0x07}, {"@X1E", 0x1E}, {"@X9F", 0x9F}, {"@XF0", 0xF0},
        {"@X1e", 0x10}, {"@Xa7", 0x87}, {"@X:7", 0x87}, {"@X\xc1" "7", 0x07},
        {"\0\0\0\0", -1}, {"@Y07", -1}, {"X07\0", -1},
    };
    pc::start_test();
    for (const auto& test : cases) {
        // No code in the table yields 0x5A, so an unwanted colour change cannot go unnoticed.
        pc::textattr(0x5A);
        ColourCode field;
        std::memcpy(field, test.code, 5);
        setup::colorpcb(field);
        EXPECT_EQ(pc::pc_screen().attr, test.attr < 0 ? 0x5A : test.attr) << test.code;
    }
}

TEST(ColourCodes, EveryWorkingColourDecodesToItself) {
    for (int forec = 0; forec < 32; ++forec) {
        for (int backc = 0; backc < 8; ++backc) {
            ColourCode code;
            build_code(code, forec, backc);
            const int expected = colour_attribute((forec & 15) | (forec > 15 ? 128 : 0), backc);
            EXPECT_EQ(code_attribute(code), expected) << forec << "," << backc;
        }
    }
}

}  // namespace
}  // namespace vx::test
