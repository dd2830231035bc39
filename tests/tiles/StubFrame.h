/*
 * Slot calls are turned into short texts, the slot's name with some of its arguments, and appended
 * to the receiving object's `calls` in order of arrival. A test clears the list, drives a tile and
 * compares the whole list, which checks order, number and arguments at once. Frame and main window
 * keep separate lists, so the order between the two is not recorded. Values that text would lose,
 * such as event data, the closed tile and PTZ codes, are kept in typed members beside it.
 */
#pragma once
// Stand-ins for the display frame and the main window as the tiles see
// them: widgets with the receiving slots of the exact signatures, each
// recording its calls.

#include "IDPWidget.h"

#include <QDateTime>
#include <QPoint>
#include <QRegularExpression>
#include <QStringList>
#include <QWidget>

class StubFrame : public QWidget
{
    Q_OBJECT

public:
    explicit StubFrame(QWidget *parent = nullptr) : QWidget(parent) {}

    QStringList calls;
    QList<IDP_AI_DATA> events;
    // Holds only the newest point; earlier ones remain as text in `calls`.
    QPoint lastResizePoint;
    // Counts the calls of one slot whatever their arguments. The word boundary keeps
    // "slotWidgetEnd" from matching "slotWidgetEndOfData(1)". The name becomes part of a regular
    // expression, so it should hold no special characters.
    int count(const QString &name) const { return calls.filter(QRegularExpression("^" + name + "\\b")).size(); }

public slots:
    void slotDPWidgetResized(QPoint pt, IDPWidget *)
    {
        lastResizePoint = pt;
        calls << QStringLiteral("slotDPWidgetResized(%1,%2)").arg(pt.x()).arg(pt.y());
    }
    // arg() writes a bool as a number, so expected texts hold 1 or 0 and not true or false.
    void slotDPWidgetShowHide(bool isShow, IDPWidget *) { calls << QStringLiteral("slotDPWidgetShowHide(%1)").arg(isShow); }
    void slotDoubleClickOnView(IDPWidget *) { calls << QStringLiteral("slotDoubleClickOnView"); }
    void slotWidgetMousePress(IDPWidget *, bool multi, bool right)
    {
        calls << QStringLiteral("slotWidgetMousePress(%1,%2)").arg(multi).arg(right);
    }
    void slotWidgetMouseRelease(IDPWidget *, bool multi) { calls << QStringLiteral("slotWidgetMouseRelease(%1)").arg(multi); }
    void slotWidgetEnterEvent(IDPWidget *, QEvent *) { calls << QStringLiteral("slotWidgetEnterEvent"); }
    void slotWidgetLeaveEvent(IDPWidget *, QEvent *) { calls << QStringLiteral("slotWidgetLeaveEvent"); }
    void slotWidgetEndOfData(IDPWidget *, bool isEOF) { calls << QStringLiteral("slotWidgetEndOfData(%1)").arg(isEOF); }
    void slotChannelFuncClicked(IDPWidget *, int funcIndex, bool onOff)
    {
        calls << QStringLiteral("slotChannelFuncClicked(%1,%2)").arg(funcIndex).arg(onOff);
    }
    void slotDPWidgetEvent(IDP_AI_DATA data)
    {
        // Kept whole because the text below carries only the type.
        events << data;
        calls << QStringLiteral("slotDPWidgetEvent(%1)").arg(data.type);
    }
    void slotChangeChannelGrid(IDPWidget *, QString gridArray) { calls << QStringLiteral("slotChangeChannelGrid(%1)").arg(gridArray); }
    void slotCloseClicked(IDPWidget *widget)
    {
        calls << QStringLiteral("slotCloseClicked");
        closed = widget;
    }

public:
    // The tile from the latest close request, null until one arrives. It is stored only for
    // comparison and is not owned.
    IDPWidget *closed = nullptr;
};

// The main window has no slotPtzControl, slotRelayClicked or
// slotDorVoDeviceDetailOpen.
class StubMainWindow : public QWidget
{
    Q_OBJECT

public:
    QStringList calls;

public slots:
    void slotPBRW() { calls << QStringLiteral("slotPBRW"); }
    void slotPBBFrame() { calls << QStringLiteral("slotPBBFrame"); }
    void slotPBPauseContinue() { calls << QStringLiteral("slotPBPauseContinue"); }
    void slotPBFFrame() { calls << QStringLiteral("slotPBFFrame"); }
    void slotPBFW() { calls << QStringLiteral("slotPBFW"); }
    void slotPBBack10Sec() { calls << QStringLiteral("slotPBBack10Sec"); }
    void slotPBFwd10Sec() { calls << QStringLiteral("slotPBFwd10Sec"); }
    void slotChannelExport() { calls << QStringLiteral("slotChannelExport"); }
    void slotPrintClicked(QWidget *, IDPWidget *) { calls << QStringLiteral("slotPrintClicked"); }
    void slotCaptureClicked(QWidget *, IDPWidget *) { calls << QStringLiteral("slotCaptureClicked"); }
    // The requested time is dropped, so the list shows only that the call came.
    void slotPBGotoPlay(QDateTime) { calls << QStringLiteral("slotPBGotoPlay"); }
};

// A main window that does have the PTZ receiver, to see the codes arrive.
class PtzMainWindow : public StubMainWindow
{
    Q_OBJECT

public:
    // Channel and command code in order of arrival. The code is stored as an int so that tests can
    // compare it with plain numbers, as in (4, 16).
    QList<QPair<int, int>> commands;

public slots:
    void slotPtzControl(int channel, PTZCMD::CMD command) { commands << qMakePair(channel, int(command)); }
};
