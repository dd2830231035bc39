#pragma once
// The overlay the grid hangs on a cell to draw attention to its tile: pulsing
// rounded rings around the tile for a few seconds (event alarm), or a large
// caption over it (for example "Video Loss").

#include <QFont>
#include <QPen>
#include <QString>
#include <QTimer>
#include <QWidget>

class IDPWidget;
class IGridHost;

class CircleWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CircleWidget(QWidget *parent = nullptr);
    ~CircleWidget() override;

    // Who answers for the followed tile's geometry.
    void setHost(IGridHost *host) { this->host = host; }

    // Stores the flag; the timer stops and, when on, starts again with 200 ms.
    void setRunning(bool on);
    void setAntialiased(bool on) { antialiased = on; }
    void setDuration(int ms) { durationMs = ms; }
    // Caption mode and running both become captionMode; does not start the timer.
    void setCaption(bool captionMode, const QString &text);
    // Follows the tile held in *tileSlot (a cell's tile pointer); a null or
    // empty slot keeps the one followed. Closes the overlay when no tile is left.
    void followTile(IDPWidget **tileSlot);
    // Hides, stops and resets the overlay, then emits signalCloseCircleWidget.
    void closeRing();
    // closeRing without the signal: the overlay stays with its owner.
    void stopAndReset();

    bool isRunning() const { return running; }
    bool isCaptionMode() const { return captionMode; }
    bool isAntialiased() const { return antialiased; }
    bool isTimerActive() const { return timer.isActive(); }
    QString captionText() const { return caption; }
    int currentPhase() const { return phase; }
    int tickCount() const { return ticks; }
    int duration() const { return durationMs; }

    // Interval of the animation timer, and what each tick counts against the duration.
    static const int tickIntervalMs;
    static const int tickCostMs;

    // The ring's geometry around a tile rectangle (grown by 40 pixels across its
    // short side and in proportion along its long side).
    static QRect ringGeometry(const QRect &tile);
    // Ring colour for EVENTALARM_COLOR, ring offset (100, 120, 140) and alpha.
    static QColor ringColor(int colorSetting, int offset, int alpha);
    static QColor captionColor(int colorSetting);
    static QFont captionFont(int overlayWidth);

signals:
    void signalCloseCircleWidget(CircleWidget *_circleWidget);

public slots:
    void nextAnimationFrame();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    IDPWidget **tileSlot = nullptr;
    IGridHost *host = nullptr;
    QTimer timer;
    bool running = false;
    bool antialiased = false;
    bool captionMode = false;
    QString caption;
    int phase = 0;
    int ticks = 0;
    int durationMs = 3000;
    QPen captionPen;
};
