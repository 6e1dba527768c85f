// Commits frames to a save until it is killed; the store kill test runs it.
// Usage: store_kill_child SAVE_FILE [every]
// Each frame n sets "frame" and "k0".."k4" to n, "half" to n/2 as a float and
// "text" to the digits of n, and keeps exactly one of "even"/"odd" (the one
// matching n, holding n) by deleting the other. Only after commit() returned
// true does it write "n\n" to stdout, so every number printed is a frame the
// store promised to keep. Every 97th frame it also pauses (quiet()).
// With "every" it writes the line after every commit() whatever it returned,
// with the log starting over often: a frame is the game's to lose only while
// it is in progress.
#include "engine/store/save_store.h"

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const bool every = argc == 3 && std::string(argv[2]) == "every";
    if (argc != 2 && !every) {
        std::fprintf(stderr, "usage: %s SAVE_FILE [every]\n", argv[0]);
        return 2;
    }
    // Small rounds, so that the kills also land inside checkpoints and restarts.
    engine::SqliteStoreTuning tuning;
    tuning.checkpointPages = 50;
    tuning.checkpointPeriod = std::chrono::milliseconds(5);
    if (every) {
        tuning.checkpointPages = 4;
        tuning.checkpointPeriod = std::chrono::milliseconds(1);
    }
    engine::SaveStore store(std::make_unique<engine::SqliteStoreBackend>(argv[1], tuning));
    if (!store.openReport().ok || store.openReport().movedAside) {
        std::fprintf(stderr, "store_kill_child: %s\n", store.openReport().message.c_str());
        return 3;
    }
    for (int n = store.getInt("frame") + 1;; ++n) {
        store.setInt("frame", n);
        for (int k = 0; k < 5; ++k) {
            std::string key = "k";
            key += std::to_string(k);
            store.setInt(key, n);
        }
        store.setFloat("half", static_cast<float>(n) / 2.f);
        store.setText("text", std::to_string(n));
        store.setInt(n % 2 == 0 ? "even" : "odd", n);
        store.deleteKey(n % 2 == 0 ? "odd" : "even");
        const bool saved =
            n % 97 == 0 ? (store.quiet(), !store.hasPendingChanges()) : store.commit();
        if (saved || every) {
            const std::string line = std::to_string(n) + "\n";
            if (write(STDOUT_FILENO, line.data(), line.size()) !=
                static_cast<ssize_t>(line.size())) {
                return 4;
            }
        }
    }
}
