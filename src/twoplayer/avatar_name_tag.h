#pragma once
// AvatarNameTag: the name of the player an avatar stands for, shown above the avatar. The label
// lives on a canvas of its own under the menus and follows the avatar through the main camera
// every frame; it goes when the avatar goes.
#include "platform/engine/engine.h"
#include "platform/engine/ui.h"

#include <string_view>

namespace ts {

class AvatarNameTag : public Component {
public:
    static constexpr int kLayerOrder = 5;          // over the play, under every panel and the result
    static constexpr float kHeadHeight = 2.2f;     // avatar units from its feet to above its head
    static constexpr float kFontSize = 38;
    static constexpr Vec2 kLabelSize{400, 52};     // canvas units: a longer name is cut with "…"
    static constexpr Vec2 kShadowOffset{2.5f, -2.5f};

    static Object& MakeLayer(World& world);        // the canvas the labels go on
    static AvatarNameTag& Attach(Object& avatar, Object& layer, std::string_view name);

    void SetName(std::string_view name);
    std::string_view Name() const;
    Object* Label() const { return label_.get(); }
    bool Shown() const;                            // on the screen this frame

    void Update() override { Place(); }
    void Place();                                  // the label over the avatar, now
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Show(bool shown);

    Ref<Object> label_;
    Ref<Text> text_, shadow_;
};

}  // namespace ts
