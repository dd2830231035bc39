#pragma once
// The recording list's way into the current display frame: each call goes
// to the frame method of the same name on whichever page is current.

#include <functional>

#include "FilePageAccess.h"

class OCDisplayFrame;

class DisplayFramePageAccess : public FilePageAccess
{
public:
    explicit DisplayFramePageAccess(std::function<OCDisplayFrame *()> current) : m_current(std::move(current)) {}

    bool hasPage() const override { return m_current() != nullptr; }
    void openFileChannel(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime, int channel,
                         QString password, QString indexPath) override;
    void openFileCameras(qulonglong siteId, QPoint dropPoint, QString path, QDateTime gotoTime, int count,
                         QString password, QString indexPath) override;
    int widgetCount() const override;
    bool getSelectedChannel(int &channel) const override;

private:
    std::function<OCDisplayFrame *()> m_current;
};
