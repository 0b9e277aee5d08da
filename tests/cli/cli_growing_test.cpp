// An input that changes while it is copied (a recording still being
// written) is never reported done: it fails as "still being written", exit
// 1, and what was read is set aside, never under the final name.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "cli_test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Change {
    const char* label;
    std::function<void(const fs::path& input)> apply;
};

TEST(CliGrowing, AnInputChangedDuringItsCopyIsNotDone) {
    const Change changes[] = {
        {"grown",
         [](const fs::path& input) {
             // More packets at its end, as a recorder adds them (null packets).
             std::string packet(188, '\xff');
             packet[0] = 0x47, packet[1] = 0x1f, packet[2] = '\xff', packet[3] = 0x10;
             std::ofstream out(input, std::ios::binary | std::ios::app);
             for (int i = 0; i < 1000; ++i) out << packet;
         }},
        {"rewritten in place",
         [](const fs::path& input) {
             // Same size, new modification time.
             fs::last_write_time(input, fs::last_write_time(input) + 1h);
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.label);
        testmedia::TempDir cwd;
        // Long enough that the probe does not read it all: the copy reads on.
        const fs::path source = testmedia::Make(
            "cli_long.ts",
            "-f lavfi -i testsrc=duration=20:size=160x120:rate=25 -f lavfi -i "
            "sine=duration=20 -c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac -shortest");
        const fs::path input = clitest::CopyTo(source, cwd / "rec.ts");
        fs::create_directory(cwd / "out");
        const fs::path held = fs::canonical(input);
        std::string out;
        int status = -1;
        std::atomic<bool> ended{false};
        std::thread cli([&] {
            out = testmedia::Run("cd " + testmedia::Quote(cwd.path().string()) +
                                     " && ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                                     testmedia::Quote(VELMORA_HOLD_READ) +
                                     " VELMORA_TEST_HOLD=" + testmedia::Quote(held.string()) +
                                     " VELMORA_TEST_HOLD_WHEN=out " +
                                     testmedia::Quote(VELMORA_CLI) + " -q -o out rec.ts 2>err",
                                 &status);
            ended = true;
        });
        // No clock: the copy waits for the test, the test for the copy.
        while (!fs::exists(held.string() + ".held") && !ended) std::this_thread::sleep_for(5ms);
        if (ended) {
            cli.join();
            FAIL() << "the copy was never held: " << out << testmedia::ReadAll(cwd / "err");
        }
        change.apply(input);
        std::ofstream(held.string() + ".go").close();
        cli.join();

        EXPECT_EQ(status, 1) << out << testmedia::ReadAll(cwd / "err");
        EXPECT_EQ(out,
                  "failed   rec.ts: still being written: the file changed while it was copied; "
                  "what was read is set aside as out/rec.ts.velmora-stopped.part\n");
        EXPECT_EQ(testmedia::FilesIn(cwd / "out"),
                  std::vector<std::string>{"rec.ts.velmora-stopped.part"});
        const auto copied = clitest::VideoHashes(cwd / "out" / "rec.ts.velmora-stopped.part");
        EXPECT_EQ(copied, clitest::VideoHashes(source));
    }
}

}  // namespace
