/*
 * Creates a side panel's widgets once, then switches between an information layout and an event
 * pop-up by showing and hiding groups of them. Values arrive through setField, which keeps a copy
 * of the text and updates the label with the same id, so kFieldLabels, m_fieldLabels and m_fields
 * share one id order. showEvent stores an event's data and turns the pop-up layout on; m_popupMode
 * then steers setShown, retranslateUi and slotGotoPlay. setupUi must run first, because the other
 * methods use its widgets without null checks. Clicks leave as signals or go straight to slots of
 * the tile.
 */
#include "OCInfoPanel.h"

#include "Configuration.h"
#include "DateHelpers.h"
#include "OverlayPictures.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Field labels by field id.
const char *const kFieldLabels[OCInfoPanel::FieldCount] = {
    "lbSiteName", "lbSiteIp",  "lbChannelNum", "lbChannelName", "lbEventType", "lbEventTime",
    "lbLprPlate", "lbLprType", "lbThmAvg",     "lbThmMin",      "lbThmMax",    "lbEnvTemp",
    "lbEnvHum",   "lbEnvTvoc", "lbEnvCo2",     "lbEnvPm2",      "lbEnvPm10",   "lbGpsLat",
    "lbGpsLng",   "lbCamIp",   "lbCpu",        "lbMemory",      "lbDisk",      "lbBps",
    "lbCps",      "lbPps",     "lbRtt",        "lbConnectUser"};

// Ids from here up to 27 are the device fields, beginning with "lbCamIp" in kFieldLabels.
// Inserting a field before it shifts this value and the ids written out in setupUi, showEvent and
// slotDeviceDetailOpen.
const int kFirstDeviceField = 19;
// White marks a device value that still has its initial text, yellow one that setField has
// written. A new style sheet replaces the label's old one completely, so both strings have to
// carry the font size.
const char kDeviceLabelStyle[] = "color:white; font-size:20px;";
const char kWrittenDeviceLabelStyle[] = "color:yellow;font-size:20px;";

// A caption (translated when the form is built) and its field label, one
// row of a grid.
struct Row {
    // Object name of the caption label, by which a style sheet can select it.
    const char *captionName;
    // Untranslated source text. The pointer is kept in m_captions for later language switches, so
    // it has to be a string literal or something else that outlives the panel.
    const char *caption;
    // Index into kFieldLabels and m_fieldLabels, 0 to 27; it is used without a range check.
    int field;
};

// Matches the word anywhere in the edition string and is case-sensitive, so "dorvo" does not match
// "Dorvo".
bool editionHas(const char *word)
{
    return g_configuration.editionString().contains(QLatin1String(word));
}

} // namespace

// The order matters: setupUi creates the widgets that the connections, the first layout and
// choosePictures rely on. Without a tile the panel still works, but its close and end buttons are
// connected to nothing.
OCInfoPanel::OCInfoPanel(QWidget *tile)
    : QWidget(tile)
{
    setupUi();
    setStyleSheet(g_configuration.styleSheet);
    m_relayNumber = 0;
    m_popupMode = false;
    m_firstEventPending = true;

    connect(m_pbPlayEvent, SIGNAL(clicked()), this, SLOT(slotGotoPlay()));
    connect(m_pbExpand, SIGNAL(clicked(bool)), this, SLOT(slotExpandInfo(bool)));
    if (tile) {
        // The tile is known here just as a QWidget, so its slots are named as text and looked up
        // at run time. Renaming slotCloseClicked() or slotInfoClicked(bool) in the tile still
        // compiles, but the button then stops working with no more than a run-time warning.
        connect(m_pbEndEvent, SIGNAL(clicked()), tile, SLOT(slotCloseClicked()));
        // This button is not checkable, so a click passes false to the tile.
        connect(m_pbClose, SIGNAL(clicked(bool)), tile, SLOT(slotInfoClicked(bool)));
    }
    connect(m_pbDeviceDetail, SIGNAL(clicked()), this, SLOT(slotDeviceDetailOpen()));
    // The panel listens to its own signal, so emitting it is enough to switch sections. With Qt's
    // default connection type, an emission from another thread is queued and the widgets are still
    // changed in the panel's own thread.
    connect(this, SIGNAL(signalLiveStreamInfoPanel(int)), this, SLOT(slotLiveStreamInfoPanel(int)));

    applyInformationLayout();
    // Neither layout method shows or hides this row, so the explicit hide here lasts even when the
    // surrounding button group is shown.
    m_wgRelay->hide();
    choosePictures();
}

// Builds the form from top to bottom in the numbered steps below. The lambdas do more than create
// widgets: fieldLabel fills m_fieldLabels and grid fills m_captions, which setField and
// retranslateUi depend on later. Each widget gets a parent or a layout that belongs to one, so Qt
// deletes them with the panel.
void OCInfoPanel::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OCInfoPanel"));
    setWindowTitle(QStringLiteral("Form"));
    resize(260, 916);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    setMinimumSize(260, 50);
    // No upper width: the tile sizes the panel to its contents, and a long
    // site name or recording path is shown whole, not cut at 400 pixels.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setMouseTracking(true);
    setLayoutDirection(Qt::LeftToRight);

    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("wgInfoPanelBK"));
    background->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    background->setMinimumSize(260, 0);
    background->setMouseTracking(true);
    outer->addWidget(background);
    // This stretchable spacer takes up spare width on the right, which keeps the background widget
    // at the left edge at its own width.
    outer->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *column = new QVBoxLayout(background);
    column->setObjectName(QStringLiteral("verticalLayout_3"));
    column->setSpacing(0);
    QMargins margins = column->contentsMargins();
    margins.setTop(0);
    column->setContentsMargins(margins);

    auto named = [](QObject *object, const char *name) { object->setObjectName(QLatin1String(name)); };
    auto button = [&](QWidget *parent, const char *name, const QString &text, const char *icon) {
        auto *b = new QPushButton(text, parent);
        named(b, name);
        b->setIcon(overlayIcon(QLatin1String(icon)));
        return b;
    };
    // Registers the label under its field id. An id that no call passes here would leave a null
    // pointer in m_fieldLabels, and setField would crash on it.
    auto fieldLabel = [&](QWidget *parent, int field) {
        auto *label = new QLabel(parent);
        named(label, kFieldLabels[field]);
        m_fieldLabels[field] = label;
        return label;
    };
    // Installs a two-column grid on `parent`, caption on the left and value on the right, one line
    // per row. A widget can hold a single layout, so call it once per parent. The layout is
    // returned so that the caller can adjust margins or column stretch.
    auto grid = [&](QWidget *parent, const char *name, std::initializer_list<Row> rows,
                    const char *labelStyle) {
        auto *layout = new QGridLayout(parent);
        named(layout, name);
        int r = 0;
        for (const Row &row : rows) {
            auto *caption = new QLabel(tr(row.caption), parent);
            named(caption, row.captionName);
            // The label is stored with its source text, not the translated one, because tr() needs
            // the source text again at each language switch.
            m_captions.emplace_back(caption, row.caption);
            caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            QLabel *value = fieldLabel(parent, row.field);
            if (labelStyle) {
                caption->setStyleSheet(QLatin1String(labelStyle));
                value->setStyleSheet(QLatin1String(labelStyle));
            }
            layout->addWidget(caption, r, 0);
            layout->addWidget(value, r, 1);
            ++r;
        }
        return layout;
    };

    // 1. Title and close button.
    auto *titleRow = new QHBoxLayout();
    named(titleRow, "horizontalLayout_2");
    m_lbEventTitle = new QLabel(tr("Information"), background);
    named(m_lbEventTitle, "lbEventTitle");
    titleRow->addWidget(m_lbEventTitle);
    titleRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pbClose = button(background, "pbClose", QString(), ":/ORVA/images/screenmenu/bt_vod_close_p_16.png");
    m_pbClose->setMinimumSize(16, 16);
    m_pbClose->setMaximumSize(24, 24);
    m_pbClose->setIconSize(QSize(16, 16));
    titleRow->addWidget(m_pbClose);
    column->addLayout(titleRow);

    // 2. Event buttons.
    m_gbButtons = new QGroupBox(background);
    named(m_gbButtons, "gbButtons");
    m_gbButtons->setMouseTracking(true);
    auto *buttons = new QVBoxLayout(m_gbButtons);
    named(buttons, "verticalLayout_2");
    buttons->setSpacing(6);
    m_pbPlayEvent = button(m_gbButtons, "pbPlayEvent", tr("Play Event"), ":/ORVA/images/btn_play/bt_play_p_32.png");
    m_pbPlayEvent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_pbPlayEvent->setMouseTracking(true);
    m_pbPlayEvent->setIconSize(QSize(16, 16));
    m_pbEndEvent = button(m_gbButtons, "pbEndEvent", tr("End Event"), ":/ORVA/images/btn_check_p.png");
    m_pbEndEvent->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_pbEndEvent->setFlat(false);
    m_pbEndEvent->setIconSize(QSize(16, 16));
    m_wgRelay = new QWidget(m_gbButtons);
    named(m_wgRelay, "wgRelay");
    auto *relayRow = new QHBoxLayout(m_wgRelay);
    named(relayRow, "horizontalLayout_3");
    relayRow->setContentsMargins(0, 0, 0, 0);
    m_pbRelayOn = button(m_wgRelay, "pbRelayOn", tr("Relay On"), ":/ORVA/images/status/icon_device_alarm_16x.png");
    m_pbRelayOff = button(m_wgRelay, "pbRelayOff", tr("Relay Off"), ":/ORVA/images/status/icon_device_alarm_off_16x.png");
    relayRow->addWidget(m_pbRelayOn);
    relayRow->addWidget(m_pbRelayOff);
    m_pbExpand = button(m_gbButtons, "pbExpand", tr("Expand Information"), ":/ORVA/images/arrow.png");
    m_pbExpand->setCheckable(true);
    m_pbExpand->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    buttons->addWidget(m_pbPlayEvent);
    buttons->addWidget(m_pbEndEvent);
    buttons->addWidget(m_wgRelay);
    buttons->addWidget(m_pbExpand);
    column->addWidget(m_gbButtons);

    // 3. Channel information.
    m_gbChannelInformation = new QGroupBox(tr("Channel Information"), background);
    named(m_gbChannelInformation, "gbChannelInformation");
    m_gbChannelInformation->setMouseTracking(true);
    QGridLayout *channelGrid = grid(m_gbChannelInformation, "gridLayout",
                                    {{"label", QT_TRANSLATE_NOOP("OCInfoPanel", "Site Name :"), 0},
                                     {"label_2", QT_TRANSLATE_NOOP("OCInfoPanel", "Site IP :"), 1},
                                     {"label_3", QT_TRANSLATE_NOOP("OCInfoPanel", "Channel Number :"), 2},
                                     {"label_4", QT_TRANSLATE_NOOP("OCInfoPanel", "Channel Name :"), 3}},
                                    nullptr);
    QMargins channelMargins = channelGrid->contentsMargins();
    channelMargins.setTop(9);
    channelGrid->setContentsMargins(channelMargins);
    channelGrid->setColumnStretch(0, 1);
    column->addWidget(m_gbChannelInformation);

    // 4.
    column->addItem(new QSpacerItem(20, 7, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // 5. Event type and time.
    m_gbEventInformation = new QGroupBox(tr("First Event Information"), background);
    named(m_gbEventInformation, "gbEventInformation");
    QGridLayout *eventGrid = grid(m_gbEventInformation, "gridLayout_3",
                                  {{"label_17", QT_TRANSLATE_NOOP("OCInfoPanel", "Event Type :"), 4}, {"label_18", QT_TRANSLATE_NOOP("OCInfoPanel", "Event Time :"), 5}},
                                  nullptr);
    eventGrid->setColumnStretch(0, 1);
    eventGrid->setColumnStretch(1, 2);
    column->addWidget(m_gbEventInformation);

    // 6. Live-stream sections.
    m_gbLiveStreamInformation = new QGroupBox(tr("Live Stream Information"), background);
    named(m_gbLiveStreamInformation, "gbLiveStreamInformation");
    auto *liveColumn = new QVBoxLayout(m_gbLiveStreamInformation);
    named(liveColumn, "verticalLayout");
    // The index decides when the section is visible: slotLiveStreamInfoPanel shows index kind - 3,
    // so the order of the four calls below must match the kinds 3 to 6.
    auto section = [&](int index, const char *name, const char *gridName, std::initializer_list<Row> rows) {
        auto *widget = new QWidget(m_gbLiveStreamInformation);
        named(widget, name);
        grid(widget, gridName, rows, nullptr)->setContentsMargins(0, 0, 0, 0);
        liveColumn->addWidget(widget);
        m_liveSections[index] = widget;
    };
    section(0, "wgLprInfo", "gridLayout_9", {{"label_16", QT_TRANSLATE_NOOP("OCInfoPanel", "Plate : "), 6}, {"label_27", QT_TRANSLATE_NOOP("OCInfoPanel", "Type :"), 7}});
    section(1, "wgThmInfo", "gridLayout_8",
            {{"label_10", QT_TRANSLATE_NOOP("OCInfoPanel", "Thermal AVG : "), 8}, {"label_21", QT_TRANSLATE_NOOP("OCInfoPanel", "Thermal MIN : "), 9}, {"label_23", QT_TRANSLATE_NOOP("OCInfoPanel", "Thermal MAX : "), 10}});
    section(2, "wgEnvInfo", "gridLayout_2",
            {{"label_12", QT_TRANSLATE_NOOP("OCInfoPanel", "Temperature"), 11}, {"label_9", QT_TRANSLATE_NOOP("OCInfoPanel", "Humidity :"), 12}, {"label_13", QT_TRANSLATE_NOOP("OCInfoPanel", "Tvoc"), 13},
             {"label_22", QT_TRANSLATE_NOOP("OCInfoPanel", "CO2 :"), 14}, {"label_24", QT_TRANSLATE_NOOP("OCInfoPanel", "PM2.5 :"), 15}, {"label_26", QT_TRANSLATE_NOOP("OCInfoPanel", "PM10 :"), 16}});
    section(3, "wgGpsInfo", "gridLayout_10", {{"label_25", QT_TRANSLATE_NOOP("OCInfoPanel", "Latitude : "), 17}, {"label_29", QT_TRANSLATE_NOOP("OCInfoPanel", "Longitude :"), 18}});
    column->addWidget(m_gbLiveStreamInformation);

    // 7. Device status (one edition only).
    m_wgDorvo = new QWidget(background);
    named(m_wgDorvo, "wgDorvo");
    auto *dorvoColumn = new QVBoxLayout(m_wgDorvo);
    named(dorvoColumn, "verticalLayout_4");
    dorvoColumn->setContentsMargins(0, 0, 0, 0);
    auto *deviceGroup = m_gbDeviceStatus = new QGroupBox(tr("Device Status"), m_wgDorvo);
    named(deviceGroup, "groupBox");
    deviceGroup->setStyleSheet(QString());
    auto *deviceGrid = new QGridLayout(deviceGroup);
    named(deviceGrid, "gridLayout_5");
    // This caption is created without the grid helper and is therefore missing from m_captions;
    // retranslateUi sets it by name through m_lbIpAddress.
    auto *ipCaption = m_lbIpAddress = new QLabel(tr("IP Address :"), deviceGroup);
    named(ipCaption, "label_6");
    ipCaption->setStyleSheet(QLatin1String(kDeviceLabelStyle));
    fieldLabel(deviceGroup, 19)->setStyleSheet(QLatin1String(kDeviceLabelStyle));
    deviceGrid->addWidget(ipCaption, 0, 0);
    deviceGrid->addWidget(m_fieldLabels[19], 0, 1);
    // CPU, memory and disk sit in a widget of their own, so applyInformationLayout can hide these
    // three rows and leave the IP address visible above them.
    m_wgOnDeviceStatus = new QWidget(deviceGroup);
    named(m_wgOnDeviceStatus, "wgOnDeviceStatus");
    m_wgOnDeviceStatus->setStyleSheet(QStringLiteral("background-color: transparent;"));
    grid(m_wgOnDeviceStatus, "gridLayout_7",
         {{"label_5", QT_TRANSLATE_NOOP("OCInfoPanel", "CPU :"), 20}, {"label_7", QT_TRANSLATE_NOOP("OCInfoPanel", "Memory :"), 21}, {"label_8", QT_TRANSLATE_NOOP("OCInfoPanel", "Disk :"), 22}},
         kDeviceLabelStyle)
        ->setContentsMargins(0, 0, 0, 0);
    // Row 1 across both columns, below the caption and value of the IP address.
    deviceGrid->addWidget(m_wgOnDeviceStatus, 1, 0, 1, 2);
    auto *networkGroup = m_gbNetworkStatus = new QGroupBox(tr("Network Status"), m_wgDorvo);
    named(networkGroup, "groupBox_2");
    grid(networkGroup, "gridLayout_6",
         {{"label_11", QT_TRANSLATE_NOOP("OCInfoPanel", "BPS : "), 23}, {"label_14", QT_TRANSLATE_NOOP("OCInfoPanel", "CPS :"), 24}, {"label_15", QT_TRANSLATE_NOOP("OCInfoPanel", "PPS :"), 25},
          {"label_19", QT_TRANSLATE_NOOP("OCInfoPanel", "RTT :"), 26}, {"label_20", QT_TRANSLATE_NOOP("OCInfoPanel", "Connected : "), 27}},
         kDeviceLabelStyle);
    m_pbDeviceDetail = button(m_wgDorvo, "pbDeviceDetail", tr("View Device Details"),
                              ":/ORVA/images/button_white/btn_detail_white.png");
    dorvoColumn->addWidget(deviceGroup);
    dorvoColumn->addWidget(networkGroup);
    dorvoColumn->addWidget(m_pbDeviceDetail);
    column->addWidget(m_wgDorvo, 1);

    // Initial texts of the device fields; the panel's own copies start empty
    // like every other field.
    const std::pair<int, const char *> initial[] = {{20, "0%"},    {21, "0MB/0MB"}, {22, "0MB/0MB"},
                                                    {23, "0Mbps"}, {24, "0"},       {25, "0"},
                                                    {26, "0"},     {27, "0"}};
    // Writes to the labels directly and not through setField, so the style stays white and
    // m_fields stays empty. A first setField(20, "0%") therefore still counts as a change and
    // turns the label yellow.
    for (const auto &value : initial)
        m_fieldLabels[value.first]->setText(QLatin1String(value.second));
}

// Sets the words again without touching the field values. The title depends on the mode, so its
// two texts must stay the same as those in applyInformationLayout and applyPopupLayout. A newly
// added button or group title needs a line here, while a caption made by the grid helper is
// covered by the loop.
void OCInfoPanel::retranslateUi()
{
    m_lbEventTitle->setText(m_popupMode ? tr("Smart Event Popup") : tr("Information"));
    m_pbPlayEvent->setText(tr("Play Event"));
    m_pbEndEvent->setText(tr("End Event"));
    m_pbRelayOn->setText(tr("Relay On"));
    m_pbRelayOff->setText(tr("Relay Off"));
    m_pbExpand->setText(tr("Expand Information"));
    m_gbChannelInformation->setTitle(tr("Channel Information"));
    m_gbEventInformation->setTitle(tr("First Event Information"));
    m_gbLiveStreamInformation->setTitle(tr("Live Stream Information"));
    m_gbDeviceStatus->setTitle(tr("Device Status"));
    m_lbIpAddress->setText(tr("IP Address :"));
    m_gbNetworkStatus->setTitle(tr("Network Status"));
    m_pbDeviceDetail->setText(tr("View Device Details"));
    for (const auto &caption : m_captions)
        caption.first->setText(tr(caption.second));
    // Longer words widen the panel; the tile places it again on the layout request.
    adjustSize();
}

// Qt sends LanguageChange to widgets when a translator is installed or removed. The base class is
// still called for this and other event types.
void OCInfoPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Replaces the fixed icons that setupUi gave these three buttons with the ones overlayPicturePath
// selects. The paths here are relative, without the ":/ORVA/images/" prefix used in setupUi.
void OCInfoPanel::choosePictures()
{
    m_pbClose->setIcon(overlayIcon(overlayPicturePath(QStringLiteral("screenmenu/bt_vod_close_p_16.png"))));
    m_pbPlayEvent->setIcon(overlayIcon(overlayPicturePath(QStringLiteral("btn_play/bt_play_p_32.png"))));
    m_pbEndEvent->setIcon(overlayIcon(overlayPicturePath(QStringLiteral("btn_check_p.png"))));
}

void OCInfoPanel::setField(int id, const QString &text)
{
    // The range is tested before the array is read, so a bad id touches nothing. Skipping an
    // unchanged text saves a label update and a style sheet change when the same value arrives
    // repeatedly.
    if (id < 0 || id >= FieldCount || m_fields[id] == text)
        return;
    m_fields[id] = text;
    m_fieldLabels[id]->setText(text);
    if (id >= kFirstDeviceField)
        m_fieldLabels[id]->setStyleSheet(QLatin1String(kWrittenDeviceLabelStyle));
}

QString OCInfoPanel::field(int id) const
{
    return id >= 0 && id < FieldCount ? m_fields[id] : QString();
}

// Starts from a fixed set of visible groups, whatever was shown before, then adjusts it for the
// "dorvo" edition. There the device widget appears and the channel group goes away unless
// `keepChannelGroup` is set; in other editions the flag has no effect.
void OCInfoPanel::applyInformationLayout(bool keepChannelGroup)
{
    m_popupMode = false;
    m_gbChannelInformation->show();
    m_gbLiveStreamInformation->hide();
    m_gbEventInformation->hide();
    m_gbButtons->hide();
    // setChecked does not emit clicked, so slotExpandInfo does not run. That is why the
    // live-stream and event groups are hidden explicitly above.
    m_pbExpand->setChecked(false);
    m_wgDorvo->hide();
    m_lbEventTitle->setText(tr("Information"));
    if (editionHas("dorvo")) {
        if (!keepChannelGroup)
            m_gbChannelInformation->hide();
        m_wgDorvo->show();
        m_wgOnDeviceStatus->hide();
    }
    adjustSize();
}

// Leaves the title and the button group, with the details collapsed until "Expand Information" is
// clicked. It does not make the panel itself visible; setShown does that.
void OCInfoPanel::applyPopupLayout()
{
    m_popupMode = true;
    m_gbChannelInformation->hide();
    m_gbLiveStreamInformation->hide();
    m_gbEventInformation->hide();
    m_gbButtons->show();
    m_pbExpand->setChecked(false);
    m_wgDorvo->hide();
    m_lbEventTitle->setText(tr("Smart Event Popup"));
    adjustSize();
}

void OCInfoPanel::showEvent(const QDateTime &time, const QString &type, int relay)
{
    if (!type.isEmpty())
        setField(4, type);
    if (relay != -1)
        m_relayNumber = relay;
    setField(5, time.toString(QStringLiteral("MM/dd/yyyy (hh:mm:ss)")));
    // The first event alone sets the time that "Play Event" starts from; later ones move just
    // m_lastEventTime. With events at 10:00 and 10:05, playback starts at 10:00.
    if (m_firstEventPending) {
        m_firstEventTime = time;
        m_firstEventPending = false;
    }
    m_lastEventTime = time;
    // Applied for each event, so a new one also collapses details the user had expanded.
    applyPopupLayout();
}

// The three outputs are written even when the result is false. Before any event, the time is a
// null QDateTime and the relay number is 0.
bool OCInfoPanel::getEventInfo(QDateTime &time, QString &type, int &relay) const
{
    time = m_lastEventTime;
    type = m_fields[4];
    relay = m_relayNumber;
    return m_popupMode;
}

// Applying the layout again resets the groups, so expanded details are collapsed on hiding as well
// as on showing. The information layout is applied without keeping the channel group, which undoes
// an earlier setMode(2) in the "dorvo" edition.
void OCInfoPanel::setShown(bool show)
{
    if (m_popupMode)
        applyPopupLayout();
    else
        applyInformationLayout();
    setVisible(show);
}

void OCInfoPanel::setMode(int mode)
{
    // For example, 0 calls applyInformationLayout(false) and 2 calls it with true.
    if (mode == 1)
        applyPopupLayout();
    else
        applyInformationLayout(mode != 0);
}

void OCInfoPanel::slotGotoPlay()
{
    // Outside the pop-up there is no event to go to, so playback starts one minute back: at
    // 14:30:00 it asks for 14:29:00. In pop-up mode the stored time of the first event is used
    // unchanged.
    if (!m_popupMode)
        m_firstEventTime = wallClockAsRecorded().addSecs(-60);
    emit signalMousePress();
    emit signalGotoPlay(m_firstEventTime);
}

// Toggles the two groups that applyPopupLayout hides, then fits the panel's size to what is now
// visible.
void OCInfoPanel::slotExpandInfo(bool checked)
{
    m_gbLiveStreamInformation->setVisible(checked);
    m_gbEventInformation->setVisible(checked);
    emit signalMousePress();
    adjustSize();
}

void OCInfoPanel::slotRelayClicked()
{
    emit signalMousePress();
    g_configuration.load();
    const int relay = g_configuration.eventpopupRelayNumber;
    if (sender() == m_pbRelayOn)
        emit signalRelayNumClicked(relay, true);
    else if (sender() == m_pbRelayOff)
        emit signalRelayNumClicked(relay, false);
}

void OCInfoPanel::slotDeviceDetailOpen()
{
    // Sends the stored text of the IP address field, which is empty until setField(19, ...) has
    // been called.
    emit signalDorVoDeviceDetailOpen(m_fields[19]);
}

void OCInfoPanel::slotLiveStreamInfoPanel(int kind)
{
    // Kinds 3 to 6 map to sections 0 to 3 and exactly one stays visible: kind 5 gives index 2, the
    // environment values. Another kind leaves the sections as they were and just shows the group.
    if (kind >= 3 && kind <= 6)
        for (int i = 0; i < 4; ++i)
            m_liveSections[i]->setVisible(i == kind - 3);
    m_gbLiveStreamInformation->show();
}
