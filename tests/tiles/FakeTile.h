#pragma once
// A stand-in for a video tile: the signals and slots the overlays connect to
// by name, each recorded as it fires, and a paint handler that draws a
// picture and then the bars, as the tiles do.

#include <QStringList>
#include <QWidget>

class OCScreenBottomMenu;
class OCScreenMenu;

class FakeTile : public QWidget
{
    Q_OBJECT

public:
    explicit FakeTile(QWidget *parent = nullptr);

    // Adds a top bar as the tiles hold it: top right in a vertical layout.
    OCScreenMenu *addTopBar();

    QStringList calls;
    OCScreenMenu *topBar = nullptr;
    OCScreenBottomMenu *bottomBar = nullptr;
    int pressesReceived = 0;

signals:
    void signalBack10Sec();
    void signalRW();
    void signalBFrame();
    void signalFFrame();
    void signalFF();
    void signalFwd10Sec();
    void signalVideoRec();

public slots:
    void slotPlayback(bool on) { record("slotPlayback", on); }
    void slotCaptureClicked() { calls << QStringLiteral("slotCaptureClicked"); }
    void slotPrintClicked() { calls << QStringLiteral("slotPrintClicked"); }
    void slotZoomClicked(bool on) { record("slotZoomClicked", on); }
    void slotPTZClicked(bool on) { record("slotPTZClicked", on); }
    void slotAnalysisClicked(bool on) { record("slotAnalysisClicked", on); }
    void slotSelectionAreaClicked(bool on) { record("slotSelectionAreaClicked", on); }
    void slotInfoClicked(bool on) { record("slotInfoClicked", on); }
    void slotCloseClicked() { calls << QStringLiteral("slotCloseClicked"); }
    void slotDropDownClicked() { calls << QStringLiteral("slotDropDownClicked"); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void record(const char *slot, bool on);
};
