#pragma once
// The player as a user meets it: started through the program's own start-up
// in this process, with a private HOME, then driven through its widgets.
// Screenshots of every step go to <build>/screenshots/acceptance.

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "DialogTestSupport.h"
#include "PlayerStart.h"
#include "RecGen.h"

class IDPWidget;
class OCDisplayFrame;
class OPlayer;
struct Ui_OPlayer;

namespace acceptance {

// A folder of generated recordings, without time tables unless `withTables`.
struct GeneratedFolder {
    QString path;
    recgen::Manifest manifest;
};
bool generateFolder(const QString &path, int channels, int seconds, GeneratedFolder &out, QString *error,
                    bool withTables = false);

// Files of `folder` matching `pattern` that are not in `before`.
QStringList newFiles(const QString &folder, const QString &pattern, const QStringList &before);

// sha256 of every file under `folder` by path relative to it.
QMap<QString, QByteArray> hashFiles(const QString &folder);

// The translation of `source` in app/lang/oplayer_len_<language>.ts, read
// with Python's XML parser; empty when missing.
QString translationOf(const QString &language, const QString &source);

// A user's double-click at `at` in `widget`.
void doubleClick(QWidget *widget, const QPoint &at);

class PlayerRun : public dialogtest::SettingsHomeTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A returning user who chose the normal display (painter tiles): no
    // first-start defaults.
    static void chooseNormalDisplay();

    // Starts the player from the built program's folder (edition file,
    // translations, style sheets beside it). `runName` prefixes screenshots.
    void start(const QString &runName);
    // Closes the window through its close button and the close dialog.
    void closeThroughDialog();

    OPlayer *window() const { return m_player.window.get(); }
    Ui_OPlayer *ui() const;
    OCDisplayFrame *page() const;

    // Double-clicks `folder` in the drive tree; waits for the listing and any
    // table building to end.
    void chooseFolder(const QString &folder);
    bool listingDone() const;
    int rowCount() const;
    // Double-clicks the list row of `recording` (a path); allChannels picks the
    // one- or all-channels button first.
    void openRow(const QString &recording, bool allChannels);

    // A user's left click on the timeline strip at time `t`.
    void clickTimeline(const QDateTime &t);

    IDPWidget *selectedTile() const;
    QDateTime pictureTime() const;        // of the selected tile, whole seconds
    QImage tilePicture(IDPWidget *tile) const;
    // The picture a painter or OpenGL tile shows and its area in the tile
    // (painter) or surface (OpenGL).
    QImage shownPicture(IDPWidget *tile, QRect *area) const;
    // The tile shows a picture: not its blank logo or no-video state, and
    // more than a flat area in the middle of what it shows.
    bool showsAPicture(IDPWidget *tile) const;

    // Tiles whose shown picture matches ffmpeg's decode of a unit of their
    // channel in the second the tile reports; returns the failures.
    QStringList picturesAgainstFfmpeg(const QList<IDPWidget *> &tiles, const GeneratedFolder &folder);

    QImage screenshot(const QString &step);

    QString m_run;
    QTemporaryDir m_work;

private:
    StartedPlayer m_player;
    QMap<QString, QVector<QImage>> m_decoded;  // by file + size
};

} // namespace acceptance
