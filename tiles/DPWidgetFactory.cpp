// The tile factory and the PTZ command codes.

#include "IDPWidget.h"
#include "NDWidget.h"
#include "OPGLWidget.h"
#include "TNWidget.h"

namespace PTZCMD {

CMD fromDirection(int direction, bool press)
{
    // Ordered by pad number, not by code value, so the entries must keep their places.
    static const CMD byDirection[] = {PTZ_UP,        PTZ_RIGHT_UP,  PTZ_RIGHT,   PTZ_RIGHT_DOWN, PTZ_DOWN,
                                      PTZ_LEFT_DOWN, PTZ_LEFT,      PTZ_LEFT_UP, PTZ_ZOOM_IN,    PTZ_ZOOM_OUT};
    // The range check guards the table read. Direction 3 gives PTZ_RIGHT, 2, when pressed and its
    // stop code 3 when released.
    const CMD start = direction >= 1 && direction <= 10 ? byDirection[direction - 1] : PTZ_CMD_NONE;
    return press ? start : CMD(start + 1);
}

} // namespace PTZCMD

bool createDPWidget(IDPWidget **out, QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type,
                    int layoutMode, int channelCount)
{
    // Checked before a tile is made, so a null `out` leaves nothing allocated.
    if (!out)
        return false;
    NDWidget *tile = nullptr;
    switch (type) {
    case IDPWidget::ND_WIDGET:
        tile = new NDWidget(mainWindow, frame, type, layoutMode, channelCount);
        break;
    case IDPWidget::OPGL_WIDGET:
        tile = new OPGLWidget(mainWindow, frame, type, layoutMode, channelCount);
        break;
    case IDPWidget::TN_WIDGET:
        tile = new TNWidget(mainWindow, frame, type, layoutMode, channelCount);
        break;
    default:
        return false;
    }
    tile->displayType = type;
    *out = tile;
    return true;
}

bool destroyDPWidget(IDPWidget **widget)
{
    if (widget && *widget) {
        // The virtual destructor of IDPWidget lets this delete the whole tile; clearing the
        // caller's pointer makes a second call do nothing.
        delete *widget;
        *widget = nullptr;
    }
    return true;
}
