// The GDI's side of recording (recording.h): each drawing function tells the recorder of
// the call it is making, in logical coordinates as it was given, when Recording() is on.
#pragma once

#include "platform/gdi/dc.h"

#include <initializer_list>
#include <string_view>

namespace win::gdi {

bool Recording();

namespace recording {

// A figure drawn with the selected pen and brush: "rect", "ellipse", "roundrect", "arc"
// with the call's numbers.
void Figure(const DeviceContext& dc, const char* command, std::initializer_list<int> numbers);
// "polygon" or "polyline" with its points.
void Points(const DeviceContext& dc, const char* command, const POINT* points, int count);
// A line from the current position to a point.
void Line(const DeviceContext& dc, POINT from, POINT to);
void FillRect(const DeviceContext& dc, const RECT& rect, HBRUSH brush);
void PolygonRegion(HRGN region, const POINT* points, int count, int fillMode);
// FillRgn, or FrameRgn when frame is given (its width and height).
void PaintRegion(const DeviceContext& dc, HRGN region, HBRUSH brush, const SIZE* frame);
void Text(const DeviceContext& dc, std::string_view text, const RECT& rect, UINT format);
void Transfer(const DeviceContext& destination, int x, int y, int width, int height,
              const DeviceContext& source, int sourceX, int sourceY, int sourceWidth,
              int sourceHeight);
// A drawing call that scripts cannot express.
void Unscripted(const DeviceContext& dc, const char* call);
// A bitmap or region is deleted.
void Forget(uint32_t handle);

} // namespace recording
} // namespace win::gdi
