/*
 * Keeps one map per kind of asset, each from a path to a prefab or a shared pointer. The Add
 * methods fill the maps, and the Load methods all go through one lookup that hands back a copy of
 * the stored value. For the pointer kinds, everyone loading a path therefore shares one object.
 */
#pragma once
// Resources by path, as the content registers them. A missing path gives an empty result.
#include "platform/engine/audio.h"
#include "platform/engine/render.h"
#include "platform/engine/world.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace ts {

class Resources {
public:
    // Adding under a path already in use replaces the entry; for the pointer kinds, earlier loads
    // keep the old object.
    void AddPrefab(std::string path, Prefab prefab) { prefabs_[std::move(path)] = std::move(prefab); }
    void AddSprite(std::string path, std::shared_ptr<Sprite> s) { sprites_[std::move(path)] = std::move(s); }
    void AddClip(std::string path, std::shared_ptr<AudioClip> c) { clips_[std::move(path)] = std::move(c); }
    void AddMesh(std::string path, std::shared_ptr<Mesh> m) { meshes_[std::move(path)] = std::move(m); }
    void AddMaterial(std::string path, std::shared_ptr<Material> m) { materials_[std::move(path)] = std::move(m); }

    Prefab LoadPrefab(std::string_view path) const { return Find(prefabs_, path); }
    std::shared_ptr<Sprite> LoadSprite(std::string_view path) const { return Find(sprites_, path); }
    std::shared_ptr<AudioClip> LoadClip(std::string_view path) const { return Find(clips_, path); }
    std::shared_ptr<Mesh> LoadMesh(std::string_view path) const { return Find(meshes_, path); }
    std::shared_ptr<Material> LoadMaterial(std::string_view path) const { return Find(materials_, path); }
    bool HasPrefab(std::string_view path) const { return prefabs_.find(path) != prefabs_.end(); }
    // Only the registry's own references go; an asset still held elsewhere lives on.
    void Clear() { prefabs_.clear(); sprites_.clear(); clips_.clear(); meshes_.clear(); materials_.clear(); }

private:
    template <class M>
    static typename M::mapped_type Find(const M& map, std::string_view path) {
        auto it = map.find(path);
        // For the shared pointer kinds the empty result is a null pointer, so callers must test it
        // before use.
        return it == map.end() ? typename M::mapped_type{} : it->second;
    }
    // `std::less<>` lets a string_view be looked up without building a std::string.
    std::map<std::string, Prefab, std::less<>> prefabs_;
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
    std::map<std::string, std::shared_ptr<Mesh>, std::less<>> meshes_;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> materials_;
};

}  // namespace ts
