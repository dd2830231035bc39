/*
 * Keeps a hidden button and connects the current view's clear signal to slotResteFocus().
 */
#include "OCTimeTableWidget.h"

#include "OCTimeTableGraphicsView.h"

OCTimeTableWidget::OCTimeTableWidget(QWidget *parent) : QWidget(parent)
{
    m_hideButton = new QPushButton(this);
    m_hideButton->setFlat(true);
    m_hideButton->hide();
}

void OCTimeTableWidget::setView(OCTimeTableGraphicsView *view)
{
    // Dropping the old connections first keeps a view set twice from being connected twice.
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    if (m_view)
        connect(m_view, SIGNAL(signalTameTableViewClear()), this, SLOT(slotResteFocus()));
}
