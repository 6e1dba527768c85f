#pragma once
// Scene values: each script lists its fields, in declaration order, to a
// visitor. The scene builder's visitor fills them from data; a field the data
// does not name keeps its construction default.
#include "engine/scene/game_object.h"
#include "engine/scene/ref.h"

#include <concepts>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class FieldVisitor;

template <class T>
concept HasFields = requires(T t, FieldVisitor& v) {
    t.fields(v);
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void field(std::string_view name, int& value) = 0;
    virtual void field(std::string_view name, float& value) = 0;
    virtual void field(std::string_view name, bool& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, glm::vec2& value) = 0;
    virtual void field(std::string_view name, glm::vec3& value) = 0;
    virtual void field(std::string_view name, glm::vec4& value) = 0;
    virtual void field(std::string_view name, std::vector<int>& value) = 0;
    virtual void field(std::string_view name, std::vector<float>& value) = 0;
    virtual void field(std::string_view name, std::vector<std::string>& value) = 0;
    virtual void field(std::string_view name, Ref<GameObject>& value) = 0;
    virtual void field(std::string_view name, std::vector<Ref<GameObject>>& value) = 0;

    // A component reference names an object; the field takes the first
    // component of type T on it.
    template <class T>
    requires std::derived_from<T, Component>
    void field(std::string_view name, Ref<T>& value) {
        Ref<GameObject> object;
        if (readObject(name, object)) {
            value = object ? object->getComponent<T>() : nullptr;
            if (object && !value) {
                missingComponent(name, object.get());
            }
        }
    }
    template <class T>
    requires std::derived_from<T, Component>
    void field(std::string_view name, std::vector<Ref<T>>& value) {
        std::vector<Ref<GameObject>> objects;
        if (readObjectList(name, objects)) {
            value.clear();
            for (auto& o : objects) {
                value.emplace_back(o ? o->getComponent<T>() : nullptr);
                if (o && !value.back()) {
                    missingComponent(name, o.get());
                }
            }
        }
    }
    // A list of plain records, each listing its own fields.
    template <class T>
    requires HasFields<T>
    void field(std::string_view name, std::vector<T>& list) {
        const int n = beginList(name);
        if (n < 0) {
            return;
        }
        list.resize(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            enterElement(i);
            list[static_cast<std::size_t>(i)].fields(*this);
            leaveElement();
        }
        endList();
    }

protected:
    // Return false when the data does not name the field.
    virtual bool readObject(std::string_view name, Ref<GameObject>& out) = 0;
    virtual bool readObjectList(std::string_view name, std::vector<Ref<GameObject>>& out) = 0;
    virtual void missingComponent(std::string_view name, GameObject* object) = 0;
    virtual int beginList(std::string_view name) = 0; // -1 when absent
    virtual void enterElement(int index) = 0;
    virtual void leaveElement() = 0;
    virtual void endList() = 0;
};

} // namespace engine
