// Placeholder: wide pens are not drawn yet.
#include "platform/gdi/wide_pen.h"

namespace win::gdi {

void StrokeWidePath(const POINT*, int, bool, int, SpanSink&) {}

} // namespace win::gdi
