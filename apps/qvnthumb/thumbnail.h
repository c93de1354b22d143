// Small pictures of an animation for file managers.
#pragma once

#include "apps/media/image.h"

namespace qvn::thumbnail {

// Whether the picture shows anything: more than one colour.
bool ShowsSomething(const media::Image& image);

// The picture scaled to fit size x size with its aspect kept: smaller by the average of the
// pixels each one covers, larger by repeating them.
media::Image Fitted(const media::Image& image, int size);

} // namespace qvn::thumbnail
