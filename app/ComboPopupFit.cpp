#include "ComboPopupFit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>

namespace {

// Watches one list's popup: as it shows (polished, before it is on the
// screen) it grows by what its rows lack, upwards where the screen ends.
class PopupFit : public QObject
{
public:
    PopupFit(QComboBox *box, QWidget *popup) : QObject(box), m_box(box), m_popup(popup) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_popup && event->type() == QEvent::Show)
            fit();
        return false;
    }

private:
    void fit()
    {
        QAbstractItemView *rows = m_box->view();
        if (!rows || !rows->model())
            return;
        if (m_popup->layout())
            m_popup->layout()->activate();
        rows->doItemsLayout();
        const int shown = qMin(m_box->count(), m_box->maxVisibleItems());
        int wanted = 0;
        for (int i = 0; i < shown; ++i)
            wanted += rows->sizeHintForRow(i);
        const int lacking = wanted - rows->viewport()->height();
        if (lacking <= 0)
            return;
        QRect place = m_popup->geometry();
        place.setHeight(place.height() + lacking);
        if (QScreen *screen = m_box->screen()) {
            const QRect area = screen->availableGeometry();
            if (place.bottom() > area.bottom())
                place.moveBottom(area.bottom());
            place.setTop(qMax(place.top(), area.top()));
        }
        m_popup->setGeometry(place);
    }

    QComboBox *m_box;
    QWidget *m_popup;
};

} // namespace

void fitListPopups(QWidget *root)
{
    if (!root)
        return;
    for (QComboBox *box : root->findChildren<QComboBox *>()) {
        if (box->property("popupFit").toBool())
            continue;
        box->setProperty("popupFit", true);
        // The popup is made with the view; it is the view's window.
        QWidget *popup = box->view() ? box->view()->window() : nullptr;
        if (!popup || popup == box->window())
            continue;
        popup->installEventFilter(new PopupFit(box, popup));
    }
}
