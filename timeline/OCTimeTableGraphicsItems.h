#pragma once
// Scene items of the scale view that carry a tick's time and can be animated.

#include <QBrush>
#include <QDateTime>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QObject>

// A tick line; its geometry and opacity are animation properties.
class OCTimeTableGraphicsLineItem : public QObject, public QGraphicsLineItem
{
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
    Q_PROPERTY(QLineF geometry READ line WRITE setGeometry)

public:
    explicit OCTimeTableGraphicsLineItem(QGraphicsItem *parent = nullptr);

    void setTime(const QDateTime &time) { m_time = time; }
    QDateTime time() const { return m_time; }

public slots:
    void setOpacity(double value) { QGraphicsLineItem::setOpacity(value); }
    void setGeometry(QLineF value) { setLine(value); }

private:
    QDateTime m_time;
};

// A tick label or a date band's text; "appear" fades it in and "pos" moves
// it. Plain text only: a rebuild makes dozens of these on every scroll step,
// and a rich-text document per label would cost more than painting the view.
// Like a text item it keeps a margin of 4 pixels around the text.
class OCTimeTableGraphicsTextItem : public QObject, public QGraphicsSimpleTextItem
{
    Q_OBJECT
    Q_PROPERTY(double appear READ opacity WRITE setAppear)
    Q_PROPERTY(QPointF pos READ pos WRITE setPos)

public:
    static constexpr double kMargin = 4;

    explicit OCTimeTableGraphicsTextItem(QGraphicsItem *parent = nullptr);

    void setTime(const QDateTime &time) { m_time = time; }
    QDateTime time() const { return m_time; }
    // "Arial" at a pixel size, weight 75 when bold, else 50.
    void setLabelFont(int pixelSize, bool bold);
    void setPlainText(const QString &text) { setText(text); }
    QString toPlainText() const { return text(); }
    void setDefaultTextColor(const QColor &colour) { setBrush(colour); }
    QColor defaultTextColor() const { return brush().color(); }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void setAppear(double value) { setOpacity(value); }

private:
    QDateTime m_time;
};

// A rectangle whose geometry can be animated.
class OCTimeTableGraphicsRectItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
    Q_PROPERTY(QRectF geometry READ rect WRITE setGeometry)

public:
    explicit OCTimeTableGraphicsRectItem(QGraphicsItem *parent = nullptr) : QGraphicsRectItem(parent) {}

public slots:
    void setGeometry(QRectF value) { setRect(value); }
};
