// The page's own look and wiring: the selection overlay, the texts the tiles
// show, the device-site signals and the thermal reading of a picture.

#include "OCDisplayFrame.h"

#include "Configuration.h"
#include "EventData.h"
#include "SiteRecords.h"

namespace {

// Bottom-bar items, then top-bar items, each with its GENERALS switch.
struct ShownText {
    bool bottom;
    int item;
    bool CConfiguration::*setting;
};
const ShownText kShownTexts[] = {
    {true, 0, &CConfiguration::showTextMode},     {true, 1, &CConfiguration::showTextPtz},
    {true, 3, &CConfiguration::showTextDzoom},    {true, 4, &CConfiguration::showTextDatetime},
    {true, 5, &CConfiguration::showTextResolution}, {false, 0, &CConfiguration::showTextSitename},
    {false, 1, &CConfiguration::showTextChannelTitle},
};

} // namespace

void OCDisplayFrame::setUpSitesAndLook()
{
    makeSiteOfType = [this](ISite **out, int type) { return createSite(out, type, displayMode, 0); };

    // The device signals come from the sites' threads and are queued here.
    connect(this, &OCDisplayFrame::signalChannelError, this, &OCDisplayFrame::slotChannelError);
    connect(this, &OCDisplayFrame::signalReconnectStart, this, &OCDisplayFrame::slotReconnectStart);
    connect(&reconnectTimer, &QTimer::timeout, this, &OCDisplayFrame::slotReconnect);
    connect(this, &OCDisplayFrame::signalNetworkError, this, &OCDisplayFrame::slotNetworkError);
    connect(this, &OCDisplayFrame::signalDestroyThumbSession, this, &OCDisplayFrame::slotDestroyThumbSession);
    connect(this, &OCDisplayFrame::signalDestroyRecDateInfoSession, this,
            &OCDisplayFrame::slotDestroyRecDateInfoSession);
    connect(this, &OCDisplayFrame::signalReopenP2PChannel, this, &OCDisplayFrame::slotReopenP2PChannel);
    // A device event shows in the tiles' panels first, then goes to the log.
    connect(this, &OCDisplayFrame::signalArriveEvent, this, &OCDisplayFrame::slotMetaDataWidgetInfo);
    connect(this, &OCDisplayFrame::signalArriveEvent, this, &OCDisplayFrame::slotMetaDataDBSave);
}

QString OCDisplayFrame::selectionOverlayStyle(const QString &edition, int skin)
{
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral("background: rgba(33, 167, 211, 50%);");
    if (edition.contains(QLatin1String("fel_s")))
        return QStringLiteral("background-color:rgba(252, 210, 13, 50%);");
    if (skin == 2)
        return QStringLiteral("background: rgba(206, 2, 2, 50%);");
    if (skin == 1 || skin == 3)
        return QStringLiteral("background-color:rgba(0, 129, 210, 60%);");
    return QStringLiteral("background: rgba(200, 80, 33, 90%);");
}

void OCDisplayFrame::setFontSizeClass(int size)
{
    for (IDPWidget *tile : widgets())
        tile->setFontSizeClass(size);
}

void OCDisplayFrame::applyShowTextSettings()
{
    for (IDPWidget *tile : widgets()) {
        for (const ShownText &t : kShownTexts) {
            const bool on = g_configuration.*(t.setting);
            if (t.bottom)
                tile->setBottomItemVisible(t.item, on);
            else
                tile->setTopItemVisible(t.item, on);
        }
        // A page without tiles keeps its own frame-rate switch.
        showFps = g_configuration.showTextFps;
    }
}

std::unique_ptr<EVENTDATA> OCDisplayFrame::thermalEvent(IDPWidget *tile, const PUSHVIDEO &video)
{
    ISite *site = tile ? tile->getSite(0) : nullptr;
    // Only a tile showing the picture's own site and channel speaks for it.
    if (!site || site != video.site || tile->getChannel(0) != video.channel || !liveSites.contains(site))
        return nullptr;
    const SITEINFO *info = site->getSiteInfo();
    if (!info)
        return nullptr;
    auto event = std::make_unique<EVENTDATA>();
    event->kind = 0;
    event->eventCode = 92;
    event->siteAddress = info->siteAddress.toStdString();
    event->mac = info->mac.toStdString();
    event->channel = video.channel;
    event->metadata.port = info->port;
    event->metadata.siteName = info->siteName.toStdString();
    event->metadata.cameraCount = info->cameraCount;
    XML_EVENT_ITEM reading;
    reading.thermalMin = video.minTemperature;
    reading.thermalMax = video.maxTemperature;
    reading.thermalAvg = video.meanTemperature;
    event->metadata.items << reading;
    return event;
}

void OCDisplayFrame::saveThermalReading(IDPWidget *tile, const PUSHVIDEO &video)
{
    std::unique_ptr<EVENTDATA> event = thermalEvent(tile, video);
    if (event)
        slotMetaDataDBSave(event.get());
}
