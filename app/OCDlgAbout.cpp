/*
 * Builds the about page as HTML from the edition, the program version and the library versions,
 * and shows it in a borderless-style dialog that can be dragged by its surface. fillPage replaces
 * the whole page with what pageHtml returns, first from the constructor and again from
 * mousePressEvent once enough corner presses have been counted. That counter is shared: the press
 * handler raises it and pageHtml tests it before adding the extra line.
 */
#include "OCDlgAbout.h"

#include <QMouseEvent>

#include <boost/version.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/avutil.h>
}

#include "Configuration.h"
#include "DialogPlacement.h"
#include "EditionPictures.h"
#include "DialogKeys.h"

namespace {

// Presses in the top-left square beyond this count reveal the hidden line.
constexpr int kCornerPressesToReveal = 15;
// In pixels of the dialog's own coordinates, so positions 0 to 9 count on both axes.
constexpr int kCornerSize = 10;

// Looks for case-sensitive fragments anywhere in the edition string, and the first match wins. The
// test for two fragments must stay ahead of the one for "zv" alone, which would otherwise take its
// editions too. An edition without a match gets the last name.
QString rightsHolder(const QString &edition)
{
    if (edition.contains(QLatin1String("zv")) && edition.contains(QLatin1String("fel_s")))
        return QStringLiteral("FELO-S");
    if (edition.contains(QLatin1String("zv")))
        return QStringLiteral("ZV");
    if (edition.contains(QLatin1String("tamoro")))
        return QStringLiteral("TAMORO");
    if (edition.contains(QLatin1String("yul")))
        return QStringLiteral("YUL");
    if (edition.contains(QLatin1String("pavix")))
        return QStringLiteral("Pavixton");
    return QStringLiteral("ORVA");
}

} // namespace

LibraryVersions runningLibraryVersions()
{
    LibraryVersions versions;
    versions.qt = QString::fromLatin1(qVersion());
    versions.ffmpeg = QString::fromUtf8(av_version_info());
    versions.ffmpegLicense = QString::fromUtf8(avcodec_license());
    // Boost's macro joins its numbers with underscores: "1_2_3" becomes "1.2.3".
    versions.boost = QString::fromLatin1(BOOST_LIB_VERSION).replace(QLatin1Char('_'), QLatin1Char('.'));
    return versions;
}

OCDlgAbout::OCDlgAbout(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    // Creates the widgets that the next two calls use, so it has to come first.
    ui.setupUi(this);
    setConfirmButton(this, ui.btAbout);
    fillPage(QString());
}

OCDlgAbout::~OCDlgAbout() = default;

QString OCDlgAbout::pageHtml(const QString &extraText) const
{
    const QString edition = g_configuration.editionString();
    QString html = QStringLiteral("<br><center><img src='%1' /></center><br>")
                       .arg(aboutLogoPicture(edition).toHtmlEscaped());
    html += QStringLiteral("<center><font size='5'>") + tr("Version ").toHtmlEscaped()
            + QLatin1String(kVersion) + QStringLiteral("</font></center>");
    // This line appears only once a newer version's text is set.
    if (!m_newVersion.isEmpty()) {
        html += QStringLiteral("<center>(") + tr("New Version ").toHtmlEscaped()
                + m_newVersion.toHtmlEscaped() + QStringLiteral(")</center>");
    }
    html += QStringLiteral("<br><br><center>")
            + tr("Copyright (C) %1. All rights reserved.").arg(rightsHolder(edition)).toHtmlEscaped()
            + QStringLiteral("<br><br><br><br><br><br></center>");

    // Library versions come from the libraries themselves: escape them like
    // any text we did not write.
    const LibraryVersions versions = runningLibraryVersions();
    html += QStringLiteral("<center><font size='5'>") + tr("Credits").toHtmlEscaped()
            + QStringLiteral("</font></center><br>");
    // Each line is escaped after its values are filled in, while the tags are added separately and
    // stay markup. FFmpeg's two values go in with one arg call, so a "%2" inside the first would
    // not be replaced by the second.
    html += QStringLiteral("<center>")
            + QStringLiteral("Qt %1, Copyright (C) The Qt Company Ltd. and other contributors, "
                             "GNU LGPL version 3")
                  .arg(versions.qt)
                  .toHtmlEscaped()
            + QStringLiteral("<br>")
            + QStringLiteral("FFmpeg %1, Copyright (C) the FFmpeg developers, %2")
                  .arg(versions.ffmpeg, versions.ffmpegLicense)
                  .toHtmlEscaped()
            + QStringLiteral("<br>")
            + QStringLiteral("Boost %1, Copyright (C) the Boost contributors, "
                             "Boost Software License 1.0")
                  .arg(versions.boost)
                  .toHtmlEscaped()
            + QStringLiteral("</center><br>");

    // Text alone is not enough: with 15 counted presses or fewer, `extraText` is left out even
    // when given.
    if (m_cornerPresses > kCornerPressesToReveal && !extraText.isEmpty())
        html += QStringLiteral("<br><br><br><br><br>") + extraText.toHtmlEscaped() + QStringLiteral("<br>");
    return html;
}

void OCDlgAbout::fillPage(const QString &extraText)
{
    ui.teAbout->setOpenExternalLinks(true);
    // Tab stops at the text once (its frame shows it: it scrolls by keys)
    // and goes on, instead of walking its links unseen.
    ui.teAbout->setTabChangesFocus(true);
    ui.teAbout->setHtml(pageHtml(extraText));
}

void OCDlgAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Done at show time because Qt has settled the dialog's size by then, and centring depends on
    // it.
    centreOnParentWindow(this);
}

void OCDlgAbout::mousePressEvent(QMouseEvent *event)
{
    m_dragger.press(event->pos());
    // Presses elsewhere neither count nor reset the counter. Fast clicking counts in full, as Qt's
    // default double-click handler calls this one too.
    if (event->pos().x() < kCornerSize && event->pos().y() < kCornerSize)
        ++m_cornerPresses;
    // True from the 16th corner press on; after that a press anywhere on the dialog fills the page
    // again.
    if (m_cornerPresses > kCornerPressesToReveal)
        fillPage(QStringLiteral("%1 & %2").arg(m_hiddenCredit1, m_hiddenCredit2));
}

void OCDlgAbout::mouseMoveEvent(QMouseEvent *event)
{
    // Takes the screen position because the dialog moves under the pointer, which would shift a
    // position measured within it.
    if (event->buttons() != Qt::NoButton)
        m_dragger.moveTo(this, event->globalPos());
}
