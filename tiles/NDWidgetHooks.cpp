// The overlays over the whole tile: the area editor and the selection grid.
// Both are made on first use, as hidden children of the tile.

#include "NDWidget.h"

#include "OCScreenMenu.h"

DragRectWidget *NDWidget::getDragRectWidget()
{
    if (!m_areaEditor) {
        m_areaEditor = new DragRectWidget(this);
        m_areaEditor->hide();
        m_areaEditor->setGeometry(rect());
    }
    return m_areaEditor;
}

void NDWidget::placeAreaEditor(bool shown)
{
    if (!shown && !m_areaEditor)
        return;
    DragRectWidget *editor = getDragRectWidget();
    editor->setGeometry(rect());
    if (shown) {
        editor->show();
        editor->raise();
    } else {
        editor->hide();
    }
}

void NDWidget::showSelectionGrid(const QString &text)
{
    if (!m_grid) {
        m_grid = new NSGridWidget(this);
        m_grid->hide();
    }
    m_grid->setGeometry(rect());
    m_grid->setGridText(text);
    m_grid->show();
    m_grid->raise();
}

void NDWidget::placeSelectionGrid(bool shown, const QString &text)
{
    if (!m_grid)
        return;
    m_grid->setGeometry(rect());
    if (!text.isNull())
        m_grid->setGridText(text);
    if (shown) {
        m_grid->show();
        m_grid->raise();
        if (m_topBar)
            m_topBar->raise();
    } else {
        m_grid->hide();
    }
}

QString NDWidget::hideSelectionGrid()
{
    if (!m_grid)
        return QString();
    m_grid->hide();
    return m_grid->gridText();
}
