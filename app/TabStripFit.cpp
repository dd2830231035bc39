#include "TabStripFit.h"

#include <QEvent>
#include <QTabBar>

namespace {

constexpr int kLevels = 3;

// The skin pads a tab 12 pixels each side (11 beside its wider focus frame).
const char kCloserSheet[] = "QTabBar::tab { padding-left: 4px; padding-right: 4px; }"
                           "QTabBar::tab:focus { padding-left: 3px; padding-right: 3px; }";

} // namespace

TabStripFit::TabStripFit(QTabBar *tabs)
    : QObject(tabs), m_tabs(tabs)
{
    connect(tabs, &QTabBar::currentChanged, this, [this] {
        if (m_level >= 2)
            placeCrosses();
    });
    tabs->installEventFilter(this);
}

bool TabStripFit::eventFilter(QObject *watched, QEvent *event)
{
    // Another sheet (a skin) pads the tabs otherwise: measure again.
    if (watched == m_tabs && event->type() == QEvent::StyleChange && !m_applying)
        m_key.clear();
    return QObject::eventFilter(watched, event);
}

QString TabStripFit::key() const
{
    QString k = m_tabs->font().toString();
    for (int i = 0; i < m_tabs->count(); ++i)
        k += QChar(0) + m_tabs->tabText(i);
    return k;
}

int TabStripFit::fit(int room)
{
    const QString now = key();
    if (now != m_key) {
        m_needs.clear();
        for (int level = 0; level < kLevels; ++level) {
            apply(level);
            m_needs.append(m_tabs->sizeHint().width());
        }
        m_key = now;
    }
    // Closer tabs only where that makes their names whole; else the skin's
    // tabs, which scroll.
    int level = 0;
    while (level < kLevels && m_needs[level] > room)
        ++level;
    apply(level < kLevels ? level : 0);
    // The current tab's cross may differ in width from another's.
    return m_tabs->sizeHint().width();
}

void TabStripFit::apply(int level)
{
    const QString sheet = level >= 1 ? QLatin1String(kCloserSheet) : QString();
    if (m_tabs->styleSheet() != sheet) {
        m_applying = true;
        m_tabs->setStyleSheet(sheet);
        m_applying = false;
    }
    m_level = level;
    placeCrosses();
}

void TabStripFit::placeCrosses()
{
    const int current = m_tabs->currentIndex();
    for (int i = 0; i < m_tabs->count(); ++i) {
        QWidget *cross = m_tabs->tabButton(i, QTabBar::RightSide);
        if (!cross)
            continue;
        const bool shown = m_level < 2 || i == current;
        // A tab leaves room for its cross by the cross's size, shown or not.
        cross->resize(shown ? cross->sizeHint() : QSize(0, 0));
        cross->setVisible(shown);
    }
    // The tabs take their new widths.
    m_tabs->setIconSize(m_tabs->iconSize());
}
