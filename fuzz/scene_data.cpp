// Whole scene documents: parsed with the game's data folder for includes,
// built with every game script, then played for two frames.
#include "fuzz_support.h"
#include "game_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    static const bool registered = (registerComponentTypes(), true);
    (void)registered;
    std::string error;
    auto doc = engine::SceneDocument::parse(fuzz::text(data, size), error,
                                            FORMICARY_DATA_DIR "/scenes", "fuzz.json");
    if (!doc) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    engine::SaveStore store;
    fuzz::GameRun game(store);
    game.rt.scene.registerScene(1, engine::sceneBuilder(doc));
    game.play(1, 2);
    return 0;
}
