#pragma once
// The information panel a tile shows at its side: the channel's site and
// name, live-stream values when they arrive, and an event pop-up layout
// ("Smart Event Popup") with "Play Event", "End Event" and
// "Expand Information". Its close and end buttons call the tile's
// slotInfoClicked(bool) and slotCloseClicked().

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

class OCInfoPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FieldCount = 28;

    explicit OCInfoPanel(QWidget *tile);

    // Sets a field label when its text changed; the device fields (19..27)
    // turn yellow. Ids outside 0..27 are ignored.
    void setField(int id, const QString &text);
    QString field(int id) const;
    // Shows an event in the pop-up layout; the first event's time is kept for
    // "Play Event". An empty type or a relay of -1 leaves that value alone.
    void showEvent(const QDateTime &time, const QString &type, int relay);
    // The latest event's time and type and the relay number; true in pop-up mode.
    bool getEventInfo(QDateTime &time, QString &type, int &relay) const;
    // Re-applies the current mode's layout, then shows or hides the panel.
    void setShown(bool show);
    // 0 information, 1 pop-up; other values the information layout with the
    // channel group kept.
    void setMode(int mode);

    bool isPopupMode() const { return m_popupMode; }
    QDateTime firstEventTime() const { return m_firstEventTime; }
    QDateTime lastEventTime() const { return m_lastEventTime; }

signals:
    void signalMousePress();
    void signalGotoPlay(QDateTime time);
    void signalRelayNumClicked(int relay, bool on);
    void signalDorVoDeviceDetailOpen(QString address);
    void signalLiveStreamInfoPanel(int kind);

public slots:
    void slotGotoPlay();
    void slotExpandInfo(bool checked);
    void slotRelayClicked();
    void slotDeviceDetailOpen();
    void slotLiveStreamInfoPanel(int kind);

protected:
    // A language switch puts the captions, titles and buttons in the new
    // language at once; the fields hold values, not words.
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void applyInformationLayout(bool keepChannelGroup = false);
    void applyPopupLayout();
    void choosePictures();

    QLabel *m_fieldLabels[FieldCount] = {};
    QString m_fields[FieldCount];
    int m_relayNumber = 0;
    bool m_firstEventPending = true;
    QDateTime m_firstEventTime, m_lastEventTime;
    bool m_popupMode = false;

    QLabel *m_lbEventTitle = nullptr;
    QPushButton *m_pbClose = nullptr, *m_pbPlayEvent = nullptr, *m_pbEndEvent = nullptr,
                *m_pbRelayOn = nullptr, *m_pbRelayOff = nullptr, *m_pbExpand = nullptr,
                *m_pbDeviceDetail = nullptr;
    QGroupBox *m_gbButtons = nullptr, *m_gbChannelInformation = nullptr,
              *m_gbEventInformation = nullptr, *m_gbLiveStreamInformation = nullptr;
    QWidget *m_wgRelay = nullptr, *m_wgDorvo = nullptr, *m_wgOnDeviceStatus = nullptr;
    QWidget *m_liveSections[4] = {}; // number plate, thermal, environment, GPS
    QGroupBox *m_gbDeviceStatus = nullptr, *m_gbNetworkStatus = nullptr;
    QLabel *m_lbIpAddress = nullptr;
    // Each caption with the text it translates.
    std::vector<std::pair<QLabel *, const char *>> m_captions;
};
