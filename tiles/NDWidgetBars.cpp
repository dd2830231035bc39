// The painter tile's bars, colours, drop highlight and information panel.

#include "NDWidget.h"

#include "Configuration.h"
#include "DateHelpers.h"
#include "OCInfoPanel.h"
#include "OCScreenBottomMenu.h"
#include "OCScreenMenu.h"
#include "OCScreenMenuSub.h"

#include <QEvent>
#include <QVBoxLayout>

void NDWidget::setBottomItemVisible(int item, bool visible)
{
    if (!m_bottomBar)
        return;
    m_bottomBar->setItemVisible(item, visible);
    if (item == OCScreenBottomMenu::Rec && m_playbackBar)
        m_playbackBar->setRecordChecked(visible);
}

bool NDWidget::isBottomItemVisible(int item)
{
    return m_bottomBar && m_bottomBar->isItemVisible(item);
}

void NDWidget::setBottomText(int item, QString text)
{
    if (m_bottomBar && m_bottomBar->getText(item) != text)
        m_bottomBar->setText(item, text);
}

QString NDWidget::getBottomText(int item)
{
    return m_bottomBar ? m_bottomBar->getText(item) : QString();
}

void NDWidget::setTopItemVisible(int item, bool visible)
{
    if (m_topBar)
        m_topBar->setItemVisible(item, visible);
}

bool NDWidget::isTopItemVisible(int item)
{
    return m_topBar && m_topBar->isItemVisible(item);
}

void NDWidget::setTopText(int item, QString text)
{
    if (m_topBar)
        m_topBar->setText(item, text);
}

QString NDWidget::getTopText(int item)
{
    return m_topBar ? m_topBar->getText(item) : QString();
}

bool NDWidget::isTopButtonChecked(int button)
{
    return m_topBar && m_topBar->isButtonChecked(button);
}

void NDWidget::setTopButtonChecked(int button, bool on)
{
    if (m_topBar)
        m_topBar->setButtonChecked(button, on);
}

void NDWidget::setFontSizeClass(int sizeClass)
{
    if (m_topBar)
        m_topBar->setFontSizeClass(sizeClass);
    if (m_bottomBar) {
        m_bottomBar->setFontSizeClass(sizeClass);
        placeBottomBar();
    }
}

void NDWidget::setBackgroundColor(QColor color)
{
    m_backgroundColor = color;
    update();
}

QColor NDWidget::setBorderColor(QColor color)
{
    const QColor previous = m_borderColor;
    m_borderColor = color;
    update();
    return previous;
}

void NDWidget::setSelected(bool on)
{
    hideDropHighlight();
    if (on)
        m_borderColor = g_configuration.editionString().contains(QLatin1String("kb_marlo")) ? QColor(30, 230, 30)
                                                                                           : QColor(255, 255, 0);
    else
        m_borderColor = isPlayback() ? QColor(Qt::darkGreen) : QColor(Qt::darkGray);
    update();
    m_logic.buttonRowPinned = false;
    m_selected = on;
}

void NDWidget::setBarColor(QColor color)
{
    if (!m_topBar)
        return;
    if (color == QColor(0, 0, 0, 80) && isPlayback())
        color = QColor(130, 50, 50, 140);
    // The window sets the speed's colour again every second: the same
    // colour paints nothing (on an OpenGL tile each paint is a whole frame).
    if (m_topBar->backgroundColor() == color && (!m_bottomBar || m_bottomBar->backgroundColor() == color))
        return;
    m_topBar->setBackgroundColor(color);
    if (m_bottomBar)
        m_bottomBar->setBackgroundColor(color);
    update();
}

void NDWidget::setBottomBarColor(QColor color)
{
    if (!m_bottomBar)
        return;
    if (color == QColor(0, 0, 0, 80) && isPlayback())
        color = QColor(130, 50, 50, 140);
    m_bottomBar->setBackgroundColor(color);
    update();
}

void NDWidget::setEventState(bool on)
{
    if (m_eventState == on)
        return;
    m_eventState = on;
    m_eventStart = QDateTime::currentDateTime();
}

void NDWidget::hideDropHighlight()
{
    if (m_dropHighlight)
        m_dropHighlight->hide();
}

void NDWidget::showDropHighlight()
{
    if (!m_dropHighlight)
        return;
    m_dropHighlight->setGeometry(rect());
    m_dropHighlight->show();
    m_dropHighlight->raise();
}

void NDWidget::clearDropHighlight()
{
    if (m_dropHighlight && m_dropHighlight->isVisible())
        m_dropHighlight->hide();
}

void NDWidget::slotCaptureClicked()
{
    emit signalCapture(m_frame, this);
    if (m_topBar)
        m_topBar->setButtonRowVisible(false);
}

void NDWidget::slotPrintClicked()
{
    emit signalPrint(m_frame, this);
    if (m_topBar)
        m_topBar->setButtonRowVisible(false);
}

void NDWidget::slotCloseClicked()
{
    emit signalClose(this);
}

void NDWidget::slotPanelClicked()
{
    emit signalMousePress(this, false, false);
}

void NDWidget::slotAnalysisClicked(bool checked)
{
    emit signalChannelFuncClicked(this, 1, checked);
}

// ---- Information panel ----

void NDWidget::slotInfoClicked(bool checked)
{
    if (checked && m_infoPanel)
        return;
    if (m_topBar)
        m_topBar->setInfoChecked(checked);
    if (!checked) {
        // The panel's own close button calls this: delete it afterwards.
        if (m_infoPanel) {
            m_infoPanel->hide();
            m_infoPanel->deleteLater();
            m_infoPanel = nullptr;
        }
        m_infoPanelOpen = false;
        return;
    }
    createInfoPanel(m_layout);
    m_infoPanel->setField(2, QString::number(getChannel(0) + 1));
    QString channelName;
    if (!m_rows.isEmpty())
        channelName = QString::fromUtf8(m_rows[0].name);
    // A recording's channel has no stored record: its camera name is the
    // title the tile shows.
    if (channelName.isEmpty() && m_topBar)
        channelName = m_topBar->getText(1);
    m_infoPanel->setField(3, channelName);
    if (ISite *site = getSite(0)) {
        if (const SITEINFO *info = site->getSiteInfo()) {
            m_infoPanel->setField(0, info->siteName);
            m_infoPanel->setField(1, info->siteAddress);
        }
    }
    m_infoPanel->setShown(true);
    m_infoPanelOpen = true;
    placeInfoPanel();
}

void NDWidget::placeInfoPanel()
{
    if (!m_infoPanel || !m_infoPanelOpen)
        return;
    QSize size = m_infoPanel->sizeHint().expandedTo(m_infoPanel->minimumSize());
    // Room kept clear above and below for the bands and the playback bar.
    int reserve = m_bottomBar ? m_bottomBar->barHeight() : 0;
    if (m_playbackBar)
        reserve = qMax(reserve, m_playbackBar->sizeHint().height());
    const int margin = 3;
    QWidget *page = parentWidget();
    const bool inside =
        !page || (size.width() + 2 * margin <= width() && size.height() + 2 * reserve <= height());
    QWidget *host = inside ? this : page;
    if (!inside)
        size = size.boundedTo(page->size()).expandedTo(m_infoPanel->minimumSize());
    if (m_infoPanel->parentWidget() != host) {
        m_infoPanel->setParent(host);
        // Over the page a press on the panel must not reach the page (and
        // the tile it would find under the pointer).
        m_infoPanel->setAttribute(Qt::WA_NoMousePropagation, !inside);
    }
    QRect place(QPoint(), size);
    if (inside) {
        place.moveTo(margin, (height() - size.height()) / 2);
    } else {
        // Right of the tile, else left of it, inside the page as far as it goes.
        const QRect tile = geometry();
        int x = tile.right() + 1;
        if (x + size.width() > page->width() && tile.left() - size.width() >= 0)
            x = tile.left() - size.width();
        x = qBound(0, x, qMax(0, page->width() - size.width()));
        const int y = qBound(0, tile.top() + (tile.height() - size.height()) / 2,
                             qMax(0, page->height() - size.height()));
        place.moveTo(x, y);
    }
    m_infoPanel->setGeometry(place);
    m_infoPanel->setVisible(inside || isVisible());
    m_infoPanel->raise();
}

void NDWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeInfoPanel();
}

void NDWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_infoPanel && m_infoPanel->parentWidget() != this)
        m_infoPanel->hide();
}

bool NDWidget::eventFilter(QObject *watched, QEvent *event)
{
    // The panel's contents changed (a layout switch, a live-stream section):
    // its natural size with them.
    if (watched == m_infoPanel && event->type() == QEvent::LayoutRequest)
        placeInfoPanel();
    return QWidget::eventFilter(watched, event);
}

void NDWidget::showEventPopup(EVENT_POPUP_INFO info)
{
    if (!m_infoPanel)
        slotInfoClicked(true);
    if (m_popupMode)
        m_acceptNextPicture = true;
    m_popupMode = info.keepPopup;
    m_bannerText = QString::fromStdString(info.banner);
    const QDateTime time = toDateTime(info.date, info.time);
    if (m_infoPanel)
        m_infoPanel->showEvent(time, QString::fromStdString(info.eventType), info.relayNumber);
    update();
}

bool NDWidget::getEventPopup(EVENT_POPUP_INFO &out)
{
    if (!m_infoPanel)
        return false;
    QDateTime time;
    QString type;
    int relay = 0;
    const bool popup = m_infoPanel->getEventInfo(time, type, relay);
    out.date = time.date().year() * 10000 + time.date().month() * 100 + time.date().day();
    out.time = time.time().hour() * 10000 + time.time().minute() * 100 + time.time().second();
    out.eventType = type.toStdString();
    out.relayNumber = relay;
    return popup;
}

void NDWidget::showLiveStreamInfo(LIVESTREAM_INFO *info)
{
    if (!m_infoPanel || !info)
        return;
    m_infoPanel->slotLiveStreamInfoPanel(info->kind);
    auto number = [](const char *format, float value) { return QString::asprintf(format, double(value)); };
    switch (info->kind) {
    case 3:
        m_infoPanel->setField(6, QString::fromStdString(info->plate));
        m_infoPanel->setField(7, QString::fromStdString(info->plateType));
        break;
    case 4:
        m_infoPanel->setField(8, number("%.1f 'C", info->averageTemperature));
        m_infoPanel->setField(9, number("%.1f 'C", info->minimumTemperature));
        m_infoPanel->setField(10, number("%.1f 'C", info->maximumTemperature));
        break;
    case 5:
        m_infoPanel->setField(11, number("%.1f'C", info->temperature));
        m_infoPanel->setField(12, number("%.1f %%", info->humidity));
        m_infoPanel->setField(13, number("%.1f ppb", info->tvoc));
        m_infoPanel->setField(14, number("%.1f ppm", info->co2));
        m_infoPanel->setField(15, number("%.1f ug/m3", info->pm25));
        m_infoPanel->setField(16, number("%.1f ug/m3", info->pm10));
        break;
    case 6:
        m_infoPanel->setField(17, QString::fromStdString(info->latitude));
        m_infoPanel->setField(18, QString::fromStdString(info->longitude));
        break;
    default:
        break;
    }
}
