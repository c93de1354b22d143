// What a player shows, in words: the texts of the text casts placed in the frame now in
// the window, read from the plug-in's own tables, so that the page can tell people who do
// not see the picture what it says.
#pragma once

#include <string>

class Animation;

namespace qvn::web {

// The texts in the frame's drawing order, each distinct one once, in UTF-8 with their
// line ends as "\n", one after the other separated by "\n". Empty before the first frame
// and for a frame without texts.
std::string TextOnScreen(const Animation& animation);

} // namespace qvn::web
