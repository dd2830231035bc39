/*
 * Builds the row of playback and tool buttons for a video tile and turns clicks into signals and
 * slots of the parent widget, keeping almost no state of its own. The constructor creates the
 * buttons and connects them; after that the owner pushes state in through the setters, which
 * change looks but do not trigger the clicked connections. Texts are set in one place that also
 * runs on a language change. When the icon size follows the bar, each resize first decides which
 * buttons fit and then shares the width among them.
 */
#include "OCScreenMenuSub.h"

#include "Configuration.h"
#include "OverlayPictures.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>

#include <iterator>

namespace {
const char kBack10Icon[] = ":/ORVA/images/zv/btn_play/bt_rewind10s_nor_128.png";
const char kFwd10Icon[] = ":/ORVA/images/zv/btn_play/bt_fast10s_nor_128.png";
const char kPlayIcon[] = ":/ORVA/images/zv/btn_play/bt_play_nor_128.png";
const char kPauseIcon[] = ":/ORVA/images/zv/btn_play/bt_pause_nor_128.png";
} // namespace

// The buttons must exist before they are connected, so setupUi runs first. The connections are
// looked up by name at run time: a parent lacking one of these signals or slots still compiles,
// and that button then does nothing but log a warning. Without a parent the buttons stay
// unconnected.
OCScreenMenuSub::OCScreenMenuSub(QWidget *parent)
    : QWidget(parent)
{
    setupUi();
    setStyleSheet(g_configuration.styleSheet);
    if (parent) {
        connect(m_pbSubBack10sec, SIGNAL(clicked()), parent, SIGNAL(signalBack10Sec()));
        connect(m_pbSubBackFast, SIGNAL(clicked()), parent, SIGNAL(signalRW()));
        connect(m_pbSubBackFrame, SIGNAL(clicked()), parent, SIGNAL(signalBFrame()));
        connect(m_pbSubPlay, SIGNAL(clicked(bool)), parent, SLOT(slotPlayback(bool)));
        connect(m_pbSubFwdFrame, SIGNAL(clicked()), parent, SIGNAL(signalFFrame()));
        connect(m_pbSubFwdFast, SIGNAL(clicked()), parent, SIGNAL(signalFF()));
        connect(m_pbSubFwd10sec, SIGNAL(clicked()), parent, SIGNAL(signalFwd10Sec()));
        connect(m_pbSubExportImage, SIGNAL(clicked()), parent, SLOT(slotCaptureClicked()));
        connect(m_pbSubZoom, SIGNAL(clicked(bool)), parent, SLOT(slotZoomClicked(bool)));
        connect(m_pbSubExportVideo, SIGNAL(clicked()), parent, SIGNAL(signalVideoRec()));
    }
    // The widget filters its own events, so eventFilter sees each one before the normal handlers
    // do.
    installEventFilter(this);
}

void OCScreenMenuSub::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OCScreenMenuSub"));
    resize(821, 90);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(128, 50);
    // The width is left at Qt's upper limit, while the height stops at 100, the same cap the
    // buttons have.
    setMaximumSize(16777215, 100);
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    setMouseTracking(true);
    setLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_background = new QWidget(this);
    m_background->setObjectName(QStringLiteral("wgMenuSubBK"));
    outer->addWidget(m_background);

    auto *row = new QHBoxLayout(m_background);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // Buttons line up from left to right in the order of these calls. Qt's parent ownership
    // deletes them with the bar. A checkable button flips its own state on a click, and
    // clicked(bool) carries the new state.
    auto addButton = [&](const char *name, const char *icon, bool checkable) {
        auto *button = new QPushButton(m_background);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(24, 24);
        button->setMaximumSize(100, 100);
        button->setIcon(overlayIcon(QLatin1String(icon)));
        button->setIconSize(QSize(128, 128));
        button->setCheckable(checkable);
        button->setFlat(true);
        row->addWidget(button);
        return button;
    };
    // The spacers centre the play buttons and ask for no width of their
    // own: the icon size rule shares the whole width among the buttons, and
    // spacers asking for more would squeeze each button below its picture.
    row->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pbSubBack10sec = addButton("pbSubBack10sec", kBack10Icon, false);
    m_pbSubBackFast = addButton("pbSubBackFast", ":/ORVA/images/zv/btn_play/bt_rewind_nor_128.png", false);
    m_pbSubBackFrame = addButton("pbSubBackFrame", ":/ORVA/images/zv/btn_play/bt_backframe_nor_128.png", false);
    m_pbSubPlay = addButton("pbSubPlay", kPlayIcon, false);
    m_pbSubFwdFrame = addButton("pbSubFwdFrame", ":/ORVA/images/zv/btn_play/bt_forwordframe_nor_128.png", false);
    m_pbSubFwdFast = addButton("pbSubFwdFast", ":/ORVA/images/zv/btn_play/bt_fast_nor_128.png", false);
    m_pbSubFwd10sec = addButton("pbSubFwd10sec", kFwd10Icon, false);
    row->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pbSubZoom = addButton("pbSubZoom", ":/ORVA/images/zv/btn_play/bt_zoom_128.png", true);
    m_pbSubExportImage = addButton("pbSubExportImage", ":/ORVA/images/zv/btn_play/ic_camera_gray_128.png", false);
    m_pbSubExportVideo = addButton("pbSubExportVideo", ":/ORVA/images/zv/btn_play/ic_camera_nor_128.png", true);

    // Needs all ten buttons, as it sets a tip on each of them.
    retranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void OCScreenMenuSub::retranslateUi()
{
    setWindowTitle(tr("OCScreenMenuSub"));
    // The play button's tip depends on m_playing, so a language switch during playback keeps
    // "Pause" instead of falling back to "Play".
    const std::pair<QPushButton *, QString> tips[] = {
        {m_pbSubBack10sec, tr("10sec Ago")},   {m_pbSubBackFast, tr("Rewind Speed")},
        {m_pbSubBackFrame, tr("Back Frame")},  {m_pbSubPlay, m_playing ? tr("Pause") : tr("Play")},
        {m_pbSubFwdFrame, tr("Forward Frame")}, {m_pbSubFwdFast, tr("Fast Speed")},
        {m_pbSubFwd10sec, tr("10sec Later")},  {m_pbSubZoom, tr("D-Zoom")},
        {m_pbSubExportImage, tr("Capture")},   {m_pbSubExportVideo, tr("Recording")},
    };
    for (const auto &tip : tips) {
        tip.first->setToolTip(tip.second);
        tip.first->setText(QString());
    }
    // The jump's length in the timeline's words for seconds ("10 s", "10秒").
    const QString jump = QCoreApplication::translate("ScaleText", "%1s").arg(10);
    // The jump text is part of the icon, so a new language needs new icons and not just new tips.
    m_pbSubBack10sec->setIcon(overlayIconWithText(QLatin1String(kBack10Icon), jump));
    m_pbSubFwd10sec->setIcon(overlayIconWithText(QLatin1String(kFwd10Icon), jump));
    m_pbSubBack10sec->setProperty("jumpText", jump);
    m_pbSubFwd10sec->setProperty("jumpText", jump);
}

namespace {
// The smallest icon worth showing; below it buttons are left out instead.
constexpr int kSmallestIcon = 16;
} // namespace

// Hides buttons from the front of dropOrder until the rest fit at the smallest icon size, and
// returns how many remain. With a padding of 8 each button needs max(24, 16 + 8) = 24 pixels; at
// width 200, ten need 240 and nine need 216, but eight need 192, so the first two entries are
// hidden. The count stops at 3 however narrow the bar is, so callers can divide by it.
int OCScreenMenuSub::fitButtons()
{
    // Left out first: the least used. Play and the frame steps always stay.
    QPushButton *const dropOrder[] = {m_pbSubExportVideo, m_pbSubExportImage, m_pbSubZoom, m_pbSubBack10sec,
                                      m_pbSubFwd10sec,    m_pbSubBackFast,    m_pbSubFwdFast};
    const int all = 10;
    // What the size hint adds around the icon is the padding; the play button stands in for the
    // others, as it is never hidden.
    const int pad = qMax(0, m_pbSubPlay->sizeHint().width() - m_pbSubPlay->iconSize().width());
    const int each = qMax(m_pbSubPlay->minimumWidth(), kSmallestIcon + pad);
    int shown = all;
    while (shown > all - int(std::size(dropOrder)) && shown * each > width())
        --shown;
    for (int k = 0; k < int(std::size(dropOrder)); ++k)
        dropOrder[k]->setVisible(k >= all - shown);
    return shown;
}

// QSize(0, 0) means "follow the bar" and is remembered for later resizes. Another size is applied
// as given, ends the following and leaves the choice of visible buttons as it was.
void OCScreenMenuSub::setButtonIconSize(QSize size)
{
    m_iconSizeFollowsBar = size == QSize(0, 0);
    if (m_iconSizeFollowsBar) {
        const int shown = fitButtons();
        // A button is as wide as its icon and its padding: the icons share
        // the width so that no button is pushed over its neighbour.
        const int pad = qMax(0, m_pbSubPlay->sizeHint().width() - m_pbSubPlay->iconSize().width());
        // With width 400, height 50, ten buttons and a padding of 8, the side is min(50, 400 / 10
        // - 8) = 32. The lower bound of 1 keeps the size positive on a very narrow bar.
        const int side = qMax(1, qMin(qMin(width(), height()), width() / shown - pad));
        size = QSize(side, side);
    }
    // Hidden buttons get the size too, so they match when they reappear.
    for (QPushButton *button : m_background->findChildren<QPushButton *>())
        button->setIconSize(size);
}

void OCScreenMenuSub::setShown(bool shown, bool fits)
{
    setVisible(shown && fits);
}

void OCScreenMenuSub::setPlaying(bool playing)
{
    // Stored because retranslateUi picks the tip from it later.
    m_playing = playing;
    m_pbSubPlay->setIcon(overlayIcon(QLatin1String(playing ? kPauseIcon : kPlayIcon)));
    m_pbSubPlay->setToolTip(playing ? tr("Pause") : tr("Play"));
    m_pbSubPlay->setChecked(playing);
}

void OCScreenMenuSub::setRecordChecked(bool on)
{
    // setChecked does not emit clicked, so showing the recording state here cannot send
    // signalVideoRec again.
    m_pbSubExportVideo->setChecked(on);
}

void OCScreenMenuSub::setZoomChecked(bool on)
{
    m_pbSubZoom->setChecked(on);
}

void OCScreenMenuSub::changeEvent(QEvent *event)
{
    // Changes raised while setupUi is still running, such as the font's, have other types and so
    // never reach buttons not yet created.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

// Sets an arrow on the bar itself, which would otherwise inherit the parent's cursor. The event is
// not consumed and goes on to its handler.
bool OCScreenMenuSub::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseMove)
        setCursor(Qt::ArrowCursor);
    return QWidget::eventFilter(watched, event);
}

void OCScreenMenuSub::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A fixed icon size survives resizing; only the following mode is worked out again, from the
    // new width and height.
    if (m_iconSizeFollowsBar)
        setButtonIconSize(QSize(0, 0));
}

void OCScreenMenuSub::mouseMoveEvent(QMouseEvent *event)
{
    // The base handler ignores the event, which lets the move travel on to the parent.
    QWidget::mouseMoveEvent(event);
}
