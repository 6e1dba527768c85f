#pragma once
// One waiting delivery in the postbox list; its claim control moves the
// delivery into the hand slots.
#include "engine/scene/component.h"
#include "engine/scene/fields.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class PostboxElement : public engine::Script<PostboxElement> {
public:
    // Scene values, in declaration order.
    engine::Ref<engine::Image> icon;
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> count_text;
    int id_obj = 0;  // item kind
    int id_post = 0; // delivery number
    int count = 0;   // units still to deliver

    void fields(engine::FieldVisitor& v) override;

    // Shows the delivery's kind and count.
    void Show();
    void Claim();
};
