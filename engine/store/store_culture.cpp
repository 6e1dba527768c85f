/*
 * Moves a save's texts from the culture recorded in it to the current one. The recorded name
 * decides the path: none means the store is only marked, an unknown one stops the work, and a
 * different one leads to a copy, a conversion and a new mark. The current culture must be selected
 * before the call, because it is the target.
 */
#include "engine/store/store_culture.h"

#include "engine/log.h"
#include "engine/text/text.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace engine {

CultureAdoption adoptCurrentCulture(SaveStore& store, const LocalDateTime& now) {
    CultureAdoption result;
    result.to = text::culture();
    result.from = result.to;
    if (!store.hasKey(kStoreCultureKey)) {
        store.setText(kStoreCultureKey, result.to);
        result.committed = store.commit();
        return result;
    }
    const std::string named = store.getText(kStoreCultureKey);
    // The canonical name is what gets compared, so a stored "de_DE" under de-DE causes no copy and
    // no conversion; only the spelling of the key is corrected further down.
    const std::optional<std::string> from = text::canonicalCulture(named);
    if (!from) {
        logError("save store: the save's texts are in the unknown culture '" + named.substr(0, 40) +
                 "'; left as they are");
        result.from = named;
        return result;
    }
    result.from = *from;
    if (*from != result.to) {
        char stamp[40];
        // 7 March 2025, 09:05:02 gives "-20250307-090502"; the zero padding makes copies from the
        // same culture sort by time.
        std::snprintf(stamp, sizeof stamp, "-%04d%02d%02d-%02d%02d%02d", now.year, now.month,
                      now.day, now.hour, now.minute, now.second);
        std::string why;
        result.copy = store.copyAside(".culture-" + *from + stamp, why);
        if (!result.copy) {
            logError("save store: no copy of the save before its texts change from " + *from +
                     " to " + result.to + ": " + why);
        }
        // Changes are gathered first and set after the walk, so the store is not modified while
        // forEachText is going through it.
        std::vector<std::pair<std::string, std::string>> changes;
        store.forEachText([&](const std::string& key, const std::string& text) {
            if (key == kStoreCultureKey) {
                return;
            }
            std::optional<std::string> converted = text::convertCulture(text, *from, result.to);
            // A text that is the same in both cultures, such as "42" between en-US and de-DE, is
            // neither set nor counted.
            if (converted && *converted != text) {
                changes.emplace_back(key, std::move(*converted));
            }
        });
        for (const auto& [key, text] : changes) {
            store.setText(key, text);
        }
        result.rewritten = static_cast<int>(changes.size());
    }
    if (named != result.to) {
        store.setText(kStoreCultureKey, result.to);
    }
    // Texts and culture name go out together: new texts saved under the old name would be
    // converted a second time at the next start.
    result.committed = store.commit();
    if (*from != result.to) {
        log("save store: rewrote " + std::to_string(result.rewritten) + " records from " + *from +
            " to " + result.to +
            (result.copy ? "; the save as it was is kept as " + result.copy->filename().string()
                         : "; no copy of the save as it was") +
            (result.committed ? "" : "; not saved yet, will retry"));
    }
    return result;
}

} // namespace engine
