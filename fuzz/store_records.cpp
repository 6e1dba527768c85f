// The stored records of every key, read through the game's own load path:
// the input fills a store, the shipped scene 1 starts on it and plays three
// frames. One entry a line:
//   t <key> <text>     i <key> <int>     f <key> <float>     c <culture>
// (c: the culture the game starts in, so that the store's texts are
// converted from the one they name). Anything else on a line is ignored.
#include "engine/store/store_culture.h"
#include "engine/text/text.h"
#include "fuzz_support.h"
#include "game_harness.h"

#include <charconv>

namespace {

struct Shipped {
    std::shared_ptr<engine::SceneDocument> boot;
    std::shared_ptr<engine::SceneDocument> scene1;
    Shipped() {
        registerComponentTypes();
        std::string error;
        boot = engine::SceneDocument::load(FORMICARY_DATA_DIR "/scenes/boot.json", error);
        scene1 = engine::SceneDocument::load(FORMICARY_DATA_DIR "/scenes/scene1.json", error);
        if (!boot || !scene1) {
            std::fprintf(stderr, "cannot load the shipped scenes: %s\n", error.c_str());
            std::abort();
        }
    }
};

template <class T> T number(std::string_view text) {
    T value{};
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::quietLog();
    static const Shipped shipped;
    engine::SaveStore store;
    std::string culture = "en-US";
    for (std::string_view line : fuzz::split(fuzz::text(data, size), '\n')) {
        if (line.size() < 2 || line[1] != ' ') {
            continue;
        }
        const std::string_view rest = line.substr(2);
        if (line[0] == 'c') {
            culture = std::string(rest);
            continue;
        }
        const std::size_t space = rest.find(' ');
        const std::string_view key = rest.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        switch (line[0]) {
        case 't':
            store.setText(key, value);
            break;
        case 'i':
            store.setInt(key, number<int>(value));
            break;
        case 'f':
            store.setFloat(key, number<float>(value));
            break;
        default:
            break;
        }
    }
    if (!engine::text::setCulture(culture)) {
        engine::text::setCulture("en-US");
    }
    fuzz::GameRun game(store);
    engine::adoptCurrentCulture(store, game.clock.now());
    game.rt.scene.registerScene(0, engine::sceneBuilder(shipped.boot));
    game.rt.scene.registerScene(1, engine::sceneBuilder(shipped.scene1));
    game.play(1, 3);
    return 0;
}
