// Placeholder: the curved figures are not drawn yet.
#include "platform/gdi/gdi.h"

namespace win {

BOOL Ellipse(HDC, int, int, int, int) {
    return 0;
}
BOOL RoundRect(HDC, int, int, int, int, int, int) {
    return 0;
}
BOOL Arc(HDC, int, int, int, int, int, int, int, int) {
    return 0;
}

} // namespace win
