#pragma once
// The row of playback buttons at the bottom of a playback tile. It has no
// logic of its own: its buttons are wired straight to the tile's signals
// (signalBack10Sec, signalRW, signalBFrame, signalFFrame, signalFF,
// signalFwd10Sec, signalVideoRec) and slots (slotPlayback(bool),
// slotCaptureClicked(), slotZoomClicked(bool)); the tile drives its icons
// and check states.

#include <QWidget>

class QPushButton;

class OCScreenMenuSub : public QWidget
{
    Q_OBJECT

public:
    explicit OCScreenMenuSub(QWidget *parent);

    // (0, 0) gives a square of the bar's smaller side, narrowed so that each
    // shown button holds its icon beside the others; on a narrow bar the
    // least used buttons are left out first. It then follows every resize.
    void setButtonIconSize(QSize size);
    // Shown only while the tile asks for it and the bar fits.
    void setShown(bool shown, bool fits);
    // The play button shows pause while playing (it is not checkable, so its
    // click always reports false).
    void setPlaying(bool playing);
    void setRecordChecked(bool on);
    void setZoomChecked(bool on);

signals:
    void signalMouseMove(QMouseEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    // Shows as many buttons as the width holds; returns how many.
    int fitButtons();

    bool m_iconSizeFollowsBar = false;
    bool m_playing = false; // the play button's tip says pause

    QWidget *m_background = nullptr;
    QPushButton *m_pbSubBack10sec = nullptr, *m_pbSubBackFast = nullptr,
                *m_pbSubBackFrame = nullptr, *m_pbSubPlay = nullptr, *m_pbSubFwdFrame = nullptr,
                *m_pbSubFwdFast = nullptr, *m_pbSubFwd10sec = nullptr, *m_pbSubZoom = nullptr,
                *m_pbSubExportImage = nullptr, *m_pbSubExportVideo = nullptr;
};
