#pragma once
// Scenes described in data (JSON) and built into objects.
//
//   { "objects":   [ object, ... ],     built into the scene in order
//     "templates": [ object, ... ] }    detached trees that scripts copy
//   object: { "id", "name", "tag", "layer", "active", "position": [x,y,z],
//             "rotation": [x,y,z,w] | "euler": [deg x,y,z], "scale": [x,y,z],
//             "components": [ { "type": "Name", <field>: <value>, ... } ],
//             "children": [ object, ... ] }
//         | { "include": "file.json" }          that file's objects, here
//         | { "copyOf": "<template id>", ... }  a copy; transform, name, tag,
//             active and components (fields of the copy's own, or new ones)
//             override the template's
// A reference field holds the id of an object (an object's id defaults to
// its name); a component reference takes that object's component of the
// field's type.
#include "engine/scene/scene.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class SceneDocument {
public:
    // Reads a scene file and its includes. On failure (not JSON, not of a
    // scene's shape, nested too deep) error says what and where. Values of the
    // wrong kind or out of range are logged, naming the file, object and
    // field, and keep their defaults.
    static std::shared_ptr<SceneDocument> load(const std::filesystem::path& file,
                                               std::string& error);
    // fileName is the name that errors and warnings give the text.
    static std::shared_ptr<SceneDocument> parse(std::string_view json, std::string& error,
                                                const std::filesystem::path& includeDir = {},
                                                std::string_view fileName = {});
    ~SceneDocument();

    // Creates the scene's objects. Call inside a Scene::Batch (scene loading
    // does) so that nothing wakes before everything exists.
    void build(Scene& scene) const;

    struct Data;

private:
    SceneDocument();
    std::unique_ptr<Data> m_data;
};

SceneBuilder sceneBuilder(std::shared_ptr<const SceneDocument> document);

} // namespace engine
