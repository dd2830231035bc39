#include "DisplayFramePageAccess.h"

#include "OCDisplayFrame.h"

void DisplayFramePageAccess::openFileChannel(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                             int channel, QString password, QString indexPath)
{
    if (OCDisplayFrame *frame = m_current())
        frame->openFileChannel(siteId, dropPoint, path, gotoTime, channel, password, indexPath);
}

void DisplayFramePageAccess::openFileCameras(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                             int count, QString password, QString indexPath)
{
    if (OCDisplayFrame *frame = m_current())
        frame->openFileCameras(siteId, dropPoint, path, gotoTime, count, password, indexPath);
}

int DisplayFramePageAccess::widgetCount() const
{
    OCDisplayFrame *frame = m_current();
    return frame ? frame->widgetCount() : 0;
}

bool DisplayFramePageAccess::getSelectedChannel(int &channel) const
{
    OCDisplayFrame *frame = m_current();
    return frame && frame->getSelectedChannel(channel);
}
