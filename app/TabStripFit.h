#pragma once
// How the page tabs make room on a narrow window: first they close up around
// their names, then only the current tab keeps its close cross (as browsers
// do), so that their names read whole where they otherwise would be cut.

#include <QObject>
#include <QString>
#include <QVector>

class QTabBar;

class TabStripFit : public QObject
{
public:
    explicit TabStripFit(QTabBar *tabs);

    // Takes the loosest look in which the tabs need at most `room` pixels,
    // the skin's when none does; returns what they then need.
    int fit(int room);

    // 0: as the skin draws them; 1: closer padding; 2: and a cross on the
    // current tab only.
    int level() const { return m_level; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(int level);
    void placeCrosses();
    QString key() const;

    QTabBar *m_tabs;
    int m_level = 0;
    // What the tabs need at each level, measured for m_key.
    QVector<int> m_needs;
    QString m_key;
    // Set while this object restyles the tabs itself.
    bool m_applying = false;
};
