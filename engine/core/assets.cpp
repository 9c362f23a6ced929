/*
 * Builds a shared sprite whose region is a whole image; a null image gives a region of zero size.
 */
#include "engine/core/assets.h"

namespace pk {

SpriteRef MakeSprite(std::string name, std::shared_ptr<const PixelImage> image, float pixelsPerUnit,
                     Vec2 pivot) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // The size is read before the move below empties image.
    s->width = image ? image->width : 0;
    s->height = image ? image->height : 0;
    s->image = std::move(image);
    s->pixelsPerUnit = pixelsPerUnit;
    s->pivot = pivot;
    return s;
}

}  // namespace pk
