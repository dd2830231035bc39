#pragma once
// What the main window asks of the current page when it opens recordings
// from the recording list. The window holds one of these; the display
// frame's adapter forwards each call to the frame method of the same name.

#include <QDateTime>
#include <QPoint>
#include <QString>

class FilePageAccess
{
public:
    virtual ~FilePageAccess() = default;

    // False when there is no current page to open on.
    virtual bool hasPage() const = 0;
    virtual void openFileChannel(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                 int channel, QString password, QString indexPath) = 0;
    virtual void openFileCameras(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime,
                                 int count, QString password, QString indexPath) = 0;
    virtual int widgetCount() const = 0;
    // Channel of the first selected widget; false when none is selected.
    virtual bool getSelectedChannel(int &channel) const = 0;
};
