#include <sys/stat.h>
#include <unistd.h>

#include "dos_file.h"
#include "test_support.h"

namespace vx::test {
namespace {

using HandleTest = ScratchDir;

// One step on handle 'r' (a reader) or 'w' (a writer) of the same file.
struct Step {
    char handle;
    enum { read, write, close, size } op;
    std::uint64_t at = 0;
    std::string bytes = {};  // written, or expected from a read of `count` bytes
    std::size_t count = 0;
};

TEST_F(HandleTest, EveryReadSeesEveryEarlierWriteOfAnyHandle) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"read, write through the other, read again",
         {{'r', Step::read, 0, "0123", 4}, {'w', Step::write, 1, "ab"}, {'r', Step::read, 0, "0ab3", 4}}},
        {"after a close",
         {{'r', Step::read, 0, "01", 2}, {'w', Step::write, 6, "XY"}, {'w', Step::close}, {'r', Step::read, 4, "45XY", 4}}},
        {"at the end of the file",
         {{'r', Step::read, 8, "89", 4}, {'w', Step::write, 9, "XYZ"}, {'r', Step::read, 8, "8XYZ", 4}}},
        {"a write after the end of what was read",
         {{'r', Step::read, 10, "", 4}, {'w', Step::write, 10, "EF"}, {'r', Step::read, 10, "EF", 4}}},
        {"the same handle",
         {{'w', Step::read, 0, "0123", 4}, {'w', Step::write, 5, "w"}, {'w', Step::read, 4, "4w67", 4}}},
        {"the size", {{'w', Step::write, 12, "z"}, {'r', Step::size, 13}}},
    };
    for (const auto& test : cases) {
        write_bytes(dir / "VORNEX.DAT", "0123456789");
        pc::DosFile reader, writer;
        ASSERT_TRUE(pc::dos_open(reader, "VORNEX.DAT", pc::OpenMode::read));
        ASSERT_TRUE(pc::dos_open(writer, "vornex.dat", pc::OpenMode::create_keep));
        for (const Step& step : test.steps) {
            pc::DosFile& file = step.handle == 'r' ? reader : writer;
            if (step.op == Step::write) {
                pc::dos_seek(file, step.at);
                EXPECT_TRUE(pc::dos_write(file, step.bytes)) << test.name;
            } else if (step.op == Step::read) {
                std::string got(step.count, '\0');
                pc::dos_seek(file, step.at);
                got.resize(pc::dos_read(file, got.data(), got.size()));
                EXPECT_EQ(got, step.bytes) << test.name;
            } else if (step.op == Step::size) {
                EXPECT_EQ(pc::dos_size(file), static_cast<std::int64_t>(step.at)) << test.name;
            } else {
                EXPECT_TRUE(pc::dos_close(file)) << test.name;
            }
        }
        pc::dos_close(reader);
        pc::dos_close(writer);
    }
}

}  // namespace
}  // namespace vx::test
