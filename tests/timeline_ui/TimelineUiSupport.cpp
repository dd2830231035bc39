/*
 * Shared support for tests that drive a timeline strip with synthetic input and generated
 * recordings. The fixture swaps HOME and three global configuration values for known ones, and
 * puts them back in teardown after the widget is gone. A test calls makeStrip first, since settle
 * and wheel both work on the view it creates. The day writer needs no widget: it produces a folder
 * on disk and patches its minute map. The object counter works apart from the fixture, through
 * process-wide Qt hooks.
 */
#include "TimelineUiSupport.h"

#include "Configuration.h"

#include <QApplication>
#include <QFile>
#include <QParallelAnimationGroup>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <atomic>

#ifdef OPLAYER_HAVE_RESOURCES
#include "resources/OplayerResources.h"
#endif

// Qt's object hooks (the ones debugging tools use): called on every QObject
// construction and destruction while set.
extern Q_CORE_EXPORT quintptr qtHookData[];

namespace timelineui {

namespace {

// Slots in Qt's hook array; the numbers have to match the layout of the QtCore in use.
enum { AddQObjectHook = 3, RemoveQObjectHook = 4 };
// Atomic because QObjects may be created and destroyed on several threads.
std::atomic<int> g_live{0};
quintptr g_oldAdd = 0;
quintptr g_oldRemove = 0;

// Runs from inside the QObject constructor, when the derived object doesn't exist yet, so the
// pointer is left alone.
void added(QObject *)
{
    ++g_live;
}

void removed(QObject *)
{
    --g_live;
}

} // namespace

LiveObjectCounter::LiveObjectCounter()
{
    // Counting restarts here, so the result is relative to this moment: destroying two older
    // objects and creating one gives -1.
    g_live = 0;
    g_oldAdd = qtHookData[AddQObjectHook];
    g_oldRemove = qtHookData[RemoveQObjectHook];
    qtHookData[AddQObjectHook] = reinterpret_cast<quintptr>(&added);
    qtHookData[RemoveQObjectHook] = reinterpret_cast<quintptr>(&removed);
}

LiveObjectCounter::~LiveObjectCounter()
{
    qtHookData[AddQObjectHook] = g_oldAdd;
    qtHookData[RemoveQObjectHook] = g_oldRemove;
}

int LiveObjectCounter::count()
{
    return g_live;
}

QDateTime recorded(int y, int mo, int d, int h, int mi, int s)
{
    // UTC keeps the value independent of the time zone of the machine running the tests.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

void TimelineUiTest::SetUp()
{
#ifdef OPLAYER_HAVE_RESOURCES
    oplayerInitResources();
#endif
    ASSERT_TRUE(m_home.isValid());
    m_oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_oldDateFormat = g_configuration.dateFormat;
    m_oldLanguage = g_configuration.language;
    m_oldIconSize = g_configuration.iconsize;
    g_configuration.dateFormat = 0;
    g_configuration.language = 0;
    g_configuration.iconsize = 0;
}

void TimelineUiTest::TearDown()
{
    // Destroying the widget deletes the view, its child, so the bare pointer is cleared next. This
    // comes before the restores so that destructors still see the test's settings.
    widget.reset();
    view = nullptr;
    qputenv("HOME", m_oldHome);
    g_configuration.dateFormat = m_oldDateFormat;
    g_configuration.language = m_oldLanguage;
    g_configuration.iconsize = m_oldIconSize;
}

void TimelineUiTest::makeStrip(int width)
{
    widget = std::make_unique<OCTimeTableWidget>();
    // As the main window's form does it: a vertical layout without margins
    // holding the view.
    auto *layout = new QVBoxLayout(widget.get());
    layout->setContentsMargins(0, 0, 0, 0);
    view = new OCTimeTableGraphicsView(widget.get());
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The clock reads clockMs at each call, so a test can move time by assigning the member. The
    // lambda holds the fixture, which has to outlive the view.
    view->setClock([this] { return clockMs; });
    layout->addWidget(view);
    widget->setView(view);
    widget->resize(width, 175);
    widget->show();
    QApplication::processEvents();
    // Invoked by name, so it must stay a slot or invokable; calling it directly avoids waiting for
    // a timer.
    QMetaObject::invokeMethod(widget.get(), "slotResizeEndTimer");
    QApplication::processEvents();
    settle();
}

void TimelineUiTest::settle()
{
    // Jumping a running group to its full duration applies the end values and finishes it without
    // real time passing.
    if (QParallelAnimationGroup *a = view->groupA())
        if (a->state() == QAbstractAnimation::Running)
            a->setCurrentTime(a->totalDuration());
    if (QParallelAnimationGroup *b = view->groupB())
        if (b->state() == QAbstractAnimation::Running)
            b->setCurrentTime(b->totalDuration());
}

void TimelineUiTest::wheel(int delta, QPoint at, int pixelDelta)
{
    // A delta of 120 is one notch of an ordinary wheel; the position is in viewport coordinates.
    QWheelEvent event(QPointF(at), QPointF(view->viewport()->mapToGlobal(at)), QPoint(0, pixelDelta),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &event);
}

} // namespace timelineui

#ifdef OPLAYER_HAVE_RECGEN
#include "RecGen.h"
#endif
#include <QDir>
#include <QMouseEvent>

namespace timelineui {

const QDate kGeneratedDay(2024, 1, 31);

// Returns the path of the first generated file. Failures are reported with ADD_FAILURE because
// ASSERT macros need a void function, and an empty string is returned; without the generator the
// result is empty too, but no failure is recorded.
QString writeDayWithGaps(const QString &root, const QVector<DaySpan> &spans)
{
#ifdef OPLAYER_HAVE_RECGEN
    recgen::FolderSpec spec;
    spec.layout = recgen::Layout::Recorder;
    spec.channels = 1;
    spec.filesPerChannel = 2;
    spec.base.startDate = kGeneratedDay;
    spec.base.startTime = QTime(10, 0, 0);
    spec.base.durationMs = 65000;
    spec.base.video.fps = 2;
    spec.base.video.gop = 2;
    spec.base.video.width = 160;
    spec.base.video.height = 120;
    recgen::Manifest manifest;
    QString error;
    if (!recgen::writeFolder(root, spec, manifest, &error)) {
        ADD_FAILURE() << error.toStdString();
        return QString();
    }
    // The recordings' own minutes, with the extra runs laid over them.
    QByteArray map(1440, '\0');
    // Only nonzero minutes are copied, so one file's blanks can't erase another's. Index 600 is
    // 10:00.
    for (const recgen::FileInfo &file : manifest.files)
        for (int i = 0; i < 1440 && i < file.minuteMap.size(); ++i)
            if (file.minuteMap.at(i))
                map[i] = file.minuteMap.at(i);
    // Spans are half-open and must lie within 0 to 1440: first 30 and end 45 set bytes 30 to 44,
    // or 00:30 to 00:44. Where spans overlap, the later one wins.
    for (const DaySpan &s : spans)
        for (int i = s.first; i < s.end; ++i)
            map[i] = char(s.type);
    const QString dayFolder = root + QLatin1Char('/') + kGeneratedDay.toString(QStringLiteral("yyyyMMdd"));
    QFile rdx(dayFolder + QLatin1Char('/') + kGeneratedDay.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".rdx"));
    // Opening for writing truncates an existing map; the list has one entry because the folder has
    // one channel.
    if (!rdx.open(QIODevice::WriteOnly) || rdx.write(recgen::recordingMapBytes({map})) < 0) {
        ADD_FAILURE() << "cannot write " << rdx.fileName().toStdString();
        return QString();
    }
    // The extra runs are those of a recording of the channel whose data
    // cannot be read: nothing holds them against data, so the map stands.
    QFile unreadable(dayFolder + QStringLiteral("/00300000.ssf"));
    if (!unreadable.open(QIODevice::WriteOnly) || unreadable.write("not a recording") < 0) {
        ADD_FAILURE() << "cannot write " << unreadable.fileName().toStdString();
        return QString();
    }
    return manifest.files.first().path;
#else
    Q_UNUSED(root)
    Q_UNUSED(spans)
    return QString();
#endif
}

void sendMouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // For a release, button names the one let go and buttons those still held. Delivery is
    // synchronous, so the stack event is enough.
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

} // namespace timelineui
