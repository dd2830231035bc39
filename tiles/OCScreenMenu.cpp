/*
 * Keeps the top strip of a video tile: site name and channel title on the left, event and status
 * texts on the right, and an optional row of buttons at the right end. Setters change texts,
 * visibility or font and run a layout pass, which stores rectangles in the tile's coordinates and
 * fits the title; the paint methods then draw from those stored results with a painter handed in.
 * The menu is built once in the constructor and outlives the button row, which is created and
 * discarded on demand, so its actions keep the checked states a new row starts from. Clicks in the
 * row and the menu go straight to slots of the tile, while the checked-state setters mirror the
 * tile's state back into both.
 */
#include "OCScreenMenu.h"

#include "BarText.h"
#include "Configuration.h"
#include "OverlayPictures.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// Status marks, in the order they are looked for; the position is the kind.
const char *const kStatusMarks[] = {"[C]", "[M]", "[S]", "[C+M]", "[C+S]", "[M+S]"};

// A title's number is kept down to this size before it is cut away.
const int kSmallestTitlePoints = 6;

// Both paths go through this choice, so a menu entry and a row button follow the same icon size
// setting; only the value 1 selects the double-size picture.
QString iconPath(const char *doubleSize, const char *normal)
{
    return QString::fromLatin1(g_configuration.iconsize == 1 ? doubleSize : normal);
}

} // namespace

// One palette serves both texts. A status kind is the mark's position in kStatusMarks, so "[M]" is
// 1 and shares its green with a motion event, and "[S]" is 2 and shares its orange with a sensor
// event. Kind 0 ("[C]") and any value out of range come out yellow.
QColor OCScreenMenu::kindColor(int kind)
{
    switch (kind) {
    case 1: return QColor(50, 255, 50);
    case 2: return QColor(255, 150, 0);
    case 3: return QColor(0, 150, 255);
    case 4: return QColor(150, 50, 0);
    case 5: return QColor(255, 0, 255);
    default: return QColor(255, 255, 0);
    }
}

// The menu has to exist before anything else touches the bar, because building a row and the
// checked-state setters use its actions without a null test. The layout pass here runs with no row
// yet, which applyWidthRule accepts by returning at once.
OCScreenMenu::OCScreenMenu(QWidget *tile)
    : QWidget(tile), m_tile(tile)
{
    setObjectName(QStringLiteral("OCScreenMenu"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // 16777215 is Qt's "no limit" for a widget dimension, so only the height is capped.
    setMaximumSize(16777215, 70);
    setFont(QFont(QStringLiteral("Tahoma"), 10));
    setMouseTracking(true);
    setLayoutDirection(Qt::LeftToRight);

    buildMenu();
    setStyleSheet(g_configuration.styleSheet);

    m_visible[SiteName] = g_configuration.showTextSitename;
    m_visible[ChannelTitle] = g_configuration.showTextChannelTitle;
    m_visible[Event] = true;
    m_visible[Status] = true;
    m_visible[Background] = g_configuration.showTextBackgroundTop;
    m_textFont = QFont(QStringLiteral("Arial"), m_fontSize, 63, false);
    m_textColor = QColor(255, 212, 0);
    m_backgroundColor = QColor(0, 0, 0, 80);
    m_barHeight = barHeightFor(m_textFont, m_margin);
    updateLayout();

    if (m_tile) {
        // The tile is known only as a QWidget, so these connections are made by name and resolved
        // at run time. Renaming a slot in the tile still compiles and merely leaves the connection
        // unmade, with a warning from Qt.
        connect(this, SIGNAL(signalZoomFunctionChange(bool)), m_tile, SLOT(slotZoomClicked(bool)));
        connect(this, SIGNAL(signalPTZFunctionChange(bool)), m_tile, SLOT(slotPTZClicked(bool)));
        connect(this, SIGNAL(signalAnalysisFunctionChange(bool)), m_tile,
                SLOT(slotAnalysisClicked(bool)));
    }
    m_statusKind = 0;
    m_eventKind = 1;
    m_statusColor = kindColor(m_statusKind);
    m_eventColor = kindColor(m_eventKind);
    // The bar filters its own events; see eventFilter.
    installEventFilter(this);
}

OCScreenMenu::~OCScreenMenu() = default;

// Creates the actions and wires them to the tile. The two analysis entries exist only with the AI
// feature on, so their pointers may stay null and every later use tests them; the other five are
// present even for a bar without a tile.
void OCScreenMenu::buildMenu()
{
    m_menu = new QMenu(this);
    auto addEntry = [this](const QString &text, const char *doubleSize, const char *normal) {
        QAction *action = m_menu->addAction(text);
        action->setIcon(overlayIcon(iconPath(doubleSize, normal)));
        action->setCheckable(true);
        return action;
    };
    m_actPtz = addEntry(tr("PTZ"), ":/ORVA/images_2x/screenmenu/bt_vod_ptz_nor_16_2x.png",
                        ":/ORVA/images/screenmenu/bt_vod_ptz_nor_16.png");
    m_actZoom = addEntry(tr("D-Zoom"), ":/ORVA/images_2x/screenmenu/bt_vod_zoom_nor_16_2x.png",
                         ":/ORVA/images/screenmenu/bt_vod_zoom_nor_16.png");
    m_actCapture = addEntry(tr("Capture"), ":/ORVA/images_2x/screenmenu/bt_vod_capt_nor_16_2x.png",
                            ":/ORVA/images/screenmenu/bt_vod_capt_nor_16.png");
    m_actPrint = addEntry(tr("Print"), ":/ORVA/images_2x/screenmenu/bt_vod_print_nor_16_2x.png",
                          ":/ORVA/images/screenmenu/bt_vod_print_nor_16.png");
    m_actInfo = addEntry(tr("Information"), ":/ORVA/images_2x/screenmenu/bt_info_nor_16_2x.png",
                         ":/ORVA/images/screenmenu/bt_info_nor_16.png");
    if (g_aiFeatureEnabled) {
        m_actAnalysis = addEntry(tr("Analysis"), ":/ORVA/images_2x/screenmenu/bt_analysis_nor_16_2x.png",
                                 ":/ORVA/images/screenmenu/bt_analysis_nor_16.png");
        m_actArea = addEntry(tr("Area Selection"),
                             ":/ORVA/images_2x/screenmenu/bt_analysis_nor_16_2x.png",
                             ":/ORVA/images/screenmenu/bt_analysis_nor_16.png");
    }
    m_menu->setStyleSheet(QStringLiteral("QMenu::item{padding-left:40px;}"));

    if (!m_tile)
        return;
    // triggered comes only from the user's choice, not from setChecked, so the setters further
    // down can tick an entry without calling back into the tile.
    connect(m_actPtz, SIGNAL(triggered(bool)), m_tile, SLOT(slotPTZClicked(bool)));
    connect(m_actZoom, SIGNAL(triggered(bool)), m_tile, SLOT(slotZoomClicked(bool)));
    connect(m_actCapture, SIGNAL(triggered()), m_tile, SLOT(slotCaptureClicked()));
    connect(m_actPrint, SIGNAL(triggered()), m_tile, SLOT(slotPrintClicked()));
    connect(m_actInfo, SIGNAL(triggered(bool)), m_tile, SLOT(slotInfoClicked(bool)));
    if (m_actAnalysis)
        connect(m_actAnalysis, SIGNAL(triggered(bool)), m_tile, SLOT(slotAnalysisClicked(bool)));
    if (m_actArea)
        connect(m_actArea, SIGNAL(triggered(bool)), m_tile, SLOT(slotSelectionAreaClicked(bool)));
}

// Replaces texts in place instead of rebuilding, so the actions keep their ticks and connections.
// The tooltips are touched only while a row exists, as its button pointers are null otherwise. A
// new entry in buildMenu or a new tip in buildButtonRow needs its line here too.
void OCScreenMenu::retranslate()
{
    m_actPtz->setText(tr("PTZ"));
    m_actZoom->setText(tr("D-Zoom"));
    m_actCapture->setText(tr("Capture"));
    m_actPrint->setText(tr("Print"));
    m_actInfo->setText(tr("Information"));
    if (m_actAnalysis)
        m_actAnalysis->setText(tr("Analysis"));
    if (m_actArea)
        m_actArea->setText(tr("Area Selection"));
    if (m_rowBuilt) {
        m_pbInformation->setToolTip(tr("Information"));
        m_pbMenuPTZ->setToolTip(tr("PTZ"));
        m_pbMenuZoom->setToolTip(tr("D-Zoom"));
        m_pbMenuPrint->setToolTip(tr("Print"));
        m_pbMenuCapture->setToolTip(tr("Capture"));
        m_pbMenuClose->setToolTip(tr("Close"));
    }
}

void OCScreenMenu::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The stored word is still in the old language and would no longer match tr(), so the flag
        // set in setText tells that it was a fixed word and the kind tells which one. Any other
        // event text is left as it came.
        if (m_eventIsWord)
            m_texts[Event] = m_eventKind == 2 ? tr("Sensor") : tr("Motion");
        updateLayout();
    }
    QWidget::changeEvent(event);
}

// Unchanged text returns before any layout work. Event and status texts also select their colour,
// but a text that is not recognised keeps the kind, and so the colour, of the one before it.
void OCScreenMenu::setText(int item, const QString &text)
{
    if (item < SiteName || item > Status || m_texts[item] == text)
        return;
    m_texts[item] = text;
    if (item == Event) {
        // The comparison is with the translated words, so a caller has to pass them in the current
        // language for the kind to follow.
        m_eventIsWord = text == tr("Motion") || text == tr("Sensor");
        if (text == tr("Motion"))
            m_eventKind = 1;
        else if (text == tr("Sensor"))
            m_eventKind = 2;
        m_eventColor = kindColor(m_eventKind);
    } else if (item == Status) {
        for (int kind = 0; kind < 6; ++kind) {
            // The brackets belong to the mark, so "[C+M]" does not match "[C]" and is found as
            // kind 3. Of several marks in one text, the first in the table's order wins.
            if (text.contains(QLatin1String(kStatusMarks[kind]))) {
                m_statusKind = kind;
                break;
            }
        }
        m_statusColor = kindColor(m_statusKind);
    }
    updateLayout();
}

// Item -1 gives site name and channel title run together without the space that fitTitle puts
// between them for painting.
QString OCScreenMenu::getText(int item) const
{
    if (item == -1)
        return m_texts[SiteName] + m_texts[ChannelTitle];
    if (item < SiteName || item > Status)
        return QString();
    return m_texts[item];
}

void OCScreenMenu::setItemVisible(int item, bool visible)
{
    switch (item) {
    case SiteName: m_visible[SiteName] = visible; break;
    case ChannelTitle:
        // The event and status texts follow the channel title in both directions. To show the
        // title without them, hide them in later calls, since each call for the title sets all
        // three again.
        m_visible[ChannelTitle] = m_visible[Event] = m_visible[Status] = visible;
        break;
    case Event: m_visible[Event] = visible; break;
    case Status: m_visible[Status] = visible; break;
    case Background: m_visible[Background] = visible; break;
    default: break;
    }
    updateLayout();
}

bool OCScreenMenu::isItemVisible(int item) const
{
    return item >= SiteName && item <= Background && m_visible[item];
}

void OCScreenMenu::setPlaybackMode(bool playback)
{
    // The mode itself is not remembered, only its effect on the two flags; a later setItemVisible
    // for the channel title, event or status overrides it.
    m_visible[Event] = m_visible[Status] = !playback;
    // The title's room depends on the event and status texts.
    fitTitle();
}

// Showing always builds a fresh row, even if one is up, so its buttons take the icon size and
// checked states of this moment.
void OCScreenMenu::setButtonRowVisible(bool visible)
{
    // All menu entries are checkable, so choosing Print or Capture leaves a tick although both are
    // single actions with no state to show; it is cleared here.
    m_actPrint->setChecked(false);
    m_actCapture->setChecked(false);
    if (visible)
        buildButtonRow();
    else
        discardButtonRow();
    updateLayout();
}

// Returns the bar to having no row and may be called when there is none. All pointers into the row
// are nulled, and m_rowBuilt is what the other methods test before using them. The drop-down's
// menu belongs to the bar, not to the row, and survives.
void OCScreenMenu::discardButtonRow()
{
    m_rowBuilt = false;
    // Deleted at once, because a widget holds one layout at a time and buildButtonRow may install
    // a new one on the bar right after this.
    delete m_thisHLayout;
    m_thisHLayout = nullptr;
    if (m_wgButtonMenu) {
        // Deleted later: the row may be discarded from one of its own buttons.
        m_wgButtonMenu->hide();
        m_wgButtonMenu->deleteLater();
    }
    m_wgButtonMenu = nullptr;
    m_hLayout = nullptr;
    m_pbInformation = m_pbMenuPTZ = m_pbMenuZoom = m_pbMenuPrint = m_pbMenuCapture =
        m_pbMenuDropDown = m_pbMenuClose = nullptr;
}

// Builds the row in a container that is the only item of the bar's own layout. Which buttons show
// is decided afterwards by applyWidthRule, so a caller follows this with updateLayout, as
// setButtonRowVisible does. m_rowBuilt is set last, when every button pointer is valid.
void OCScreenMenu::buildButtonRow()
{
    discardButtonRow();

    m_thisHLayout = new QHBoxLayout(this);
    m_thisHLayout->setObjectName(QStringLiteral("thisHLayout"));
    m_thisHLayout->setSpacing(0);
    m_thisHLayout->setContentsMargins(0, 0, 0, 0);
    m_wgButtonMenu = new QWidget(this);
    m_wgButtonMenu->setObjectName(QStringLiteral("wgButtonMenu"));
    m_wgButtonMenu->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_wgButtonMenu->setMouseTracking(false);
    m_wgButtonMenu->setLayoutDirection(Qt::LeftToRight);
    m_hLayout = new QHBoxLayout(m_wgButtonMenu);
    m_hLayout->setObjectName(QStringLiteral("hLayout"));
    m_hLayout->setSpacing(0);
    m_hLayout->setContentsMargins(0, 0, 0, 0);

    const bool doubleSize = g_configuration.iconsize == 1;
    const int side = doubleSize ? 48 : 24;
    auto addButton = [&](const char *name, bool fixedPolicy, Qt::Alignment alignment,
                         const QString &tip, const char *doubleIcon, const char *normalIcon) {
        auto *button = new QPushButton(m_wgButtonMenu);
        button->setObjectName(QLatin1String(name));
        button->setFlat(true);
        if (fixedPolicy)
            button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (!tip.isEmpty())
            button->setToolTip(tip);
        // Equal minimum and maximum pin each button to a square of 24 or 48 pixels; applyWidthRule
        // reads that maximum back as the button's side.
        button->setMinimumSize(side, side);
        button->setMaximumSize(side, side);
        button->setIconSize(QSize(side, side));
        if (doubleIcon)
            button->setIcon(overlayIcon(iconPath(doubleIcon, normalIcon)));
        m_hLayout->addWidget(button, 0, alignment);
        return button;
    };
    m_pbInformation = addButton("pbInformation", true, {}, tr("Information"), nullptr, nullptr);
    m_pbInformation->setCheckable(true);
    // The menu's actions hold the state while no row exists, so a new button starts from its
    // action.
    m_pbInformation->setChecked(m_actInfo->isChecked());
    m_pbInformation->hide();
    m_pbMenuPTZ = addButton("pbMenuPTZ", false, {}, tr("PTZ"),
                            ":/ORVA/images_2x/screenmenu/bt_vod_ptz_nor_16_2x.png",
                            ":/ORVA/images/bt_vod_ptz_nor_16.png");
    m_pbMenuPTZ->setCheckable(true);
    m_pbMenuPTZ->setChecked(m_actPtz->isChecked());
    m_pbMenuPTZ->hide();
    m_pbMenuZoom = addButton("pbMenuZoom", true, Qt::AlignRight, tr("D-Zoom"),
                             ":/ORVA/images_2x/screenmenu/bt_vod_zoom_nor_16_2x.png",
                             ":/ORVA/images/bt_vod_zoom_nor_16.png");
    m_pbMenuZoom->setCheckable(true);
    m_pbMenuZoom->setChecked(m_actZoom->isChecked());
    m_pbMenuPrint = addButton("pbMenuPrint", true, Qt::AlignRight, tr("Print"),
                              ":/ORVA/images_2x/screenmenu/bt_vod_print_nor_16_2x.png",
                              ":/ORVA/images/bt_vod_print_nor_16.png");
    m_pbMenuCapture = addButton("pbMenuCapture", true, Qt::AlignRight, tr("Capture"),
                                ":/ORVA/images_2x/screenmenu/bt_vod_capt_nor_16_2x.png",
                                ":/ORVA/images/bt_vod_capt_nor_16.png");
    m_pbMenuDropDown = addButton("pbMenuDropDown", false, {}, QString(),
                                 ":/ORVA/images_2x/arrow_down_2x.png", ":/ORVA/images/arrow_down.png");
    m_pbMenuDropDown->hide();
    m_pbMenuClose = addButton("pbMenuClose", true, Qt::AlignRight, tr("Close"),
                              ":/ORVA/images_2x/screenmenu/bt_vod_close_nor_16_2x.png",
                              ":/ORVA/images/bt_vod_close_nor_16.png");

    m_thisHLayout->addWidget(m_wgButtonMenu);
    if (doubleSize) {
        m_wgButtonMenu->setMinimumWidth(96);
        m_wgButtonMenu->setMaximumWidth(288);
        m_wgButtonMenu->resize(288, 48);
    } else {
        m_wgButtonMenu->setMinimumSize(48, 0);
        m_wgButtonMenu->setMaximumSize(144, 16777215);
        m_wgButtonMenu->resize(144, 24);
    }

    // The button only borrows the menu: setMenu does not transfer ownership, so the menu stays
    // alive when the row is deleted.
    m_pbMenuDropDown->setMenu(m_menu);
    if (m_tile) {
        connect(m_pbMenuClose, SIGNAL(clicked()), m_tile, SLOT(slotCloseClicked()));
        connect(m_pbMenuCapture, SIGNAL(clicked()), m_tile, SLOT(slotCaptureClicked()));
        connect(m_pbMenuPrint, SIGNAL(clicked()), m_tile, SLOT(slotPrintClicked()));
        connect(m_pbMenuZoom, SIGNAL(clicked(bool)), m_tile, SLOT(slotZoomClicked(bool)));
        connect(m_pbMenuDropDown, SIGNAL(released()), m_tile, SLOT(slotDropDownClicked()));
        connect(m_pbMenuPTZ, SIGNAL(clicked(bool)), m_tile, SLOT(slotPTZClicked(bool)));
        connect(m_pbInformation, SIGNAL(clicked(bool)), m_tile, SLOT(slotInfoClicked(bool)));
    }
    m_wgButtonMenu->show();
    m_rowBuilt = true;
}

// Switches the function itself: the signal reaches the tile's slot even when no row exists, and
// even when the state is already `on`. To show a state without acting on it, use setPtzChecked or
// setZoomChecked.
void OCScreenMenu::setButtonChecked(int button, bool on)
{
    switch (button) {
    case ZoomButton:
        if (m_rowBuilt)
            m_pbMenuZoom->setChecked(on);
        emit signalZoomFunctionChange(on);
        break;
    case PtzButton:
        if (m_rowBuilt)
            m_pbMenuPTZ->setChecked(on);
        emit signalPTZFunctionChange(on);
        break;
    case AnalysisButton:
        emit signalAnalysisFunctionChange(on);
        break;
    default:
        break;
    }
}

// Answers for the row's buttons, not for the function: without a row it is false even while the
// menu entry is ticked, and the analysis button, which the row does not have, is always false.
bool OCScreenMenu::isButtonChecked(int button) const
{
    if (!m_rowBuilt)
        return false;
    if (button == ZoomButton)
        return m_pbMenuZoom->isChecked();
    if (button == PtzButton)
        return m_pbMenuPTZ->isChecked();
    return false;
}

// This and the two setters after it only display a state. They set the button and the menu entry
// together so that both agree, and setChecked emits neither clicked nor triggered, so the tile's
// slots are not called again.
void OCScreenMenu::setInfoChecked(bool on)
{
    if (m_rowBuilt)
        m_pbInformation->setChecked(on);
    m_actInfo->setChecked(on);
}

void OCScreenMenu::setPtzChecked(bool on)
{
    if (m_rowBuilt)
        m_pbMenuPTZ->setChecked(on);
    m_actPtz->setChecked(on);
}

void OCScreenMenu::setZoomChecked(bool on)
{
    if (m_rowBuilt)
        m_pbMenuZoom->setChecked(on);
    m_actZoom->setChecked(on);
}

void OCScreenMenu::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
}

void OCScreenMenu::setFontSizeClass(int sizeClass)
{
    m_fontSize = barFontPoints(sizeClass);
    // 63 is demi-bold and 75 bold. One edition takes the bolder text and, with its background
    // shown, a more transparent band (alpha 50 instead of 80); that replaces a colour set earlier
    // through setBackgroundColor.
    int weight = 63;
    if (g_configuration.editionString().contains(QLatin1String("kb_marlo"))) {
        weight = 75;
        if (g_configuration.showTextBackground)
            m_backgroundColor = QColor(0, 0, 0, 50);
    }
    m_textFont = QFont(QStringLiteral("Arial"), m_fontSize, weight, false);
    updateLayout();
}

QRect OCScreenMenu::tileRect() const
{
    return m_tile ? m_tile->rect() : QRect();
}

// Left texts are placed from the left edge and right texts from the right edge, without regard to
// each other; fitTitle settles the overlap at the end and so has to come after the event and
// status rectangles. Rectangles of hidden items are not touched and keep old values, so a reader
// has to check visibility first.
void OCScreenMenu::updateLayout()
{
    // The bar keeps the row's width while its tile changes size, so the
    // tile's width is looked at here too: a row built over a narrow tile,
    // or a tile narrowed under its row, shows the drop-down with the menu.
    applyWidthRule();
    m_barHeight = barHeightFor(m_textFont, m_margin);
    const QRect tile = tileRect();
    const QRect base(tile.left(), tile.top(), tile.width(), m_barHeight);
    const int m = m_margin;

    int x = 0;
    if (m_visible[SiteName]) {
        const int w = barTextWidth(m_textFont, m_texts[SiteName]);
        m_siteRect = QRect(base.left() + m, base.top(), w + m, m_barHeight);
        x = m + w + m;
    }
    if (m_visible[ChannelTitle]) {
        const int w = barTextWidth(m_textFont, m_texts[ChannelTitle]) + m;
        m_titleRect = QRect(x, base.top(), w, m_barHeight);
        x += w;
    }
    if (m_visible[SiteName] && m_visible[ChannelTitle])
        m_joinedRect = QRect(base.left() + m, base.top(), x, m_barHeight);

    int right = base.width();
    // With a row up, the right-hand texts end a margin before it.
    if (m_rowBuilt)
        right = base.width() - m - m_wgButtonMenu->width();
    if (m_visible[Status]) {
        const int w = barTextWidth(m_textFont, m_texts[Status]) + m;
        m_statusRect = QRect(right - w, base.top(), w, m_barHeight);
    }
    if (m_visible[Event]) {
        const int w = barTextWidth(m_textFont, m_texts[Event]) + m;
        // The event stands left of the status. In a tile 400 wide without a row, a status box of
        // 40 starts at 360, and an event box of 50 then starts at 310; with the status hidden the
        // event box would start at 350.
        const int end = m_visible[Status] ? m_statusRect.left() : right;
        m_eventRect = QRect(end - w, base.top(), w, m_barHeight);
    }
    fitTitle();
}

void OCScreenMenu::paintBackground(QPainter *painter, const QColor &colour)
{
    if (!m_visible[Background])
        return;
    const QRect tile = tileRect();
    painter->fillRect(QRect(tile.left(), 0, tile.width(), m_barHeight), colour.isValid() ? colour : m_backgroundColor);
}

// Hands out what fitTitle stored, without measuring anything, so it is cheap to call at each
// paint. Either pointer may be null when the caller does not need that part.
QString OCScreenMenu::shownTitle(QRect *where, QFont *font) const
{
    if (where)
        *where = m_shownTitleRect;
    if (font)
        *font = m_shownTitleFont;
    return m_shownTitle;
}

// Chooses the title from the visible parts, limits its rectangle to the free room and stores text,
// rectangle and font for shownTitle. It reads the event and status rectangles, so whatever changes
// those texts or their visibility has to run it again.
void OCScreenMenu::fitTitle()
{
    QRect rect;
    QString text;
    if (m_visible[SiteName] && m_visible[ChannelTitle]) {
        rect = m_joinedRect;
        text = m_texts[SiteName] + QLatin1Char(' ') + m_texts[ChannelTitle];
    } else if (m_visible[SiteName]) {
        rect = m_siteRect;
        text = m_texts[SiteName];
    } else if (m_visible[ChannelTitle]) {
        rect = m_titleRect;
        text = m_texts[ChannelTitle];
    }
    // The title ends a margin before the event and status texts, or before
    // the tile's edge; a longer one is cut so that the tiles still differ.
    int right = tileRect().width() - m_margin;
    // An empty text reserves no room here even though its item is visible.
    if (m_visible[Event] && !m_texts[Event].isEmpty())
        right = qMin(right, m_eventRect.left() - m_margin);
    if (m_visible[Status] && !m_texts[Status].isEmpty())
        right = qMin(right, m_statusRect.left() - m_margin);
    QFont shownFont = m_textFont;
    if (tileRect().width() > 0) {
        // QRect's right edge is inclusive, hence the -1. With no room left, the right edge lands
        // one before the left and the width becomes 0 rather than negative.
        rect.setRight(qMax(rect.left(), right) - 1);
        // On a tile too narrow for the number in the bar's font, a smaller
        // font keeps it.
        static const QRegularExpression trailingNumber(QStringLiteral("\\d+$"));
        const QString number = trailingNumber.match(text).captured(0);
        QString cut = elideTitleText(QFontMetrics(shownFont), text, rect.width());
        // One point is taken off per turn until the digits at the end survive the cut. For "Gate
        // 12" in a 13-point font, sizes 12 down to 6 are tried and the first that still ends in
        // "12" is kept. A title without a number at its end is cut in the bar's font and not
        // shrunk.
        while (!number.isEmpty() && !cut.endsWith(number) && shownFont.pointSize() > kSmallestTitlePoints) {
            shownFont.setPointSize(shownFont.pointSize() - 1);
            cut = elideTitleText(QFontMetrics(shownFont), text, rect.width());
        }
        // Even the smallest size lost the number, so shrinking gained nothing; the title goes back
        // to the bar's font and is cut there.
        if (!number.isEmpty() && !cut.endsWith(number)) {
            shownFont = m_textFont;
            cut = elideTitleText(QFontMetrics(shownFont), text, rect.width());
        }
        text = cut;
    }
    m_shownTitleRect = rect;
    m_shownTitleFont = shownFont;
    m_shownTitle = text;
}

// The height the bar's texts take up, or 0 when none is shown. This is the kind of limit
// OCScreenBottomMenu::paintTexts takes as topLimit, and 0 lets a bottom strip draw on a tile that
// is only as high as that strip.
int OCScreenMenu::textBottom() const
{
    if (shownTitle().isEmpty() && !(m_visible[Event] && !m_texts[Event].isEmpty())
        && !(m_visible[Status] && !m_texts[Status].isEmpty()))
        return 0;
    return m_barHeight;
}

// Draws from the stored rectangles and measures nothing, so a change shows only after a layout
// pass. The title may have its own smaller font, and the bar's font is put back for the other
// texts. The painter's font and pen are left changed for the caller.
void OCScreenMenu::paintTexts(QPainter *painter)
{
    painter->setFont(m_textFont);
    painter->setPen(m_textColor);
    const int left = Qt::AlignVCenter | Qt::AlignLeft;
    QRect titleRect;
    QFont titleFont;
    const QString title = shownTitle(&titleRect, &titleFont);
    if (!title.isEmpty()) {
        painter->setFont(titleFont);
        painter->drawText(titleRect, left, title);
        painter->setFont(m_textFont);
    }

    if (m_visible[Event] && !m_texts[Event].isEmpty()) {
        painter->setPen(m_eventColor);
        painter->drawText(m_eventRect, Qt::AlignCenter, m_texts[Event]);
    }
    if (m_visible[Status]) {
        painter->setPen(m_statusColor);
        painter->drawText(m_statusRect, Qt::AlignCenter, m_texts[Status]);
    }
}

bool OCScreenMenu::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse tracking is on for the bar, so moves arrive with no button held and the arrow is set
    // as soon as the pointer moves over it. The event is not consumed.
    if (watched == this && event->type() == QEvent::MouseMove)
        setCursor(Qt::ArrowCursor);
    return QWidget::eventFilter(watched, event);
}

// Example with buttons of 24: a tile 200 wide shows zoom, capture, print and close; at 100 the
// room is 94, enough for two, so the drop-down and close remain; at 40 only close fits; at 20
// nothing does. A tile lower than 30 pixels shows no button at any width.
void OCScreenMenu::applyWidthRule()
{
    if (!m_rowBuilt)
        return;
    // The row's full width (144 pixels, or 288 with double-size icons) holds
    // the four buttons; below it the drop-down and close, and where even
    // they do not fit whole, they give way (the tile's layout keeps a
    // margin of 3 pixels each side).
    const int width = tileRect().width();
    const int side = m_pbMenuClose->maximumWidth();
    const int room = width - 6;
    const bool high = tileRect().height() - 6 >= side;
    const bool wide = high && width >= m_wgButtonMenu->maximumWidth();
    m_pbMenuDropDown->setVisible(high && !wide && room >= 2 * side);
    m_pbMenuClose->setVisible(high && room >= side);
    // Two buttons' width at most, less on a narrow tile and never negative, so that the row's
    // minimum does not exceed the room it has.
    m_wgButtonMenu->setMinimumWidth(qBound(0, room, 2 * side));
    m_pbMenuZoom->setVisible(wide);
    m_pbMenuCapture->setVisible(wide);
    m_pbMenuPrint->setVisible(wide);
    if (!wide) {
        // These two are hidden when the row is built and are not shown again here on a wide tile;
        // this only makes sure that they take no room on a narrow one.
        m_pbMenuPTZ->hide();
        m_pbInformation->hide();
    }
    m_thisHLayout->update();
}

void OCScreenMenu::resizeEvent(QResizeEvent *event)
{
    updateLayout();
    QWidget::resizeEvent(event);
}
