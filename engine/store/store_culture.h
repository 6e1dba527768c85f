#pragma once
// Saves that outlive a change of the device's language. Records are texts
// built from the number and date texts of the culture they were written in
// ("7/3/12.5" under en-US, "7/3/12,5" under de-DE), and the parsers refuse
// another culture's texts. So the store remembers its culture, and a start
// under another one rewrites the texts before anything reads them.
#include "engine/clock.h"
#include "engine/store/save_store.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A text key of the store: the culture its texts are written in.
inline constexpr std::string_view kStoreCultureKey = "store_culture";

struct CultureAdoption {
    std::string from;                          // the culture the texts were in
    std::string to;                            // the current culture
    int rewritten = 0;                         // texts that changed
    std::optional<std::filesystem::path> copy; // the save as it was, kept
    bool committed = false; // false: the changes wait in memory for the next commit
};

// Brings every text of the store into the current culture. A store that
// names no culture (a new one, or one older than the key) is taken to be in
// the current culture and is marked so. Under another culture the save is
// first copied aside as "<file>.culture-<from>-<yyyymmdd-hhmmss>" (when that
// fails the error is logged and the rewrite still goes ahead: it cannot lose
// anything), then each text that text::convertCulture changes is set, with
// the new culture, and all of it is committed at once. A culture this build
// does not know leaves the store as it is, with an error in the log.
CultureAdoption adoptCurrentCulture(SaveStore& store, const LocalDateTime& now);

} // namespace engine
