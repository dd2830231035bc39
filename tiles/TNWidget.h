#pragma once
// The reduced painter tile made for display type 2: the painter tile without
// a selection grid, overlay pictures, banner, popup mode or enter delay; its
// area editor has no parent and is never shown. Its PTZ pad zoom directions
// are not translated.

#include "NDWidget.h"

#include <memory>

class TNWidget : public NDWidget
{
    Q_OBJECT

public:
    TNWidget(QWidget *mainWindow, QWidget *frame, IDPWidget::DISPLAY_TYPE type, int layoutMode, int channelCount);
    ~TNWidget() override;

    DragRectWidget *getDragRectWidget() override { return m_ownAreaEditor.get(); }

public slots:
    void slotPtzSignal(int direction, int speed, bool press) override;
    void slotPTZClicked(bool checked) override;
    void slotAnalysisClicked(bool) override {}
    void slotSelectionAreaClicked(bool, bool = false) override {}
    void slotRW();
    void slotBFrame();
    void slotPlayback(bool checked);
    void slotFFrame();
    void slotFF();

public:
    void setBottomText(int item, QString text) override;
    void setBarColor(QColor color) override;
    void setBottomBarColor(QColor color) override;
    void requestShow() override;
    void requestHide() override;
    void toggleTopButtonRow() override;
    void showEventPopup(EVENT_POPUP_INFO info) override;
    // Every record is an ordinary picture: no overlay pictures, no motion.
    int pushVideo(PUSHVIDEO *video) override;
    // Only the flag: the reduced tile keeps no event start time.
    void setEventState(bool on) override { m_reducedEventState = on; }
    bool getEventState() const { return m_reducedEventState; }
    // An existing pad is kept; a new one goes into a row of its own.
    void createPtzPanel(QBoxLayout *layout) override;

protected:
    void enterEvent(QEvent *event) override;
    void paintEventHighlight(QPainter &) override {}
    void paintBars(QPainter &painter) override;
    void placeAreaEditor(bool) override {}
    void showSelectionGrid(const QString &) override {}
    void placeSelectionGrid(bool, const QString &) override {}
    QString hideSelectionGrid() override { return QString(); }
    bool noPictureStep() override;
    void repaintAfterTick() override { update(); }

private:
    std::unique_ptr<DragRectWidget> m_ownAreaEditor;
    bool m_reducedEventState = false;
};
