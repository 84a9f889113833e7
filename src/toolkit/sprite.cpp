/*
 * Registers the sprite's name, fill, corner radius and radial flag as fields.
 */
#include "toolkit/sprite.h"

void Sprite::Describe(TypeBuilder<Sprite>& t) {
  t.Field("spriteName", &Sprite::spriteName)
      .Field("fillAmount", &Sprite::fillAmount)
      .Field("cornerRadius", &Sprite::cornerRadius)
      .Field("radial", &Sprite::radial);
}
