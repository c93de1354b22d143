// The words of an MCI command string: blanks separate words, and a word in double quotes
// may hold blanks (the quotes are not part of it).
#pragma once

#include "platform/mmsystem/mmsystem.h"

#include <string>
#include <string_view>
#include <vector>

namespace win::mci {

// Returns 0, MCIERR_MISSING_COMMAND_STRING for a command of blanks only, or
// MCIERR_NO_CLOSING_QUOTE.
MCIERROR SplitCommand(std::string_view command, std::vector<std::string>* words);

bool SameWord(std::string_view a, std::string_view b);

} // namespace win::mci
