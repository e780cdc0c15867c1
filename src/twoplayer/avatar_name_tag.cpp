// A peer's name over its avatar: a label on its own canvas, placed where the avatar's head shows.
#include "twoplayer/avatar_name_tag.h"

#include "services/global_game_helper.h"

#include <algorithm>

namespace ts {
namespace {

constexpr Color kNameColor{1, 1, 1, 1};
constexpr Color kShadowColor{0.03f, 0.05f, 0.12f, 0.75f};   // the sky and the ball are light in places

Text& AddNameText(Object& o, float fontSize, Color color) {
    auto& t = o.Add<Text>();
    t.fontSize = fontSize;
    t.color = color;
    t.bold = true;
    t.wrap = false;
    t.ellipsis = true;
    t.alignment = TextAlign::LowerCenter;
    return t;
}

}  // namespace

Object& AvatarNameTag::MakeLayer(World& world) {
    Object& layer = world.Create("AvatarNames");
    layer.Add<RectTransform>().Stretch();
    layer.Add<Canvas>().sortOrder = kLayerOrder;
    return layer;
}

AvatarNameTag& AvatarNameTag::Attach(Object& avatar, Object& layer, std::string_view name) {
    World& world = avatar.world();
    Object& label = world.Create("NameTag", &layer);
    auto& rect = label.Add<RectTransform>();
    rect.SetAnchors({0, 0}, {0, 0});   // placed in canvas units from the lower-left corner
    rect.pivot = {0.5f, 0};            // the name stands on the point above the head
    rect.sizeDelta = kLabelSize;
    // The shadow first: a label's children draw after it, and the name goes over its shadow.
    Object& shadow = world.Create("Shadow", &label);
    auto& shadowRect = shadow.Add<RectTransform>();
    shadowRect.Stretch();
    shadowRect.anchoredPosition = kShadowOffset;
    Object& front = world.Create("Name", &label);
    front.Add<RectTransform>().Stretch();

    auto& tag = avatar.Add<AvatarNameTag>();
    tag.label_ = &label;
    tag.shadow_ = &AddNameText(shadow, kFontSize, kShadowColor);
    tag.text_ = &AddNameText(front, kFontSize, kNameColor);
    tag.SetName(name);
    tag.Place();
    return tag;
}

void AvatarNameTag::SetName(std::string_view name) {
    if (text_) text_->SetText(std::string(name));
    if (shadow_) shadow_->SetText(std::string(name));
}

std::string_view AvatarNameTag::Name() const { return text_ ? std::string_view(text_->GetText()) : std::string_view(); }

bool AvatarNameTag::Shown() const {
    const Object* label = label_.get();
    return label && label->ActiveInHierarchy() && label->transform.LocalScale().x > 0;
}

void AvatarNameTag::Place() {
    Object* label = label_.get();
    if (!label) return;
    const Camera* camera = GlobalGameHelper::MainCamera();
    const Screen& screen = E().screen;
    if (!camera || screen.width <= 0 || screen.height <= 0) {
        Show(false);
        return;
    }
    const float aspect = static_cast<float>(screen.width) / static_cast<float>(screen.height);
    const Vec3 head = transform().TransformPoint({0, kHeadHeight, 0});
    const Vec4 clip = camera->Projection(aspect) * camera->View() * Vec4(head, 1);
    if (clip.w <= 1e-4f) {   // behind the camera: a projection would mirror it onto the screen
        Show(false);
        return;
    }
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * kCanvasWidth;
    const float y = (clip.y / clip.w * 0.5f + 0.5f) * screen.CanvasHeight();
    label->rect()->anchoredPosition = {x, y};
    Show(true);
}

void AvatarNameTag::Show(bool shown) {
    if (Object* label = label_.get()) label->transform.SetLocalScale(Vec3(shown ? 1.f : 0.f));
}

void AvatarNameTag::OnEnable() {
    if (Object* label = label_.get()) label->SetActive(true);
}

void AvatarNameTag::OnDisable() {
    if (Object* label = label_.get()) label->SetActive(false);
}

void AvatarNameTag::OnDestroy() {
    if (Object* label = label_.get()) label->world().Destroy(label);
}

}  // namespace ts
