/*
 * Stores a material's named floats, building a string only when a name is new, and gives a
 * renderer its private material copy on demand.
 */
#include "platform/render.h"

namespace telvanor {

void Material::SetFloat(std::string_view property, float value) {
    auto it = floats_.find(property);
    if (it == floats_.end()) {
        floats_.emplace(std::string(property), value);
    } else {
        it->second = value;
    }
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? 0.0f : it->second;
}

Material& MeshRenderer::OwnMaterial() {
    if (!own_) {
        // With no shared material, the copy starts from one named "default".
        own_ =
            shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>("default");
    }
    return *own_;
}

}  // namespace telvanor
